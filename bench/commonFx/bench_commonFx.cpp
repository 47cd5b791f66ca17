// 10,000 live particles (or trail points) of each effect class simulated and batched into quads or
// strip vertices per frame, on the headless driver for the view matrices; the counter
// "time_per_particle" is the time of one frame divided by the live particles ("109n": 109 ns).
#include "bloodPs.h"
#include "commonFxFactories.h"
#include "flowPs.h"
#include "insectsPs.h"
#include "leavesPs.h"
#include "rainPs.h"
#include "trailFlowFx.h"
#include "trailFx.h"

#include <3d/mvu_drv3d.h>
#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>
#include <testing/mvu_headlessDriver.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Times six particle and trail effects through one shared path: start() readies the driver and
// camera, make() builds an effect from a parameter blob, and run() times a frame callback and
// reports the cost per live element. Setup fills an effect before run() where it needs filling,
// and long lives or fall distances keep that population from draining while it is timed. The frame
// callback updates first and then builds geometry from the new state.
constexpr int N = 10000;
constexpr float DT = 1.f / 60;

bool start()
{
  // The static runs the lambda on the first call and keeps its result, so the benchmarks share one
  // driver, and a failed opening is reported to each of them without another try.
  static const bool opened = [] {
    if (!open_headless_driver("bench_commonFx"))
      return false;
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
    frame_camera_itm.col[3] = Point3(0, 0, -5);
    return true;
  }();
  return opened;
}

// The cast is unchecked, so Fx must be the class that the factory named by cls creates. The
// parameters are loaded here, before the caller's first update.
template <class Fx>
std::unique_ptr<Fx> make(const char *cls, const Bytes &blob)
{
  std::unique_ptr<Fx> fx(static_cast<Fx *>(find_common_fx_factory(cls)->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  return fx;
}

template <class Frame>
void run(benchmark::State &state, int live, Frame &&frame)
{
  for (auto _ : state)
    frame();
  // kIsRate divides the count by the elapsed time and kInvert turns that over, leaving time per
  // particle. For example, 1,000 frames of 10,000 particles in 1.09 s give 1.09 / 10,000,000 = 109
  // ns.
  state.counters["time_per_particle"] =
    benchmark::Counter(double(state.iterations()) * live, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["live"] = live;
}

void BM_FlowPs(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  FlowPsDesc d;
  d.maxParticles = N;
  // At 1/60 s a step this life lasts 60 million frames, so particles do not age out during the
  // run.
  d.particleLife = 1e6f;
  d.burst = true;
  d.randomVel = 1;
  d.gravity = 0.1f;
  d.drag = 0.1f;
  d.spin = 1;
  d.stretch = 0.5f;
  d.framesX = d.framesY = 4;
  d.sorted = true;
  // One update runs ahead of the timing, so the first step is not part of the measured frames.
  auto fx = make<FlowPs>("FlowPs", flow_ps_blob(d));
  fx->update(DT);
  run(state, N, [&] {
    fx->update(DT);
    fx->buildQuads();
    benchmark::DoNotOptimize(fx->quads.data());
  });
}

void BM_BloodPs(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  BloodPsDesc d;
  d.maxDrops = N;
  d.gravity = 0.001f;
  d.fallDist = 1e6f;
  d.spread = 1;
  d.shader.sorted = true;
  auto fx = make<BloodFx>("BloodPs", blood_ps_blob(d));
  // The drops are requested directly, as a float count, before timing starts.
  fx->burst(float(N));
  run(state, N, [&] {
    fx->update(DT);
    fx->buildQuads();
    benchmark::DoNotOptimize(fx->quads.data());
  });
}

void BM_RainPs(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  RainPsDesc d;
  d.maxDrops = N;
  d.fallDist = 1e5f;
  d.velocityVar[0] = 0.5f;
  d.emitter.geometry = 2;
  d.emitter.width = d.emitter.depth = 10;
  d.shader.sorted = true;
  auto fx = make<RainPs>("RainPs", rain_ps_blob(d));
  // Presetting the spawn accumulator to N makes the next update owe the whole population at once,
  // instead of building it up over many frames.
  fx->spawnAcc = float(N);
  fx->update(DT);
  run(state, N, [&] {
    fx->update(DT);
    fx->buildQuads();
    benchmark::DoNotOptimize(fx->quads.data());
  });
}

void BM_InsectsPs(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  InsectsPsDesc d;
  d.count = N;
  d.sorted = true;
  auto fx = make<InsectsPs>("InsectsPs", insects_ps_blob(d));
  run(state, N, [&] {
    fx->update(DT);
    fx->buildQuads();
    benchmark::DoNotOptimize(fx->quads.data());
  });
}

void BM_LeavesPs(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  LeavesPsDesc d;
  d.count = N;
  d.lifeTime = 1e6f;
  d.turn = 0.5f;
  d.emitter.radius = 5;
  d.sorted = true;
  auto fx = make<LeavesPs>("LeavesPs", leaves_ps_blob(d));
  // The same preloading as in BM_RainPs: the untimed update that follows works off an accumulator
  // of N.
  fx->spawnAccum = float(N);
  fx->update(DT);
  run(state, N, [&] {
    fx->update(DT);
    fx->buildQuads();
    benchmark::DoNotOptimize(fx->quads.data());
  });
}

// 100 ribbons of 100 points each.
void BM_TrailFx(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  TrailFxDesc d;
  d.maxTrails = 100;
  d.maxPoints = 100;
  // 100 points have 99 gaps between them, hence 99 steps and not 100.
  d.length = 99 * DT;
  auto fx = make<TrailFx>("TrailFx", trail_fx_blob(d));
  const float color[4] = {1, 1, 1, 1};
  // The returned ids are not kept; step() addresses the trails as 0 to 99.
  for (int i = 0; i < 100; i++)
    fx->getNewTrailId(color, 0);
  int frame = 0;
  // One frame of motion: a point is added to each of the 100 trails, then the effect is updated.
  // The frame counter lifts the points by 0.01 a step, so successive points of a ribbon do not
  // coincide.
  auto step = [&] {
    for (int i = 0; i < 100; i++)
      fx->addTrailPoint(i, Point3(float(i), float(frame) * 0.01f, 0), Point3(0, 0.1f, 0), Point3(0, 0, 0.05f));
    fx->update(DT);
    frame++;
  };
  // 200 steps are twice the 100 points a ribbon may hold, so the rings are past their filling
  // phase when timing begins.
  for (int i = 0; i < 200; i++)
    step();
  // The divisor is counted from the rings, not assumed to be 10,000, so the time per point stays
  // right if the rings settle at another length.
  int live = 0;
  for (const TrailFxTrail &t : fx->trails)
    live += t.ring.count;
  run(state, live, [&] {
    step();
    // A strip needs at least two points to span a segment.
    for (const TrailFxTrail &t : fx->trails)
      if (t.ring.count > 1)
        benchmark::DoNotOptimize(fx->buildStrip(t));
  });
}

void BM_TrailFlowFx(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  TrailFlowFxDesc d;
  d.maxTrails = 100;
  d.segments = 99;
  d.duration = 99 * DT;
  d.headLife = 1e6f;
  d.burst = true;
  d.wanderSpeed = 1;
  d.wanderFreq = 2;
  d.gravity = 0.1f;
  d.emitter.radius = 2;
  auto fx = make<TrailFlowFx>("TrailFlowFx", trail_flow_fx_blob(d));
  // 200 updates cover about 3.3 s against a trail duration of 1.65 s, so the trails have reached
  // their steady length before the points are counted.
  for (int i = 0; i < 200; i++)
    fx->update(DT);
  int live = 0;
  for (const FlowTrail &t : fx->trails)
    live += t.ring.count;
  // The view matrix is read once, outside the timing; its fourth column is the camera position
  // that buildStrip takes.
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  run(state, live, [&] {
    fx->update(DT);
    for (const FlowTrail &t : fx->trails)
      if (t.ring.count > 1)
        benchmark::DoNotOptimize(fx->buildStrip(t, cam.col[3]));
  });
}

BENCHMARK(BM_FlowPs);
BENCHMARK(BM_BloodPs);
BENCHMARK(BM_RainPs);
BENCHMARK(BM_InsectsPs);
BENCHMARK(BM_LeavesPs);
BENCHMARK(BM_TrailFx);
BENCHMARK(BM_TrailFlowFx);
} // namespace
