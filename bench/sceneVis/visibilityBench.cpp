// Culling 10,000 objects scattered around the camera: the whole visibility test (range or size, sphere
// against the clip planes, the box for straddling spheres) against the bare sphere outcode.
// Items processed are objects, so the rates give ns per object directly.
#include <scene/mvu_visibility.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_occlusionMap.h>
#include <shaderDump.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaders.h>
#include <benchmark/benchmark.h>
#include <testing/mvu_headlessDriver.h>
#include "visibilityDump.h"

#include <memory>
#include <random>
#include <stdlib.h>
#include <vector>

namespace
{
struct Object final : IVisObject
{
  BBox3 box;
  BSphere3 sphere;
  float range = 0;
  void getBoundingBox(BBox3 &out) override { out = box; }
  void getBoundingSphere(BSphere3 &out) override { out = sphere; }
  float getVisibilityRange() override { return range; }
};

struct Setup
{
  Setup()
  {
    init_case_tables();
    add_base_path("");
    if (!open_headless_driver("bench"))
      abort();
    const std::vector<uint8_t> bytes = compile_shader_dump(visibility_dump_source());
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    if (!shader_dump.load(stream, int(bytes.size())))
      abort();
    stcode_reserve_registers(shader_dump.registerCount);
    DataBlock settings;
    vis = std::make_unique<SceneVisibility>(settings);
    vis->setVisRange(0.01f, 0.3f, 1);
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::setpersp(1.3f, 1.7f, 0.5f, 2000);
    vis->updateCamera(false);
    // A 1 km square level around the camera; every fourth object has a range of its own.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-500, 500), size(0.2f, 8);
    objects.resize(10000);
    for (size_t i = 0; i < objects.size(); i++)
    {
      Object &o = objects[i];
      const Point3 c(pos(rng), pos(rng) * 0.05f, pos(rng));
      const float r = size(rng);
      o.sphere.c = c, o.sphere.r = r, o.sphere.r2 = r * r;
      o.box.lim[0] = c - Point3(r, r, r) * 0.6f;
      o.box.lim[1] = c + Point3(r, r, r) * 0.6f;
      o.range = i % 4 == 0 ? 300 : 0;
    }
  }
  std::unique_ptr<SceneVisibility> vis;
  std::vector<Object> objects;
};

Setup &setup()
{
  static Setup s;
  return s;
}

void BM_IsVisible(benchmark::State &state)
{
  Setup &s = setup();
  int seen = 0;
  for (auto _ : state)
    for (Object &o : s.objects)
      seen += s.vis->isVisible(&o);
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.objects.size()));
}
BENCHMARK(BM_IsVisible);

void BM_SphereOutcodeOnly(benchmark::State &state)
{
  Setup &s = setup();
  Matrix44 vp;
  Point4 extent;
  Driver3d::get_world_view_proj_tm(vp, &extent);
  int seen = 0;
  for (auto _ : state)
    for (Object &o : s.objects)
      seen += !(test_sphere_clip(o.sphere, vp, extent) & SPHERE_CLIP_OUTSIDE_BITS);
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.objects.size()));
}
BENCHMARK(BM_SphereOutcodeOnly);
} // namespace
