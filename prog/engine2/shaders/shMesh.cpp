// The drawable form of shader meshes, built from the stored form, drawn at once or handed to the
// render-element cache, and the entry points that bracket a renderer's shader-mesh drawing.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaderMesh.h>

#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>

#include <memory>
#include <string.h>

// The driver call is the macro's argument, so it runs exactly once, and a false result becomes a
// fatal error with the driver's last message.
#define DRIVER_CHECK(ok) ((ok) ? (void)0 : (void)MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()))

namespace
{
// Shared by all meshes: renderElems filters by the pass and hands the stage to the element cache.
// Both stay as set until shadermesh_set_pass or shadermesh_reset_state changes them.
int current_pass = 0, current_stage = 0;

// Takes the four words as the bit patterns of floats, so 0x3F800000 comes out as 1.0.
class CopyingColorConverter final : public IVertexColorConverter
{
public:
  void convert(float out[4], const uint32_t in[4]) override { memcpy(out, in, 16); }
};

// Clearing the entry afterwards makes a second release do nothing.
void release(ShaderMesh::RElem &r)
{
  if (r.vertexData)
    r.vertexData->delRef();
  if (r.mat)
    r.mat->delRef();
  if (r.e)
    r.e->delRef();
  r = {};
}

// Passes count from 0, so a material with two passes is drawn in passes 0 and 1 and skipped in
// pass 2. Entries for which no element could be made are skipped too.
bool drawn_in_pass(const ShaderMesh::RElem &r) { return r.e && r.mat && r.mat->passCount() > current_pass; }

void build_list(Tab<ShaderMesh::RElem> &list, Tab<ShaderMeshData::Elem> &source, const char *name,
  GlobalVertexDataCache &cache, LoadStallCallback *stall, bool checkStride)
{
  for (ShaderMeshData::Elem &s : source)
  {
    // In the list before anything is taken, so that a fatal error while making it leaves no reference behind.
    ShaderMesh::RElem &r = list[list.append(ShaderMesh::RElem{})];
    r.mat = s.mat;
    if (r.mat)
    {
      r.mat->addRef();
      r.e = r.mat->makeElem(name, stall);
      if (r.e)
        r.e->addRef();
    }
    r.vdOrderIndex = s.vdOrderIndex;
    r.startVertex = s.startVertex;
    r.numVertex = s.numVertex;
    r.startIndex = s.startIndex;
    r.numFace = s.numFace;
    r.vertexData = cache.getOrCreate(s.vertexData);
    r.vertexData->addRef();
    // The shader element and the vertex buffer must agree on the vertex size, or every vertex
    // after the first would be fetched from the wrong offset.
    if (checkStride && r.e && r.e->getVertexStride() != r.vertexData->getStride())
      MVU_FATAL("Different vertex size in '%s' (%d) and in '%s' (%d)", name ? name : "", r.vertexData->getStride(),
        r.mat->getShaderClassName(), r.e->getVertexStride());
  }
}
} // namespace

IVertexColorConverter &default_vertex_color_converter()
{
  static CopyingColorConverter converter;
  return converter;
}

ShaderMesh::ShaderMesh() : elems(data_allocator), transElems(data_allocator) {}

ShaderMesh::~ShaderMesh() noexcept(false)
{
  clearList(transElems);
  clearList(elems);
  dyn_array_free(&transElems);
  dyn_array_free(&elems);
}

void ShaderMesh::clearList(Tab<RElem> &list)
{
  for (RElem &r : list)
    release(r);
  list.clear();
}

// Bit 0 of flags says the mesh came from new. Without it only the destructor runs, and the memory
// stays with whoever provided it.
void delete_shader_mesh(ShaderMesh *mesh, int flags)
{
  if (!mesh)
    return;
  if (flags & 1)
    delete mesh;
  else
    mesh->~ShaderMesh();
}

void ShaderMesh::build(ShaderMeshData &data, const char *name, LoadStallCallback *stall)
{
  mergeSameFormatElements(data, name, nullptr, stall);
}

// Each stored element becomes one RElem in the same order. A null cache means a temporary one for
// this call; it may go at the end because build_list took a reference to each vertex block. Old
// contents are released first, so a mesh can be built again.
void ShaderMesh::mergeSameFormatElements(
  ShaderMeshData &data, const char *name, GlobalVertexDataCache *cache, LoadStallCallback *stall)
{
  std::unique_ptr<GlobalVertexDataCache> own;
  if (!cache)
  {
    own = std::make_unique<GlobalVertexDataCache>();
    cache = own.get();
  }
  numFaces = 0;
  clearList(elems);
  clearList(transElems);
  build_list(elems, data.elems, name, *cache, stall, true);
  build_list(transElems, data.transElems, name, *cache, stall, false);
  for (Tab<RElem> *list : {&elems, &transElems})
    for (const RElem &r : *list)
      numFaces += r.numFace;
  calcMaxPasses();
}

// The result is at least 1, even for a mesh with no elements.
int ShaderMesh::calcMaxPasses()
{
  maxPasses = 1;
  for (Tab<RElem> *list : {&elems, &transElems})
    for (const RElem &r : *list)
      if (r.mat && r.mat->passCount() > maxPasses)
        maxPasses = r.mat->passCount();
  return maxPasses;
}

void ShaderMesh::renderElems(Tab<RElem> &list)
{
  if (RElemCache::isEnabled())
  {
    for (const RElem &r : list)
    {
      if (!drawn_in_pass(r))
        continue;
      RElemCache::Item *item = RElemCache::addItem();
      // The item keeps the address of the list entry, so the list must not change while the cache
      // still uses the item.
      item->elem = &r;
      const int lightmap = r.mat->getLightmapIndex();
      if (lightmap != -1)
      {
        item->lightmapSource = get_current_lightmap_source();
        if (item->lightmapSource)
          item->lightmapSource->setLightmapVars(lightmap);
      }
      // Dropping removes the newest item, so nothing else may be added between addItem and this
      // point.
      if (!RElemCache::prepareItem(item, current_stage))
        RElemCache::dropLastItem();
    }
    return;
  }
  // Buffers and declaration are set only when the block differs from the previous drawn element's.
  // Starting from null makes each call bind its first block, whatever was bound before.
  const GlobalVertexData *bound = nullptr;
  for (const RElem &r : list)
  {
    if (!drawn_in_pass(r))
      continue;
    if (r.vertexData != bound)
    {
      DRIVER_CHECK(Driver3d::setind(r.vertexData->getIB(), 0));
      DRIVER_CHECK(Driver3d::setvdecl(r.vertexData->getVDecl()));
      DRIVER_CHECK(Driver3d::setvsrc(0, r.vertexData->getVB(), r.vertexData->getStride()));
      bound = r.vertexData;
    }
    r.e->render(r.startVertex, r.numVertex, r.startIndex, r.numFace, Driver3d::PRIM_TRILIST);
  }
}

bool ShaderMesh::replaceTexture(TextureId oldId, TextureId newId)
{
  bool any = false;
  // The loop goes on after a hit, so all materials of the mesh are changed. Other holders of the
  // same material see the change too, unless makeMaterialsUnique gave this mesh its own copies.
  for (Tab<RElem> *list : {&elems, &transElems})
    for (const RElem &r : *list)
      if (r.mat && r.mat->replaceTexture(oldId, newId))
        any = true;
  return any;
}

// Entries at the same position in sources and copies belong together. As the caller owns both
// arrays, passing them again for another list gives elements that shared a material the same copy.
void ShaderMesh::makeMaterialsUnique(
  Tab<RElem> &list, TextureId tex, Tab<ShaderMaterial *> &sources, Tab<ShaderMaterial *> &copies)
{
  for (RElem &r : list)
  {
    // Replacing the texture with itself serves as a test for whether the material uses it.
    if (!r.mat || !r.mat->replaceTexture(tex, tex))
      continue;
    int k = 0;
    while (k < sources.size() && sources[k] != r.mat)
      k++;
    if (k == sources.size())
    {
      sources.append(r.mat);
      copies.append(r.mat->clone());
    }
    ShaderMaterial *copy = copies[k];
    copy->addRef();
    r.mat->delRef();
    r.mat = copy;
    // The old element was made from the old material, so the copy needs one of its own.
    ShaderElement *e = copy->makeElem();
    if (e)
      e->addRef();
    if (r.e)
      r.e->delRef();
    r.e = e;
  }
}

// The offset is the sum of the sizes before the match: after a 12-byte FLOAT3 and a 4-byte
// D3DCOLOR, a FLOAT2 lies at 16 and the stride is 24. The loop runs on after a match to complete
// the stride. Without a match, offset is -1 and type is left untouched.
bool ShaderMesh::findChannel(const RElem &elem, int usage, int usageIndex, int &stride, int &offset, int &type)
{
  stride = 0;
  offset = -1;
  const ShaderVariantCode *v = elem.e ? elem.e->stc.variant : nullptr;
  for (int i = 0; v && i < v->channelCount; i++)
  {
    const ShaderChannelDesc &c = v->channels[i];
    const int size = get_channel_type_size(c.t);
    if (size == 0)
      MVU_FATAL("Unknown channel type");
    if (c.u == usage && c.ui == usageIndex)
    {
      type = c.t;
      offset = stride;
    }
    stride += size;
  }
  return offset != -1;
}

void shadermesh_reset_state()
{
  current_pass = current_stage = 0;
  shader_lview_cache_valid = shader_wtm_cache_valid = false;
  reset_shader_transforms();
}

void shadermesh_set_pass(int pass, int stage)
{
  current_pass = pass;
  current_stage = stage;
}

void shadermesh_flush_cache()
{
  if (RElemCache::isEnabled())
    RElemCache::flush();
}

void shadermesh_end_render()
{
  ShaderDriver &drv = shader_driver();
  // Queued elements are flushed before the states below are restored, since drawing them may
  // change those states again.
  if (RElemCache::isEnabled())
    RElemCache::flush();
  else
  {
    drv.setVertexShader(-1);
    drv.setPixelShader(-1);
  }
  drv.setZWrite(true);
  if (drv.desc().caps2 & DDCAPS2_SEPARATE_ALPHA)
    drv.setSeparateAlphaBlend(false);
  drv.setFogMode(shader_default_fog_mode);
  drv.setFogColor(shader_default_fog_color);
}
