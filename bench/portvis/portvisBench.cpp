// Portal visibility per frame in a level of 10 x 10 rooms joined by doorways, 100 objects per room:
// one compute with a turning camera and a pass over every object's count, against the count pass alone.
// Items are objects, so the reported rates give the cost per object.
#include "portalRooms.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <vector>

namespace
{
constexpr int ROOMS = 10, OBJECTS_PER_ROOM = 100;

PortalVisibility *build_level()
{
  RoomMeshBuilder b;
  for (int i = 0; i < ROOMS; i++)
    for (int j = 0; j < ROOMS; j++)
    {
      const float x0 = 4.f * float(i), y0 = 4.f * float(j);
      std::vector<RoomHole> holes;
      if (i + 1 < ROOMS)
        holes.push_back({1, y0 + 1, 1, y0 + 3, 2});
      if (i > 0)
        holes.push_back({0, 1, y0 + 1, 2, y0 + 3});
      if (j + 1 < ROOMS)
        holes.push_back({3, 1, x0 + 1, 2, x0 + 3});
      if (j > 0)
        holes.push_back({2, x0 + 1, 1, x0 + 3, 2});
      b.room(Point3(x0, y0, 0), Point3(x0 + 4, y0 + 4, 3), uint16_t(i * ROOMS + j), holes);
    }
  return create_portal_visibility(*b.mesh());
}

void BM_PortalVisibilityPerFrame(benchmark::State &state)
{
  PortalVisibility *pv = build_level();
  std::vector<PortalVisObject> objects(size_t(ROOMS * ROOMS * OBJECTS_PER_ROOM));
  for (size_t k = 0; k < objects.size(); k++)
    pv->addObject(&objects[k], int(k / OBJECTS_PER_ROOM));
  int frame = 0;
  int64_t seen = 0;
  for (auto _ : state)
  {
    // A camera walking round the middle rooms and turning a little each frame.
    const float t = float(frame++ % 360) * 3.14159265f / 180.f;
    const Point3 pos(18.f + 6.f * cosf(t), 18.f + 6.f * sinf(t), 1.5f);
    portal_vis_compute(look_view(pos, Point3(cosf(3 * t), sinf(3 * t), 0)), pos, 1.f, 1.3f, 0.1f, nullptr);
    int visible = 0;
    for (const PortalVisObject &o : objects)
      visible += o.visibleCount > 0;
    seen += visible;
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(objects.size()));
  state.counters["visible"] = benchmark::Counter(double(seen) / double(state.iterations()));
  state.counters["sectors"] = double(pv->sectors.size());
  objects.clear();
  pv->destroy();
}
BENCHMARK(BM_PortalVisibilityPerFrame);

// The floor: the pass over the counts alone, without a compute.
void BM_CountPassOnly(benchmark::State &state)
{
  std::vector<PortalVisObject> objects(size_t(ROOMS * ROOMS * OBJECTS_PER_ROOM));
  for (size_t k = 0; k < objects.size(); k += 9)
    objects[k].visibleCount = 1;
  for (auto _ : state)
  {
    int visible = 0;
    for (const PortalVisObject &o : objects)
      visible += o.visibleCount > 0;
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(objects.size()));
}
BENCHMARK(BM_CountPassOnly);
} // namespace

BENCHMARK_MAIN();
