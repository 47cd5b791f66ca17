// The body deformer on the headless Direct3D 9 driver, over a dented car body of 10,000 vertices: one
// physics step's update (a slice of 2,000 vertices re-evaluated and written), the same 2,000 points
// through the lattice's own deformPoint (weights made per call, nothing written) as the baseline, a step
// that also applies an impact with its scratch test, and registering the body (the noise of every vertex).
#include <ioSys/mvu_memIo.h>
#include <math/mvu_noise.h>
#include <modelWriter.h>
#include <shaderDump.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <vehiclePhys/mvu_modelDeformer.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
// The two channels are a position and a normal of 12 bytes each, hence vertexSize 24, and they
// have to match the layout make_body asks for. The class name is the one make_body gives its
// material. The vertex shader reads only the position, with the matrix in c20 to c23.
const char *const SOURCE = R"(registers:i=32
vertexShader{ name:t="vs"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="m4x4 oPos, v0, c20"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="body"
  variant{ vertexSize:i=24
    channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; }
    channel{ u:i=1; ui:i=0; t:i=131072; vbu:i=1; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs"; ps:t="ps_flat"; draw{ op:t="GLOBTM: dest vpr_const[20]"; } block{ op:t="CULL: val=1"; } } }
  }
}
)";

constexpr int VERTICES = 10000;

// A car-sized cloud of vertices with unit normals, drawn as triangles of consecutive vertices.
ModelShape body_shape()
{
  // The fixed seed gives every benchmark and every run the same cloud, so figures can be compared.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  ModelShape s;
  for (int i = 0; i < VERTICES; i++)
  {
    // The box reaches 0.9 to either side, from 0.1 to 1.1 in height and 2.1 to front and back. The
    // impacts below at height 0.6 and z = 2.05 therefore hit the middle of the front, just inside
    // it.
    s.positions.push_back(Point3(0.9f * u(rng), 0.6f + 0.5f * u(rng), 2.1f * u(rng)));
    s.normals.push_back(Point3(u(rng), u(rng), u(rng)).normalized());
  }
  // The bound stops before an incomplete triangle: the last one starts at 9996, which makes 3333
  // triangles and leaves vertex 9999 without one.
  for (uint32_t i = 0; i + 2 < VERTICES; i += 3)
    s.indices.insert(s.indices.end(), {i, i + 1, i + 2});
  return s;
}

// The instance is made from the resource, so it is declared second and destroyed first.
struct Body
{
  DObjectRef<DynamicRenderableSceneLodsResource> lods;
  std::unique_ptr<DynamicRenderableSceneInstance> instance;
};

bool start()
{
  // The static initialiser runs once, and a failure is remembered too, so after one every
  // benchmark skips without trying again.
  static bool ok = [] {
    if (!open_headless_driver("bench"))
      return false;
    // Registering a mesh takes noise for every vertex, so the generator is set up before any
    // benchmark can call addMesh, and with a constant seed to keep the values the same.
    init_noise(0x42C5FFB1);
    const std::vector<uint8_t> bytes = compile_shader_dump(SOURCE);
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    return shader_dump.load(stream, int(bytes.size()));
  }();
  return ok;
}

// Writes a model of one node and one level of detail to bytes and loads it back through the
// resource's own loader, so the deformer gets a body built the way a loaded model is.
Body make_body()
{
  ModelRecord m;
  MaterialRecord mat;
  mat.className = "body";
  m.block.materials = {mat};
  m.nodeNames = {"body"};
  const int vd = add_shape_vertex_data(m.block, body_shape(), position_normal_layout());
  ModelLodRecord lod;
  ModelNodeRecord node;
  node.meshes = {{-1, whole_block_mesh(m.block, vd, 0)}};
  lod.nodes = {node};
  m.lods = {lod};
  const std::vector<uint8_t> bytes = model_bytes(m);
  Body b;
  b.lods = new DynamicRenderableSceneLodsResource;
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  b.lods->load(s, 0);
  b.instance = std::make_unique<DynamicRenderableSceneInstance>(b.lods.get());
  return b;
}

// A front-end crash: the lattice dented.
void dent(ModelDeformer &d)
{
  d.addImpact(Point3(0, 0.6f, 2.05f), Point3(0, 0, -3000), Point3(), 0);
  d.update(0.31f);
}

void BM_DeformerStep(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  Body body = make_body();
  ModelDeformer d(nullptr);
  d.addMesh(body.instance.get(), TMatrix::IDENT);
  dent(d);
  for (auto _ : state)
  {
    // Set again before every update so that no iteration depends on what the one before left in
    // the flag.
    d.dirty = true;
    d.update(0.01f);
  }
  // Counts vertices rather than steps, so the rate can be set beside that of
  // BM_LatticeDeformPointBaseline.
  state.SetItemsProcessed(state.iterations() * d.vertexByAct);
}
BENCHMARK(BM_DeformerStep);

void BM_LatticeDeformPointBaseline(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  Body body = make_body();
  ModelDeformer d(nullptr);
  d.addMesh(body.instance.get(), TMatrix::IDENT);
  dent(d);
  const DeformMesh &mesh = *d.meshes[0];
  Point3 sum;
  for (auto _ : state)
  {
    // Starts at vertex 0 in each iteration and needs vertexByAct to be no larger than the mesh's
    // vertex count.
    for (int v = 0; v < d.vertexByAct; v++)
    {
      Point3 p;
      sum = sum + d.lattice.deformPoint(p, mesh.vertices[v].pos, false);
    }
    // Without a use of the sum the compiler could drop the calls whose results feed it.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * d.vertexByAct);
}
BENCHMARK(BM_LatticeDeformPointBaseline);

void BM_DeformerImpact(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  Body body = make_body();
  ModelDeformer d(nullptr);
  d.addMesh(body.instance.get(), TMatrix::IDENT);
  for (auto _ : state)
  {
    // Puts the lattice back so that dents do not pile up and each impact meets the same undamaged
    // shape. The reset is part of the measured time.
    d.lattice.resetPoints();
    d.addImpact(Point3(0, 0.6f, 2.05f), Point3(0, 0, -3000), Point3(), 5000);
    d.update(0.31f);
  }
}
BENCHMARK(BM_DeformerImpact);

void BM_DeformerAddMesh(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  for (auto _ : state)
  {
    state.PauseTiming();
    Body body = make_body();
    // A new deformer each time, so addMesh always registers its first mesh and never a second one.
    auto d = std::make_unique<ModelDeformer>(nullptr);
    state.ResumeTiming();
    d->addMesh(body.instance.get(), TMatrix::IDENT);
    state.PauseTiming();
    // The deformer was given a plain pointer to the instance, so it is destroyed before the
    // instance is, with the clock stopped for both.
    d.reset();
    body.instance.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * VERTICES);
}
BENCHMARK(BM_DeformerAddMesh)->Unit(benchmark::kMillisecond);
} // namespace
