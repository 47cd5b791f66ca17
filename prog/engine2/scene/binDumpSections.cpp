// The section loop of a level dump and the readers of the sections it handles itself.
#include "binDump_local.h"

#include <debug/mvu_fatal.h>
#include <debug/mvu_sourceUnit.h>
#include <ioSys/mvu_fileIo.h>
#include <ioSys/mvu_loadStall.h>
#include <mesh/mvu_mesh.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>
#include <texPack/mvu_texPack.h>

#include <algorithm>
#include <stdio.h>

namespace
{
// Bytes left in the current section that the stream can still deliver.
int64_t bytes_left(IGenLoad &stream, int streamEnd)
{
  return std::min<int64_t>(stream.blockRemaining(), int64_t(streamEnd) - stream.tell());
}

bool fits(IGenLoad &stream, int streamEnd, int64_t count, int64_t elementSize)
{
  return count >= 0 && count * elementSize <= bytes_left(stream, streamEnd);
}

// int32 n, n bytes, padding to a multiple of 4 from the first byte.
bool read_dump_string(IGenLoad &stream, int streamEnd, std::string &out)
{
  const int n = stream.readInt();
  if (!fits(stream, streamEnd, n, 1))
    return false;
  out.resize(size_t(n));
  if (n)
    stream.read(out.data(), n);
  stream.seekRelative((4 - n % 4) % 4);
  return true;
}

// -1 when the texture cannot be made; a name already registered keeps its texture, and ours goes.
bool read_dump_texture(DumpLoad &load, IGenLoad &stream, int streamEnd, TextureId &id)
{
  std::string name;
  if (!read_dump_string(stream, streamEnd, name))
    return false;
  // The bytes are read as counted: a count past the file ends in the stream's read error.
  const int size = stream.readInt();
  if (size < 1)
    return false;
  id = BAD_TEXTUREID;
  BaseTexture *texture = ddstexture::load_from_stream(stream, size, -1, 0x4C0, 0, false, nullptr, name.c_str());
  if (!texture)
    return true;
  if (name.empty() || texmgr_find(name.c_str()) != BAD_TEXTUREID)
  {
    id = texmgr_find(name.c_str());
    texture->destroy();
    return true;
  }
  id = texmgr_add_texture(name.c_str(), texture);
  load.dump->textures.append(texture);
  load.dump->inlineTextureIds.append(id);
  load.dump->textureIds.append(id);
  return true;
}

bool read_texture_pack(DumpLoad &load, IGenLoad &stream, int streamEnd)
{
  std::string name;
  if (!read_dump_string(stream, streamEnd, name))
    return false;
  // One pack per dump: a second one would orphan the first one's registrations.
  if (load.dump->texPack)
    return false;
  if (const char *folder = load.client.getTextureFolder())
  {
    char joined[260];
    snprintf(joined, sizeof(joined), "%s/%s", folder, name.c_str());
    name = joined;
  }
  load.dump->texPack = new TexPackFactoryOwner(name.c_str());
  // The ids grow as their indices are read: a count past the file ends in the stream's read error.
  const int m = stream.readInt();
  if (m < 0)
    return false;
  const TexPackFactoryOwner &pack = *load.dump->texPack;
  load.ids.clear();
  for (int i = 0; i < m; i++)
  {
    const int k = stream.readInt();
    if (k < 0 || k >= pack.idCount())
      return false;
    load.ids.append(pack.ids()[k]);
    load.dump->textureIds.append(pack.ids()[k]);
  }
  return true;
}

// The shared ids stay the caller's: the dump does not list them as its own.
bool read_shared_textures(DumpLoad &load, IGenLoad &stream)
{
  const int n = stream.readInt();
  if (n < 0)
    return false;
  load.ids.clear();
  for (int i = 0; i < n; i++)
  {
    const int k = stream.readInt();
    load.ids.append(k >= 0 && k < load.sharedIds.size() ? load.sharedIds[k] : BAD_TEXTUREID);
  }
  return true;
}

// A suffix may not leave the dump's folder or name another root.
bool include_suffix_allowed(const std::string &s)
{
  return s.find("..") == std::string::npos && s.find(':') == std::string::npos && (s.empty() || (s[0] != '/' && s[0] != '\\'));
}

bool read_include(DumpLoad &load, IGenLoad &stream, int streamEnd)
{
  std::string suffix;
  if (!read_dump_string(stream, streamEnd, suffix) || !include_suffix_allowed(suffix))
    return false;
  const std::string name = load.path + suffix;
  for (const std::string &open : load.includeChain)
    if (compare_strings_nocase(open.c_str(), name.c_str()) == 0)
      MVU_FATAL("binary dump '%s': include cycle through '%s'", load.path.c_str(), name.c_str());
  if (int(load.includeChain.size()) > DUMP_MAX_INCLUDE_DEPTH)
    MVU_FATAL("binary dump '%s': includes nested deeper than %d at '%s'", load.path.c_str(), DUMP_MAX_INCLUDE_DEPTH, name.c_str());
  NamedFileLoadStream file(name.c_str());
  if (!file.fileHandle())
    return false;
  load.includeChain.push_back(name);
  const bool ok = read_binary_dump_sections(load, file, file_length(file.fileHandle()));
  load.includeChain.pop_back();
  return ok;
}

// What one section loop asked its client once, and the scene read last.
struct LoopState
{
  int option;
  bool useH;
  RenderScene *last = nullptr;
};

bool read_scene(DumpLoad &load, IGenLoad &stream, bool envi, LoopState &loop)
{
  IDumpSceneReader *reader = get_dump_scene_reader();
  if (!reader)
    return true;
  RenderScene *scene = create_render_scene_from_dump(stream, load.ids, !envi, loop.option, load.cb, envi);
  if (!scene)
    return false;
  if (envi)
  {
    reader->releaseShadows(scene);
    load.client.addEnviScene(load.dumpId, scene);
    load.dump->enviScenes.append(scene);
  }
  else
  {
    load.client.addScene(load.dumpId, scene);
    load.dump->scenes.append(scene);
  }
  loop.last = scene;
  return true;
}

// Element size, count, elements; another element size skips the elements and gives none.
template <class T>
bool read_typed_array(IGenLoad &stream, int streamEnd, std::vector<T> &out)
{
  const int size = stream.readInt();
  const int count = stream.readInt();
  if (size < 0 || !fits(stream, streamEnd, count, size))
    return false;
  out.clear();
  if (size != int(sizeof(T)))
  {
    stream.seekRelative(count * size);
    return true;
  }
  out.resize(size_t(count));
  if (count)
    stream.read(out.data(), count * size);
  return true;
}

bool read_occluders(DumpLoad &load, IGenLoad &stream, int streamEnd)
{
  stream.seekRelative(4);
  const int n = stream.readInt();
  constexpr int SMALLEST_RECORD = 8 + 8 + 20;
  if (!fits(stream, streamEnd, n, SMALLEST_RECORD))
    return false;
  std::vector<DumpOccluder> occluders;
  occluders.resize(size_t(n));
  for (DumpOccluder &o : occluders)
  {
    if (!read_typed_array(stream, streamEnd, o.vertices) || !read_typed_array(stream, streamEnd, o.indices) ||
        !fits(stream, streamEnd, 1, sizeof(o.sphere)))
      return false;
    stream.read(o.sphere, sizeof(o.sphere));
  }
  if (IDumpOccluderSink *sink = get_dump_occluder_sink())
  {
    const int handle = sink->addOccluders(occluders.data(), n);
    if (handle != -1)
      load.dump->occluderHandles.append(handle);
  }
  return true;
}

void read_portal_mesh(DumpLoad &load, IGenLoad &stream)
{
  IDumpPortalBuilder *builder = get_dump_portal_builder();
  if (!builder)
    return;
  stream.seekRelative(4);
  Mesh mesh;
  mesh.load(stream);
  const int handle = builder->buildPortals(mesh);
  if (handle != -1)
    load.dump->portalHandles.append(handle);
}

bool read_accepted_section(DumpLoad &load, IGenLoad &stream, int streamEnd, uint32_t tag, LoopState &loop)
{
  switch (tag)
  {
    case DUMP_TAG_TEX_LIST: load.client.setTextureList(load.dumpId, load.ids); return true;
    case DUMP_TAG_TEX_PACK: return read_texture_pack(load, stream, streamEnd);
    case DUMP_TAG_SHARED_TEX: return read_shared_textures(load, stream);
    case DUMP_TAG_INCLUDE: return read_include(load, stream, streamEnd);
    case DUMP_TAG_ENVI: return read_scene(load, stream, true, loop);
    case DUMP_TAG_SCN: return loop.useH || read_scene(load, stream, false, loop);
    case DUMP_TAG_SCNH: return !loop.useH || read_scene(load, stream, false, loop);
    case DUMP_TAG_SCNP:
      if (loop.last)
        get_dump_scene_reader()->loadPortalPlacement(loop.last, stream);
      return true;
    case DUMP_TAG_OCCL: return read_occluders(load, stream, streamEnd);
    case DUMP_TAG_PORT: read_portal_mesh(load, stream); return true;
    default: return load.client.loadSection(load.dumpId, tag, stream, load.ids);
  }
}
} // namespace

bool read_binary_dump_sections(DumpLoad &load, IGenLoad &stream, int streamEnd)
{
  LoopState loop;
  loop.option = load.client.getSceneLoadOption();
  loop.useH = load.client.useScnhScenes();
  for (;;)
  {
    if (load.cb)
      load.cb->markPoint(MVU_SOURCE_UNIT, __LINE__);
    const uint32_t tag = uint32_t(stream.beginTaggedBlock());
    if (tag == DUMP_TAG_END)
    {
      stream.endBlock();
      BBox3 empty;
      load.client.dumpLoaded(empty);
      return true;
    }
    bool ok = true;
    if (tag == DUMP_TAG_TEX)
    {
      TextureId id = BAD_TEXTUREID;
      if (load.client.acceptSection(load.dumpId, tag))
        ok = read_dump_texture(load, stream, streamEnd, id);
      load.ids.append(id);
    }
    else if (load.client.acceptSection(load.dumpId, tag))
      ok = read_accepted_section(load, stream, streamEnd, tag, loop);
    if (!ok)
      return false;
    stream.endBlock();
  }
}
