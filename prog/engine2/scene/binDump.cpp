// Loading a level dump from its file, unloading it, and the readers other modules install.
#include "binDump_local.h"
#include "dumpPack_local.h"

#include <ioSys/mvu_fileIo.h>
#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_loadStall.h>
#include <osApiWrappers/mvu_files.h>
#include <texPack/mvu_texPack.h>

#include <utility>

namespace
{
// Null until another module installs one. They are not owned here, so the installer must keep the
// object alive while it is set.
IDumpSceneReader *scene_reader = nullptr;
IDumpOccluderSink *occluder_sink = nullptr;
IDumpPortalBuilder *portal_builder = nullptr;

// Undoes a load that did not finish, also when a fatal error unwinds through it.
class FailedLoadUndo
{
public:
  FailedLoadUndo(BinaryDump *dump, IBinDumpLoadClient &client, int dumpId) : dump(dump), client(client), dumpId(dumpId) {}
  ~FailedLoadUndo()
  {
    // Null after release(), which is how a finished load escapes the undo.
    if (!dump)
      return;
    // The client hears first, while the dump still exists. Passing false then leaves the scenes
    // undeleted here, as each was handed to the client before it was listed.
    client.unloadDump(dumpId);
    unload_binary_dump(dump, false);
  }
  BinaryDump *release() { return std::exchange(dump, nullptr); }

private:
  BinaryDump *dump;
  IBinDumpLoadClient &client;
  int dumpId;
};
} // namespace

void set_dump_scene_reader(IDumpSceneReader *reader) { scene_reader = reader; }
IDumpSceneReader *get_dump_scene_reader() { return scene_reader; }
void set_dump_occluder_sink(IDumpOccluderSink *sink) { occluder_sink = sink; }
IDumpOccluderSink *get_dump_occluder_sink() { return occluder_sink; }
void set_dump_portal_builder(IDumpPortalBuilder *builder) { portal_builder = builder; }
IDumpPortalBuilder *get_dump_portal_builder() { return portal_builder; }

TexPackFactoryOwner *BinaryDump::getTexturePack(const BinaryDump *dump) { return dump ? dump->texPack : nullptr; }

RenderScene *create_render_scene_from_dump(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int option,
  LoadStallCallback *cb, bool enviFlag)
{
  return scene_reader ? scene_reader->createScene(stream, ids, sceneFlag, option, cb, enviFlag) : nullptr;
}

BinaryDump *load_dump_from_stream(IGenLoad &stream, int streamEnd, const char *path, IBinDumpLoadClient &client, int dumpId,
  LoadStallCallback *cb, Tab<TextureId> &sharedIds)
{
  uint32_t header[3];
  // A file shorter than the 12 header bytes gives null instead of a read error, and the fields are
  // compared only after a full read.
  if (stream.readUpTo(header, sizeof(header)) != int(sizeof(header)) || header[0] != DUMP_MAGIC || header[1] != DUMP_VERSION)
    return nullptr;
  // The slot count only reserves: more than the file could fill is a bad file, not a reason to allocate.
  const int slots = int(header[2]);
  // A stored count of 0x80000000 or more turns negative in the cast and is refused too.
  if (slots < 0 || slots > streamEnd)
    return nullptr;
  Tab<TextureId> ids;
  if (slots)
  {
    dyn_array_insert(&ids, 0, slots, sizeof(TextureId), nullptr, 1);
    // Without this the first texture read would be appended after the reserved slots instead of at
    // index 0.
    ids.clear();
  }
  BinaryDump *dump = new BinaryDump;
  // Set up before any section is read, so both the null return and an exception below pass through
  // it.
  FailedLoadUndo undo(dump, client, dumpId);
  // The include chain starts with the dump's own path, so a dump that includes itself is caught as
  // a cycle.
  DumpLoad load{dump, path, ids, client, dumpId, cb ? cb : get_load_stall_cb(), sharedIds, {path}};
  if (!read_binary_dump_sections(load, stream, streamEnd))
    return nullptr;
  return undo.release();
}

BinaryDump *load_binary_dump(const char *path, IBinDumpLoadClient &client, int dumpId, LoadStallCallback *cb)
{
  NamedFileLoadStream file(path);
  if (!file.fileHandle())
    return nullptr;
  // With no shared ids, each index in a shared-texture section becomes BAD_TEXTUREID.
  Tab<TextureId> noShared;
  return load_dump_from_stream(file, file_length(file.fileHandle()), path, client, dumpId, cb, noShared);
}

BinaryDump *load_binary_dump_streamed(const char *path, IBinDumpLoadClient &client, Tab<TextureId> &sharedIds, int dumpId,
  LoadStallCallback *cb)
{
  BinaryDump *dump;
  // Only a load with a callback goes through the folder's pack; without one the file is opened
  // directly, and the loader falls back to the global callback.
  if (cb)
    dump = load_dump_through_pack(path, client, sharedIds, dumpId, cb);
  else
  {
    NamedFileLoadStream file(path);
    if (!file.fileHandle())
      return nullptr;
    dump = load_dump_from_stream(file, file_length(file.fileHandle()), path, client, dumpId, cb, sharedIds);
  }
  // The part's own textures stay listed: they are destroyed with it, so their ids must go too.
  if (dump)
    dump->textureIds.clear();
  return dump;
}

// Frees what the dump owns and returns false only for null. Scenes are deleted only on request and
// while a scene reader is installed; otherwise they stay with whoever holds them.
bool unload_binary_dump(BinaryDump *dump, bool destroyScenes)
{
  if (!dump)
    return false;
  if (destroyScenes && scene_reader)
  {
    for (RenderScene *scene : dump->enviScenes)
      scene_reader->deleteScene(scene);
    for (RenderScene *scene : dump->scenes)
      scene_reader->deleteScene(scene);
  }
  // A pack's ids may include some it did not register, so only those it reports through madeId are
  // evicted.
  if (dump->texPack)
  {
    for (int i = 0; i < dump->texPack->idCount(); i++)
      if (dump->texPack->madeId(i))
        texmgr_evict(dump->texPack->ids()[i]);
  }
  else
    for (TextureId id : dump->textureIds)
      texmgr_evict(id);
  // Textures stored in the dump itself are listed apart because the pack branch above does not
  // cover them.
  for (TextureId id : dump->inlineTextureIds)
    texmgr_evict(id);
  // Destroyed only after their ids have been evicted above.
  for (BaseTexture *&texture : dump->textures)
  {
    texture->destroy();
    texture = nullptr;
  }
  delete dump->texPack;
  // The handles came from the sink installed during the load, so the same sink should still be set
  // here; the portal builder below follows the same rule.
  if (occluder_sink)
    for (int handle : dump->occluderHandles)
      occluder_sink->removeOccluders(handle);
  if (portal_builder)
    for (int handle : dump->portalHandles)
      portal_builder->removePortals(handle);
  delete dump;
  return true;
}
