// The driver's per-draw helpers: the world-view-projection product asked for many times per frame (cached)
// against asking after every world change (recomputed), and 5,000 cached debug lines flushed per frame.
#include <3d/mvu_debug3d.h>
#include <3d/mvu_drv3d.h>

#include <benchmark/benchmark.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
// Only success is remembered: after a failed open the next benchmark tries again, and once the
// driver is open later calls return at once.
bool start_driver()
{
  static bool started = false;
  if (started)
    return true;
  started = open_headless_driver("bench");
  return started;
}

void BM_WorldViewProjCached(benchmark::State &state)
{
  if (!start_driver())
    return state.SkipWithError(Driver3d::get_last_error());
  // Set once before the loop; nothing inside changes a matrix, so each call after the first asks
  // for the same product again.
  Driver3d::setpersp(1.f, 1.f, 1.f, 100.f);
  Matrix44 m;
  for (auto _ : state)
  {
    Driver3d::get_world_view_proj_tm(m, nullptr);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_WorldViewProjCached);

void BM_WorldViewProjAfterWorldChange(benchmark::State &state)
{
  if (!start_driver())
    return state.SkipWithError(Driver3d::get_last_error());
  TMatrix world = TMatrix::IDENT;
  Matrix44 m;
  for (auto _ : state)
  {
    // Moves the world by one unit in x, so the matrix handed to settm43 differs from the last one
    // and the product must be worked out anew.
    world.col[3].x += 1.f;
    Driver3d::settm43(Driver3d::TM_WORLD, world);
    Driver3d::get_world_view_proj_tm(m, nullptr);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_WorldViewProjAfterWorldChange);

void BM_CachedDebugLines5000(benchmark::State &state)
{
  if (!start_driver())
    return state.SkipWithError(Driver3d::get_last_error());
  for (auto _ : state)
  {
    // The scene begins and ends in each iteration, which makes one iteration a whole frame.
    Driver3d::beginscene();
    begin_draw_cached_debug_lines(false, false);
    // Horizontal lines stacked in y, from -1 for i = 0 to about 0.9996 for i = 4999.
    for (int i = 0; i < 5000; i++)
      draw_cached_debug_line(Point3(-1, i * 0.0004f - 1, 0.5f), Point3(1, i * 0.0004f - 1, 0.5f), E3DCOLOR(0xFF00FF00));
    end_draw_cached_debug_lines();
    Driver3d::endscene();
  }
}
BENCHMARK(BM_CachedDebugLines5000);
} // namespace
