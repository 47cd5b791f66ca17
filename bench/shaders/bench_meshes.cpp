// 10,000 cached elements of 200 shader meshes a frame on the headless Direct3D 9 driver: half of
// the materials with an instancing range, every draw with its own world matrix. The figures split
// the frame: recording the items only (the cache's traversal work), the whole frame through the
// cache (traversal, sort and the batched driver work), and the same draws with the cache off.
#include "benchDump.h"

#include <3d/mvu_drv3d.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaderMesh.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdlib.h>
#include <vector>

namespace
{
// The range 20 to 24 in class inst spans the four registers c20 to c23 that m4x4 reads and GLOBTM
// writes, so these places must change together. Class single does the same drawing without the
// range and with other cull, depth-write and blend state. vertexSize 12 in both has to agree with
// the stride set in make_mesh.
const char *const SOURCE = R"(registers:i=32
vertexShader{ name:t="vs"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="m4x4 oPos, v0, c20"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="inst"
  var{ name:t="color"; type:t="color4"; value:p4=1, 1, 1, 1; }
  var{ name:t="instancing_const_begin"; type:t="int"; value:i=20; }
  var{ name:t="instancing_const_end"; type:t="int"; value:i=24; }
  variant{ bind:t="color"; vertexSize:i=12
    channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs"; ps:t="ps_flat"
        draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GLOBTM: dest vpr_const[20]"; }
        block{ op:t="CULL: val=1"; op:t="ZTEST: val=1"; op:t="ZWRITE_IMM: val=1"; op:t="NOBLEND: "; } } }
  }
}
class{ name:t="single"
  var{ name:t="color"; type:t="color4"; value:p4=1, 1, 1, 1; }
  variant{ bind:t="color"; vertexSize:i=12
    channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs"; ps:t="ps_flat"
        draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GLOBTM: dest vpr_const[20]"; }
        block{ op:t="CULL: val=2"; op:t="ZTEST: val=1"; op:t="ZWRITE_IMM: val=0"; op:t="BLEND: s=5 d=6"; } } }
  }
}
)";

// Each material serves 10 meshes and each mesh is drawn 50 times a frame. The 100 by 100 grid in
// start() relies on DRAWS being 10,000.
constexpr int MATERIALS = 20, MESHES = 200, DRAWS = 10000;

// Shared by all three benchmarks; tms holds one matrix per draw, not per mesh, and is indexed by
// the draw number in traverse().
struct Scene
{
  std::vector<DObjectRef<ShaderMaterial>> materials;
  std::vector<std::unique_ptr<ShaderMesh>> meshes;
  std::vector<TMatrix> tms;
};

// One small quad of its own vertex data per mesh.
void make_mesh(Scene &s, ShaderMaterial *mat)
{
  // The reference taken here holds the vertex data until the delRef at the end; the raw pointers
  // stored in the element get references of their own, for the material as well.
  GlobalVertexDataSrc *src = new GlobalVertexDataSrc;
  src->addRef();
  const ShaderChannel pos = {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0};
  src->channels.append(pos);
  src->stride = 12;
  // Four corners of a square with side 0.01 at depth 0.5, three floats each, which gives the
  // stride of 12 bytes. The two triangles share the edge between vertices 1 and 2.
  const float v[12] = {0, 0, 0.5f, 0.01f, 0, 0.5f, 0, 0.01f, 0.5f, 0.01f, 0.01f, 0.5f};
  src->vData.insert(0, reinterpret_cast<const uint8_t *>(v), int(sizeof(v)));
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  src->iData.insert(0, idx, 6);
  src->numVerts = 4;
  src->numFaces = 2;
  ShaderMeshData data;
  ShaderMeshData::Elem e;
  e.mat = mat;
  mat->addRef();
  e.vertexData = src;
  src->addRef();
  e.startVertex = 0;
  e.numVertex = 4;
  e.startIndex = 0;
  e.numFace = 2;
  data.elems.append(e);
  s.meshes.push_back(std::make_unique<ShaderMesh>());
  s.meshes.back()->build(data, "bench", nullptr);
  src->delRef();
}

// Builds the scene on the first successful call and hands the same one to every later caller.
// After a failed open it returns null and keeps nothing, so the next benchmark tries again.
Scene *start()
{
  static Scene *scene = nullptr;
  if (scene)
    return scene;
  if (!open_bench_dump(SOURCE))
    return nullptr;
  // Both ids are stored before initInstancing and before the first material is created, so neither
  // step runs with them unset.
  instancing_const_begin_vid = get_shader_variable_id("instancing_const_begin");
  instancing_const_end_vid = get_shader_variable_id("instancing_const_end");
  RElemCache::initInstancing();
  scene = new Scene;
  for (int i = 0; i < MATERIALS; i++)
  {
    MaterialData data;
    // Even materials are instanced and odd ones are not, ten of each. Draw k ends up with material
    // k % 20, so neighbouring draws never share a material or a class, and equal ones lie 20 draws
    // apart until something sorts them.
    data.setClassName(i % 2 ? "single" : "inst");
    ShaderMaterial *m = new_shader_material(data);
    m->setColor4Variable(get_shader_variable_id("color"), Color4{float(i) / MATERIALS, 0.5f, 0.25f, 1});
    scene->materials.emplace_back(m);
  }
  for (int i = 0; i < MESHES; i++)
    make_mesh(*scene, scene->materials[size_t(i % MATERIALS)].get());
  for (int k = 0; k < DRAWS; k++)
  {
    TMatrix tm = TMatrix::IDENT;
    // Lays the draws out in rows of 100 with a step of 0.02: draw 250 has column 50 and row 2, so
    // it lands at x = 0, y = -0.96.
    tm.col[3] = Point3(float(k % 100) / 50 - 1, float(k / 100) / 50 - 1, 0);
    scene->tms.push_back(tm);
  }
  return scene;
}

// Used with the cache on and off, so both paths see the same meshes and matrices in the same
// order. The matrix must be set before render(), and the identity is put back so that the last
// draw's matrix does not leak into later work.
void traverse(Scene &s)
{
  shadermesh_reset_state();
  for (int k = 0; k < DRAWS; k++)
  {
    RElemCache::setWorldTm(s.tms[size_t(k)]);
    s.meshes[size_t(k % MESHES)]->render();
  }
  RElemCache::setWorldTm(TMatrix::IDENT);
}

void BM_CacheRecordsItems(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no driver");
  RElemCache::setEnabled(true);
  for (auto _ : state)
  {
    traverse(*s);
    // Takes the place of shadermesh_end_render here, which keeps drawing out of the figure and
    // starts the next iteration without this one's items.
    RElemCache::reset();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * DRAWS);
}
BENCHMARK(BM_CacheRecordsItems)->Unit(benchmark::kMillisecond);

void BM_CacheWholeFrame(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no driver");
  RElemCache::setEnabled(true);
  for (auto _ : state)
  {
    Driver3d::beginscene();
    traverse(*s);
    // The recorded items are sorted and sent to the driver here, so the call has to stay between
    // beginscene and endscene.
    shadermesh_end_render();
    Driver3d::endscene();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * DRAWS);
}
BENCHMARK(BM_CacheWholeFrame)->Unit(benchmark::kMillisecond);

void BM_DirectWholeFrame(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no driver");
  RElemCache::setEnabled(false);
  for (auto _ : state)
  {
    Driver3d::beginscene();
    traverse(*s);
    shadermesh_end_render();
    Driver3d::endscene();
  }
  // The switch is global, so it is turned on again for whatever runs next.
  RElemCache::setEnabled(true);
  state.SetItemsProcessed(int64_t(state.iterations()) * DRAWS);
}
BENCHMARK(BM_DirectWholeFrame)->Unit(benchmark::kMillisecond);
} // namespace
