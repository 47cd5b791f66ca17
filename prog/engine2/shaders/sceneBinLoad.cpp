// Reading a scene section into a render scene: materials, vertex data, nodes with their LOD meshes,
// light records, the shadow receiver and lightmaps. Every count, offset and index of the section is checked against
// what the section holds; one that it cannot hold fails the load.
#include <shaders/mvu_renderScene.h>

#include "renderScene_local.h"

#include <3d/mvu_baseTexture.h>
#include <3d/mvu_portalVis.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_genIo.h>
#include <ioSys/mvu_loadStall.h>
#include <ioSys/mvu_zlibIo.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneShadows.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_initVideo.h>

#include <memory/mvu_mem.h>
#include <resFile/mvu_resFile.h>

#include <memory>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace
{
// Turns one section of a level stream into the contents of a RenderScene. loadBinary fixes the
// section's end, wraps the stream so that reads stop there, and hands over to read_section, which
// follows the stored order: header, texture table, materials, vertex data, nodes, lights, shadow
// tree. LoadCB holds the tables that meshes refer to by index, so they must be filled before the
// nodes are read. Lightmaps come last, because their offsets move the stream about.
// loadPortalPlacement needs the nodes already loaded, as its records follow their order.
constexpr uint32_t V_VERSIONED = 0x20051221, V_LODS = 0x20060201, V_LIMITS = 0x20060306, V_SCALE = 0x20060312,
                   V_HIDE = 0x20060713, V_LIGHTS = 0x20060926, V_DIR_SCALE = 0x20061207;
constexpr const char *LOAD_NAME = "binary-dump";
// Larger than any lightmap the tools make; a size above it is a bad size, not a texture.
constexpr int MAX_LIGHTMAP_BYTES = 64 << 20;

// The section as a stream of its own: the readers of materials, vertex data and meshes meet its end
// as the end of the stream (their short read is the stream's fatal error), never the next section.
class SectionStream final : public LoadStreamBase
{
public:
  SectionStream(IGenLoad &src, int end) : src(src), end(end) {}
  void read(void *ptr, int n) override
  {
    // A short read is fatal: with the end at 1000 and the position at 990, a request for 16 bytes
    // gets 10 and stops the load.
    if (readUpTo(ptr, n) < n)
      MVU_FATAL("%s", "exception: LoadException(\"read error\",tell())");
  }
  int readUpTo(void *ptr, int n) override
  {
    const int avail = end - src.tell();
    return n > 0 && avail > 0 ? src.readUpTo(ptr, n < avail ? n : avail) : 0;
  }
  int tell() override { return src.tell(); }
  void seekAbsolute(int pos) override { src.seekAbsolute(pos < end ? pos : end); }
  void seekRelative(int ofs) override { seekAbsolute(src.tell() + ofs); }

  IGenLoad &src;
  const int end;
};

// The section's bounds: every count is checked against the bytes left before it is used.
struct Section
{
  IGenLoad &s;
  int end;
  // The product is taken in 64 bits: 0x7FFFFFFF items of 12 bytes would wrap in 32 bits and seem
  // to fit.
  bool fits(int64_t count, int64_t size) const { return count >= 0 && count * size <= int64_t(end - s.tell()); }
  bool u32(uint32_t &v)
  {
    if (!fits(1, 4))
      return false;
    s.read(&v, 4);
    return true;
  }
  bool u8(uint8_t &v)
  {
    if (!fits(1, 1))
      return false;
    s.read(&v, 1);
    return true;
  }
  bool bytes(void *p, int n)
  {
    if (!fits(n, 1))
      return false;
    if (n)
      s.read(p, n);
    return true;
  }
  bool skip(int64_t count, int64_t size)
  {
    if (!fits(count, size))
      return false;
    s.seekRelative(int(count * size));
    return true;
  }
  // Accepts a count only if that many items of minSize bytes could still follow. Callers size
  // loops by it, so a bad count is refused before memory is taken, and reads of items of exactly
  // minSize bytes need no test of their own.
  bool count(int &n, int minSize)
  {
    uint32_t v;
    if (!u32(v) || v > 0x7FFFFFFF || !fits(v, minSize))
      return false;
    n = int(v);
    return true;
  }
};

// The load context of one section: materials, vertex data and the scene's texture table.
class LoadCB final : public IShaderMeshLoadContext, public ITextureIdMapper, public GlobalVertexDataCache
{
public:
  explicit LoadCB(LoadStallCallback *stall) : stall(stall) {}
  // Vertex data that was made is released before the source it was created from. made is read at
  // the index of sources, so the two arrays must keep the same length.
  ~LoadCB() override
  {
    for (ShaderMaterial *m : materials)
      m->delRef();
    for (size_t i = 0; i < sources.size(); i++)
    {
      if (made[i])
        made[i]->delRef();
      sources[i]->delRef();
    }
  }
  ShaderMaterial *getMaterial(int index) override
  {
    return index >= 0 && size_t(index) < materials.size() ? materials[size_t(index)] : nullptr;
  }
  GlobalVertexDataSrc *getGlobVData(int index) override
  {
    if (index < 0 || size_t(index) >= sources.size())
      MVU_FATAL("Invalid global vertex data index (%d, vdata.count=%d) while loading '%s'", index, int(sources.size()),
        LOAD_NAME);
    return sources[size_t(index)];
  }
  TextureId map(int stored) override
  {
    return stored >= 0 && size_t(stored) < textures.size() ? textures[size_t(stored)] : BAD_TEXTUREID;
  }
  // Creates the vertex data on the first request and hands out the same object afterwards, so
  // meshes and the shadow tree share it. The reference taken here belongs to the context and ends
  // with it. The source is found by address; one that is not in the table is fatal.
  GlobalVertexData *getOrCreate(GlobalVertexDataSrc *src) override
  {
    stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
    size_t i = 0;
    while (i < sources.size() && sources[i] != src)
      i++;
    if (i == sources.size())
      MVU_FATAL("Global vertex data %X #%d not found in LoadCB while loading '%s'", unsigned(uintptr_t(src)), -1, LOAD_NAME);
    if (!made[i])
    {
      made[i] = new GlobalVertexData;
      made[i]->addRef();
      made[i]->create(*src, stall, true);
    }
    return made[i];
  }

  LoadStallCallback *stall;
  std::vector<ShaderMaterial *> materials;
  std::vector<GlobalVertexDataSrc *> sources;
  std::vector<GlobalVertexData *> made;
  std::vector<TextureId> textures;
};

// The shadow tree names vertex data by its index in the section.
struct ShadowVertexData final : IShadowVertexDataMap
{
  LoadCB &cb;
  explicit ShadowVertexData(LoadCB &cb) : cb(cb) {}
  GlobalVertexData *vertexDataOf(int32_t reference) override
  {
    return reference >= 0 && size_t(reference) < cb.sources.size() ? cb.getOrCreate(cb.sources[size_t(reference)]) : nullptr;
  }
};

struct RenderFlagVars
{
  int reflectionTex = required_shader_variable("reflectionTex"), refractionTex = required_shader_variable("refractionTex"),
      atest = required_shader_variable("atest"), decal = required_shader_variable("decal");
};

bool int_var_set(ShaderMaterial *m, int id)
{
  int v = 0;
  return m && m->getIntVariable(id, v) && v != 0;
}

void compute_render_flags(RenderSceneNode &node, bool hidden, const RenderFlagVars &vars)
{
  // 0xEF covers the low byte except bit 0x10, which survives along with the higher bits: 0x113
  // becomes 0x110. The cleared bits are then set anew from the meshes.
  uint32_t f = node.renderFlags & ~uint32_t(0xEF);
  for (const RenderSceneNode::Lod &l : node.lods)
  {
    const ShaderMesh &m = *l.mesh;
    if (m.elems.size())
    {
      f |= RSN_OPAQUE;
      ShaderMaterial *first = m.elems[0].mat;
      if (first && (first->hasVariable(vars.reflectionTex) || first->hasVariable(vars.refractionTex)))
        f |= RSN_WATER;
    }
    if (m.transElems.size())
      f |= RSN_TRANS;
    for (const ShaderMesh::RElem &e : m.elems)
    {
      // f gathers over the LODs, so transparency found in an earlier LOD counts here too.
      if (f & RSN_TRANS || int_var_set(e.mat, vars.atest))
        f |= RSN_ALPHA;
      if (int_var_set(e.mat, vars.decal))
        f |= RSN_DECAL;
    }
    // Covers a mesh with transparent elements only, for which the loop above does not run.
    if (f & RSN_TRANS)
      f |= RSN_ALPHA;
  }
  if (f & (RSN_OPAQUE | RSN_TRANS))
    f |= RSN_RENDERABLE;
  if (hidden)
    f &= ~uint32_t(RSN_RENDERABLE);
  node.renderFlags = f;
}

bool read_mesh(Section &sec, LoadCB &cb, const char *name, ShaderMesh *&out)
{
  if (!sec.fits(1, 8))
    return false;
  ShaderMeshData data;
  data.load(sec.s, cb);
  // The mesh is freed if merging throws, and out is set only once the mesh is complete.
  std::unique_ptr<ShaderMesh> mesh(new ShaderMesh);
  mesh->mergeSameFormatElements(data, name, &cb, cb.stall);
  out = mesh.release();
  return true;
}

bool read_node(Section &sec, uint32_t version, bool sceneFlag, LoadCB &cb, const RenderFlagVars &vars, RenderSceneNode &n)
{
  uint8_t len, lodCount = 1, hide = 0;
  char name[256];
  float f[11];
  if (!sec.u8(len) || !sec.bytes(name, len) || !sec.bytes(f, sizeof(f)))
    return false;
  // len is a single byte, so the terminator lands at name[255] at the latest.
  name[len] = 0;
  if (len)
    n.setName(name);
  n.center = Point3(f[0], f[1], f[2]);
  n.radius = f[3];
  n.radiusSq = f[3] * f[3];
  n.box.lim[0] = Point3(f[4], f[5], f[6]);
  n.box.lim[1] = Point3(f[7], f[8], f[9]);
  // The eleventh float is stored in either case and used only when sceneFlag is set.
  n.visRange = sceneFlag ? f[10] : -1.f;
  if (version >= V_LIMITS && (!sec.bytes(&n.nearLimit, 4) || !sec.bytes(&n.farLimit, 4)))
    return false;
  uint32_t c1, c2;
  if (!sec.u8(n.sortOrder) || !sec.u8(n.fileFlags) || !sec.skip(1, 4) || !sec.u32(c1) || !sec.skip(c1, 12) ||
      !sec.u32(c2) || !sec.skip(c2, 12))
    return false;
  if (version >= V_LODS && (!sec.u8(lodCount) || lodCount == 0))
    return false;
  // The first LOD has no stored distance and keeps 0. Each later one is preceded by a distance
  // that is kept squared: 50 becomes 2500. Sections older than V_LODS hold one mesh and no LOD
  // count, hence the default of 1.
  for (int j = 0; j < lodCount; j++)
  {
    RenderSceneNode::Lod lod = {nullptr, 0.f};
    if (j > 0)
    {
      float d;
      if (!sec.bytes(&d, 4))
        return false;
      lod.distSq = d * d;
    }
    const bool ok = read_mesh(sec, cb, n.name, lod.mesh);
    // compute_render_flags dereferences the meshes in lods without a test, so a null one must not
    // get in.
    if (lod.mesh)
      n.lods.append(lod);
    if (!ok)
      return false;
  }
  // Only versions from V_HIDE up to, but not including, V_LIGHTS store the hide byte and the list
  // after it; in the others hide stays 0.
  if (version >= V_HIDE && version < V_LIGHTS)
  {
    uint32_t c;
    if (!sec.u8(hide) || !sec.u32(c) || !sec.skip(c, 4))
      return false;
  }
  if (version >= V_LIGHTS && !sec.bytes(&n.lightRecord, 4))
    return false;
  compute_render_flags(n, hide != 0, vars);
  return true;
}

// Inflates exactly size bytes of the zlib stream at the position.
bool inflate_exact(Section &sec, std::vector<uint8_t> &out, int size, LoadStallCallback *stall)
{
  out.resize(size_t(size));
  ZlibLoadStream z(sec.s, stall);
  int got = 0;
  // One read may give less than was asked for, so the loop goes on until size is reached. A stream
  // that ends early breaks it, and the result is false.
  while (got < size)
  {
    const int n = z.readUpTo(out.data() + got, size - got);
    if (n <= 0)
      break;
    got += n;
  }
  return got == size;
}

// One DDS payload: u32 size, then (versioned) one unused u32 and zlib data, else raw bytes.
bool read_dds(Section &sec, bool versioned, std::vector<uint8_t> &data, LoadStallCallback *stall)
{
  uint32_t size;
  // The limit is tested before the buffer grows, so a damaged value cannot ask for gigabytes. The
  // number is the inflated size when versioned and the stored size otherwise.
  if (!sec.u32(size) || size == 0 || size > uint32_t(MAX_LIGHTMAP_BYTES))
    return false;
  if (versioned)
    return sec.skip(1, 4) && inflate_exact(sec, data, int(size), stall);
  data.resize(size);
  return sec.bytes(data.data(), int(size));
}

// Lightmaps are a few texels per face: wrapping would bleed the far edge into the near one.
constexpr int LIGHTMAP_ADDRESS_CLAMP = 3;

BaseTexture *make_dds_texture(const std::vector<uint8_t> &data, uint32_t flags)
{
  BaseTexture *t = Driver3d::create_dds_tex(data.data(), int(data.size()), flags, 1, lightmap_quality, "LIGHTMAP");
  if (t)
  {
    t->setAddress(LIGHTMAP_ADDRESS_CLAMP);
    t->preload();
  }
  return t;
}

// Component names come from a counter: an address would be reused by a later texture while the
// record of the destroyed one still held the name.
TextureId register_bump_component(BaseTexture *tex)
{
  static unsigned counter = 0;
  char name[32];
  // The counter is raised before use, so the first name is rscene_bump_1; the longest takes 22
  // characters and the terminator.
  snprintf(name, sizeof(name), "rscene_bump_%u", ++counter);
  return texmgr_add_texture(name, tex);
}

bool read_bump_lightmap(RenderScene &scene, Section &sec, int i, std::vector<uint8_t> &data, LoadStallCallback *stall)
{
  if (!sec.skip(3, 4))
    return false;
  // Payload 0 is the lightmap itself. The BUMP_COMPONENTS payloads after it go to index c - 1, so
  // c = 1 fills bumpTextures[0].
  for (int c = 0; c <= BUMP_COMPONENTS; c++)
  {
    // Without the directional components they are still consumed to stay in step.
    if (!read_dds(sec, true, data, stall))
      return false;
    if (c == 0)
      scene.lightmaps[i] = make_dds_texture(data, 0x84F0); // owned by the scene from here on
    else if (scene.hasBumpComponents())
    {
      BaseTexture *t = make_dds_texture(data, c == BUMP_COMPONENTS ? 0x6008400 : 0x84F0);
      scene.bumpTextures[c - 1][i] = t;
      scene.bumpIds[c - 1][i] = t ? register_bump_component(t) : BAD_TEXTUREID;
    }
  }
  return true;
}

BaseTexture *read_tga_lightmap(Section &sec, bool versioned, LoadStallCallback *stall)
{
  if (!sec.skip(1, 4) || (versioned && !sec.skip(1, 4)))
    return nullptr;
  TexImage32 *image;
  if (versioned)
  {
    ZlibLoadStream z(sec.s, stall);
    image = load_tga32(z, main_allocator);
  }
  else
    image = load_tga32(sec.s, main_allocator);
  if (!image)
    return nullptr;
  // Freed also when making the texture ends in a thrown fatal error.
  struct ImageOwner
  {
    TexImage32 *image;
    ~ImageOwner() { main_allocator->free(image); }
  } owner{image};
  BaseTexture *t = Driver3d::create_tex(image, 0, 0, 0x4F0, 1, "LIGHTMAP");
  if (t)
  {
    t->setAddress(LIGHTMAP_ADDRESS_CLAMP);
    t->preload();
  }
  return t;
}

} // namespace

bool RenderScene::loadLightmaps(uint32_t kind, IGenLoad &stream, int streamEnd, const uint32_t *offsets, int tablePos, int,
  uint32_t version, LoadStallCallback *stall)
{
  RenderScene &scene = *this;
  Section sec{stream, streamEnd};
  const bool versioned = version >= V_VERSIONED, dual = kind == LIGHTMAP_DUAL;
  if (kind != LIGHTMAP_DDS && kind != LIGHTMAP_HDR && kind != LIGHTMAP_DUAL && kind != LIGHTMAP_BUMP &&
      kind != LIGHTMAP_TGA)
    return true; // other kinds have no lightmaps
  // One empty slot per lightmap is appended to each component up front, since read_bump_lightmap
  // assigns by index.
  if (kind == LIGHTMAP_BUMP && use_static_bump)
    for (int c = 0; c < BUMP_COMPONENTS; c++)
      for (int i = 0; i < scene.lightmaps.size(); i++)
        scene.bumpTextures[c].append(nullptr), scene.bumpIds[c].append(BAD_TEXTUREID);
  std::vector<uint8_t> data;
  for (int i = 0; i < scene.lightmaps.size(); i++)
  {
    notify_load_progress();
    stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
    // Offsets count from the start of the offset table. In the dual kind the table holds two for
    // each lightmap and the second is used: lightmap 3 takes entry 7. The sum is kept in 64 bits,
    // so a huge offset is caught by the next test instead of wrapping into a valid position.
    const int64_t at = int64_t(tablePos) + offsets[dual ? 2 * i + 1 : i];
    if (at > sec.end)
      return false;
    sec.s.seekAbsolute(int(at));
    // tex refers to the slot itself, so the type test at the end of the loop also sees what
    // read_bump_lightmap stored there. The array must not grow while the reference is in use.
    BaseTexture *&tex = scene.lightmaps[i];
    if (kind == LIGHTMAP_BUMP)
    {
      if (!read_bump_lightmap(scene, sec, i, data, stall))
        return false;
    }
    else if (kind == LIGHTMAP_TGA)
      tex = read_tga_lightmap(sec, versioned, stall);
    else
    {
      if (!read_dds(sec, versioned, data, stall))
        return false;
      const bool ddsMagic = data.size() >= 4 && memcmp(data.data(), "DDS ", 4) == 0;
      // Unversioned HDR data is used only when it begins with the DDS magic; otherwise the slot
      // stays null and loading goes on.
      if (kind != LIGHTMAP_HDR || versioned || ddsMagic)
        tex = make_dds_texture(data, 0x84F0);
      if (tex && kind == LIGHTMAP_HDR)
        tex->setFilter(TEXFILTER_LINEAR);
    }
    if (tex && tex->restype() != RES3D_TEX)
      tex->destroy(), tex = nullptr;
  }
  return true;
}

namespace
{

bool read_section(RenderScene &sc, Section &sec, Tab<TextureId> &ids, bool sceneFlag, LoadStallCallback *stall)
{
  IGenLoad &stream = sec.s;
  LoadCB cb(stall);

  uint32_t version = 0, v, lightmapCount;
  if (!sec.skip(1, 4) || !sec.u32(v))
    return false;
  // The first number has two meanings. From V_VERSIONED upwards it is the version, and the
  // lightmap count follows; a smaller one is the lightmap count itself and version stays 0. So 12
  // means an unversioned section with 12 lightmaps.
  if (v >= V_VERSIONED)
  {
    version = v;
    if (!sec.u32(lightmapCount))
      return false;
  }
  else
    lightmapCount = v;
  if (version >= V_SCALE)
  {
    if (!sec.bytes(&sc.lightmapScale, 4))
      return false;
    // Sections older than V_DIR_SCALE store one scale, which then serves both uses.
    sc.directionalLightmapScale = sc.lightmapScale;
    if (version >= V_DIR_SCALE && !sec.bytes(&sc.directionalLightmapScale, 4))
      return false;
  }
  if (!sec.u32(sc.lightmapKind))
    return false;
  const bool dual = sc.lightmapKind == LIGHTMAP_DUAL;
  const int tablePos = stream.tell();
  // The lightmap count is unchecked until here; this test bounds the offset table and the null
  // slots appended after it.
  if (!sec.fits(lightmapCount, dual ? 8 : 4))
    return false;
  std::vector<uint32_t> offsets(size_t(lightmapCount) * (dual ? 2 : 1));
  if (!offsets.empty())
    stream.read(offsets.data(), int(offsets.size() * 4));
  for (uint32_t i = 0; i < lightmapCount; i++)
    sc.lightmaps.append(nullptr);

  int count;
  if (!sec.count(count, 4))
    return false;
  for (int i = 0; i < count; i++)
  {
    uint32_t index;
    sec.u32(index);
    if (index >= uint32_t(ids.size()))
      return false;
    // Stored texture numbers are positions in this table, which LoadCB::map turns into ids, so
    // entries must keep the stored order.
    cb.textures.push_back(ids[int(index)]);
  }
  // Keeps a reference on each listed texture while the rest of the section is read. It is declared
  // after cb and so destroyed first, while cb still holds its materials and vertex data; its ids
  // member refers to cb.textures and depends on that order.
  struct TextureRefs
  {
    std::vector<TextureId> &ids;
    TextureRefs(std::vector<TextureId> &ids) : ids(ids)
    {
      for (TextureId id : ids)
        if (id != BAD_TEXTUREID)
          texmgr_acquire(id);
    }
    ~TextureRefs()
    {
      for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (*it != BAD_TEXTUREID)
          texmgr_release(*it);
      // What another owner still holds goes to the device now rather than at its first draw.
      for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (*it != BAD_TEXTUREID && texmgr_get_refcount(*it) > 0)
        {
          if (BaseTexture *t = texmgr_acquire(*it))
            t->preload();
          texmgr_release(*it);
        }
    }
  } textureRefs(cb.textures);

  if (!sec.skip(1, 4) || !sec.count(count, 4))
    return false;
  for (int i = 0; i < count; i++)
  {
    stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
    ShaderMaterial *m = new_pooled_shader_material(stream, cb, SHADER_POOL_RSCN);
    if (m)
      m->addRef();
    cb.materials.push_back(m);
  }
  // A failed material leaves a null entry; drop those before the context releases.
  std::erase(cb.materials, nullptr);

  if (!sec.count(count, 1))
    return false;
  {
    // In a versioned section all vertex data shares one zlib stream. The inner scope closes the
    // inflater before the nodes are read directly from stream.
    std::unique_ptr<ZlibLoadStream> z;
    if (version >= V_VERSIONED && count)
      z = std::make_unique<ZlibLoadStream>(stream, stall);
    for (int i = 0; i < count; i++)
    {
      stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
      GlobalVertexDataSrc *src = new GlobalVertexDataSrc;
      // The source and its slot in made are entered in cb before loading, so a load that throws
      // still gets the source released.
      src->addRef();
      cb.sources.push_back(src);
      cb.made.push_back(nullptr);
      src->load(z ? static_cast<IGenLoad &>(*z) : stream);
    }
    if (z)
    {
      uint8_t rest;
      z->readUpTo(&rest, 1); // lets the inflater stop at the stream's end and give back what it read ahead
    }
  }

  const RenderFlagVars vars;
  // Name length 1, eleven floats 44, two single bytes 2 and three u32 12 give 59 bytes, which a
  // node takes in any version.
  constexpr int SMALLEST_NODE = 1 + 44 + 2 + 12;
  if (!sec.count(count, SMALLEST_NODE))
    return false;
  sc.revealList.clear();
  for (int i = 0; i < count; i++)
  {
    stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
    RenderSceneNode *n = new RenderSceneNode;
    // The scene gets the node before it is read, so a node that fails halfway is still reachable
    // from the scene.
    sc.nodes.append(n);
    if (!read_node(sec, version, sceneFlag, cb, vars, *n))
      return false;
    if (i % 16 == 0)
      notify_load_progress();
    // updateReveal uses i to index both nodes and revealFactors, which requires nodes to be empty
    // before the load. Bit 1 or bit 4 puts a node on the list; bit 4 also lets it fade down to 0
    // instead of 0.33.
    if (n->fileFlags & 5)
      sc.revealList.append(i);
    if (n->renderFlags & RSN_WATER)
      sc.hasWater = true;
  }
  if (version >= V_LIGHTS)
  {
    if (!sec.count(count, int(sizeof(SceneLightRecord))))
      return false;
    for (int i = 0; i < count; i++)
    {
      SceneLightRecord r;
      sec.bytes(&r, sizeof(r));
      sc.lightRecords.append(r);
    }
    // The light records are stored after the nodes, so the indices can be checked only now. -1 is
    // accepted besides the indices of existing records.
    for (RenderSceneNode *n : sc.nodes)
      if (n->lightRecord < -1 || n->lightRecord >= sc.lightRecords.size())
        return false;
  }
  // Each node gets a factor, listed or not, because updateReveal indexes by node; 1 is solid.
  for (int i = 0; i < sc.nodes.size(); i++)
    sc.revealFactors.append(1.f);
  // A section that ends here has no shadow data; a damaged tree is the tree's fatal error.
  if (sec.fits(1, 4))
  {
    ShadowVertexData vertexData(cb);
    sc.shadowReceiver = load_scene_shadow_receiver(stream, vertexData);
  }

  // This has to come after the sequential reads, since it seeks by offset and can leave the
  // position anywhere in the section.
  return sc.loadLightmaps(sc.lightmapKind, sec.s, sec.end, offsets.data(), tablePos, 0, version, stall);
}

} // namespace

bool RenderScene::loadBinary(IGenLoad &stream, Tab<TextureId> &ids, bool sceneFlag, int, bool envi, LoadStallCallback *stall)
{
  if (!stall)
    stall = get_load_stall_cb();
  set_shader_load_file_name(LOAD_NAME);
  struct ResetName
  {
    ~ResetName() { set_shader_load_file_name(nullptr); }
  } resetName;
  enviFlag = envi;
  notify_load_progress();
  stall->markPoint(MVU_SOURCE_UNIT, __LINE__);
  const int sectionEnd = stream.tell() + stream.blockRemaining();
  SectionStream bounded(stream, sectionEnd);
  Section sec{bounded, sectionEnd};
  const bool ok = read_section(*this, sec, ids, sceneFlag, stall);
  // Done for a refused section too, so the caller finds the stream at the section's end. The scene
  // then keeps the nodes and lightmaps added before the failure.
  stream.seekAbsolute(sectionEnd);
  notify_load_progress();
  return ok;
}

// Reads one record per node, in the order of nodes: a sector count, the sectors and the outside
// mark. Without portal visibility the records are consumed but change nothing. The first record
// that does not fit ends the work, and later nodes keep the portalObject they had.
void RenderScene::loadPortalPlacement(IGenLoad &stream)
{
  const int end = stream.tell() + stream.blockRemaining();
  SectionStream bounded(stream, end);
  Section sec{bounded, end};
  if (!sec.skip(2, 4))
    return;
  PortalVisibility *pv = get_portal_visibility();
  for (RenderSceneNode *n : nodes)
  {
    int count;
    if (!sec.count(count, 4))
      return;
    if (pv && !n->portalObject)
      n->portalObject = new PortalVisObject;
    for (int i = 0; i < count; i++)
    {
      uint32_t sector;
      sec.u32(sector);
      if (pv)
        pv->addObject(n->portalObject, int(sector));
    }
    uint32_t outside;
    if (!sec.u32(outside))
      return;
    if (!pv)
      continue;
    // A node may be both in sectors and outside, so the mark is applied whatever the count was.
    if (outside)
      portal_vis_add_outside_object(n->portalObject);
    else if (count == 0)
    {
      // In no sector and not outside: portal visibility never hides the node.
      delete n->portalObject;
      n->portalObject = nullptr;
    }
  }
}
