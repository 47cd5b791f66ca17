// The game's explosion sprites (1,000) and spark ribbons (400 of 8 points) against the effects
// library's own particle classes on the same counts: each frame moves every particle and draws it
// through the dynamic buffers of the headless device, with the same sprite size (half extent 0.1)
// and ribbon half-width (0.1) on both sides, so that both fill alike. "time_per_particle" is one
// frame's time over the live particles.
#include "commonFxFactories.h"
#include "flowPs.h"
#include "trailFx.h"

#include <3d/mvu_drv3d.h>
#include <effectWriter.h>
#include <explodeFx.h>
#include <fairRounds.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_fxInterface.h>
#include <fx/mvu_gameView.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <sparkTrails.h>
#include <testing/mvu_headlessDriver.h>
#include <workCycle/mvu_startupModules.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// These counts must match the amounts in the config texts written by start(), 1000 and 400: run()
// divides by the constants and does not count what is alive.
constexpr int SPRITES = 1000, RIBBONS = 400;
constexpr float DT = 1.f / 60;

// Sets up the driver, shaders, configs and effect factories once for all four benchmarks. The
// outcome is kept, so after a failure each of them skips without a second attempt.
bool start()
{
  static const bool opened = [] {
    init_case_tables();
    add_base_path("");
    if (!open_headless_driver("bench_gameFx"))
      return false;
    const std::vector<uint8_t> bytes = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    // The folders are relative to the current directory, and the files in them are written anew by
    // each program run.
    std::filesystem::create_directories("compiledShaders");
    std::filesystem::create_directories("config");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // init_shaders is called.
    std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Lives far longer than the run, no gravity: the counts stay as made.
    std::ofstream("config/ExplodeFx.blk") << "ExplodeFx{ gravity:r=0\n CarExplodeBurst{ amount:r=1000; life{ val:r=1e6; } radius{ val:r=0.1; } } }\n";
    std::ofstream("config/fx.blk") << "sparkTrails{ fadeTime:r=1e6; minTimeStep:r=0.001; gravity:r=0\n"
                                      " carExplosion{ amount:i=400; vel{ val:r=1; } life{ val:r=1e6; } } }\n";
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    FxInterface::term();
    FxInterface::init();
    // With identity view and projection, world positions serve as clip positions, and the effects'
    // z of 0.5 lies within Direct3D's depth range of 0 to 1.
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
    game_camera_tm = game_view_tm = TMatrix::IDENT;
    frame_camera_itm.col[3] = Point3(0, 0, -5);
    // Needed before find_common_fx_factory is asked for "FlowPs" or "TrailFx".
    register_common_fx_factories();
    return true;
  }();
  return opened;
}

// The scene is begun and ended outside the loop, so an iteration holds only the frame's own work.
template <class Frame>
void run(benchmark::State &state, int live, Frame &&frame)
{
  Driver3d::beginscene();
  for (auto _ : state)
    frame();
  Driver3d::endscene();
  // An inverted rate is the time divided by the value: 100 frames of 1000 sprites in 0.1 s come to
  // 1 microsecond per particle.
  state.counters["time_per_particle"] =
    benchmark::Counter(double(state.iterations()) * live, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["live"] = live;
}

void BM_ExplodeFxSprites(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  ExplodeFx::init();
  // A single burst supplies all the sprites; nothing is spawned in the timed loop.
  ExplodeFx::spawnCarExplodeBurst(Point3(0, 0, 0.5f), Point3());
  run(state, SPRITES, [] {
    ExplodeFx::act(DT);
    ExplodeFx::render();
  });
  // The library may call this function several times while it settles the iteration count;
  // releasing here lets each call start again from one burst.
  ExplodeFx::release();
}

void BM_FlowPsSprites(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  FlowPsDesc d;
  d.maxParticles = SPRITES;
  d.particleLife = 1e6f;
  d.burst = true;
  d.randomVel = 1;
  const Bytes blob = flow_ps_blob(d);
  // The cast is unchecked and relies on the factory of this name making a FlowPs. The pointer
  // frees the effect at the end, so each call has its own.
  std::unique_ptr<FlowPs> fx(static_cast<FlowPs *>(find_common_fx_factory("FlowPs")->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  // One update ahead of the loop keeps the work of the first step out of the measurement.
  fx->update(DT);
  run(state, SPRITES, [&] {
    fx->update(DT);
    fx->render(FX_STAGE_TRANSPARENT);
  });
}

void BM_SparkTrailsRibbons(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  SparkTrails::init();
  SparkTrails::spawnCarExplosion(Point3(0, 0, 0.5f), Point3());
  // Each step of 1/60 s is longer than the configured minTimeStep of 0.001 s, and ten steps are
  // more than the 8 points need.
  for (int i = 0; i < 10; i++) // every ribbon at its 8 points
  {
    SparkTrails::act(DT);
    SparkTrails::beforeRender(DT);
  }
  // Counts points and not ribbons: 400 x 8 = 3200.
  run(state, RIBBONS * SparkTrails::MAX_POINTS, [] {
    SparkTrails::act(DT);
    SparkTrails::beforeRender(DT);
    SparkTrails::render();
  });
  SparkTrails::release();
}

void BM_TrailFxRibbons(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no headless driver");
  TrailFxDesc d;
  d.maxTrails = RIBBONS;
  d.maxPoints = SparkTrails::MAX_POINTS;
  // Eight points have seven gaps, one frame each, so a trail lasts 7/60 s.
  d.length = 7 * DT;
  const Bytes blob = trail_fx_blob(d);
  std::unique_ptr<TrailFx> fx(static_cast<TrailFx *>(find_common_fx_factory("TrailFx")->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  const float color[4] = {1, 1, 1, 1};
  // The returned ids are not kept: step() addresses the trails as 0 to RIBBONS - 1.
  for (int i = 0; i < RIBBONS; i++)
    fx->getNewTrailId(color, 0);
  int frame = 0;
  // Gives every trail a new point and then updates the effect. The frame number moves the points
  // by 0.01 in y, so successive points of a trail do not coincide.
  auto step = [&] {
    for (int i = 0; i < RIBBONS; i++)
      fx->addTrailPoint(i, Point3(float(i) * 0.001f, float(frame) * 0.01f, 0.5f), Point3(0, 0.1f, 0), Point3(0.1f, 0, 0));
    fx->update(DT);
    frame++;
  };
  // The same ten steps of run-up as for SparkTrails, so both sides are timed with full ribbons.
  for (int i = 0; i < 10; i++)
    step();
  run(state, RIBBONS * SparkTrails::MAX_POINTS, [&] {
    step();
    fx->render(FX_STAGE_TRANSPARENT);
  });
}
} // namespace

BENCHMARK(BM_ExplodeFxSprites);
BENCHMARK(BM_FlowPsSprites);
BENCHMARK(BM_SparkTrailsRibbons);
BENCHMARK(BM_TrailFxRibbons);
// The names must equal those registered above. fair_compare returns true, so the && goes on to
// declare the second pair.
static const bool pairs = fair_compare("BM_ExplodeFxSprites", "BM_FlowPsSprites") &&
  fair_compare("BM_SparkTrailsRibbons", "BM_TrailFxRibbons");
