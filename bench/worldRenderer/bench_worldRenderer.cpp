// The demo city through the game's world renderer on the headless device at 1280 x 720, from the
// street: the whole frame and its parts (the scene's opaque and transparent passes, the land, the
// grass, the lights' collection with the shadow maps, the post chain), each inside a frame whose empty
// cost (begin, end, present and wait) is measured in the same rounds; and the game scene's act with 50
// loose objects and 4 demo cars in the city, for the 10 ms act step. The whole frame's peer issues the
// same device calls straight to the driver's device: one frame of the world renderer recorded, then
// replayed raw.
#include "recordingDevice.h"

#include <fairRounds.h>
#include <engineServices.h>
#include <gamePhysWorld.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <levelGrass.h>
#include <levelLoad.h>
#include <worldRenderer.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_islLightRender.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_shadowMaps.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <scene/mvu_physMat.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_frameReadBack.h>
#include <texPack/mvu_texPack.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_physCar.h>
#include <workCycle/mvu_workCycle.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int OBJECTS = 50, CARS = 4;

// SDL's offscreen display is 1024 x 768, and a window's back buffer is no larger than the display:
// before anything else the program starts itself again under a virtual X server with room for the
// 1280 x 720 window, where there is one. A caller's SDL_VIDEODRIVER keeps the run where it is.
bool run_on_virtual_screen()
{
  const char *const xvfb_run = "/usr/bin/xvfb-run";
  if (getenv("SDL_VIDEODRIVER") || access(xvfb_run, X_OK) != 0)
    return false;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  if (n <= 0 || !cmdline)
    return false;
  self[n] = 0;
  std::vector<std::string> args = {xvfb_run, "-a", "-s", "-screen 0 1920x1080x24", self};
  std::string arg;
  std::getline(cmdline, arg, '\0'); // the program's own name, replaced by its path
  while (std::getline(cmdline, arg, '\0'))
    args.push_back(arg);
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  fflush(stdout);
  execv(xvfb_run, argv.data());
  unsetenv("SDL_VIDEODRIVER");
  return false;
}
const bool on_virtual_screen = run_on_virtual_screen();

WorldRenderer *renderer = nullptr;

void world_frame()
{
  Driver3d::beginscene();
  renderer->renderScene(nullptr);
  Driver3d::endscene();
  Driver3d::update_screen(true);
}

// What is made on first use is made before the first round of any benchmark, whichever the shuffle
// puts first: the device's programs in the first frame, the driver's shader variants in the first two
// (the second makes the same calls, yet the driver still compiles variants in it). Cold, these frames
// took up to a second of the main thread, which the first round of the engine's frame paid (and which
// then made every round of it one frame long) while the replay was recorded warm.
void warm_up()
{
  constexpr int FIRST_USE_FRAMES = 2;
  for (int i = 0; i < FIRST_USE_FRAMES; i++)
    world_frame();
}

bool start()
{
  static const bool ready = [] {
    install_recording_device();
    if (chdir(MVU_DEMO_DATA) != 0)
      return false;
    // Before the device, whose window takes the settings' size (1024 x 720 on SDL's offscreen display).
    load_game_settings();
    get_settings_blk()->addBlock("video")->setStr("resolution", "1280 x 720");
    if (!open_demo_shader_device("bench_worldRenderer"))
      return false;
    install_default_texture_factory();
    PhysMat::init("config/physmat.blk");
    register_game_resource_factories(nullptr);
    install_level_dump_readers();
    game_scene().initFogShaderVar();
    renderer = new WorldRenderer(get_game_scene_renderer(), get_game_env_renderer());
    set_level_name("city");
    load_level("city", level_dump);
    GameScene &scene = game_scene();
    if (!scene.land || !scene.landRenderer || !game_phys_world)
      return false;
    const float pos[2] = {0, -50};
    for (int i = 0; i < 2; i++)
    {
      scene.landRenderer->prepare(pos, *scene.land, false, false);
      scene.land->finishLoading();
    }
    set_camera_look_at(Point3(0, 3, -56), Point3(0, 2, 0));
    scene.beforeDraw(16000, 0.016f);
    int w = 0, h = 0;
    Driver3d::get_target_size(w, h);
    printf("frame %d x %d\n", w, h);
    warm_up();
    return recording_device() != nullptr;
  }();
  return ready;
}

// One warm frame of the world renderer recorded, and how many of its pixels the replay of the
// recording draws alike.
bool record_frame()
{
  static const bool recorded = [] {
    std::vector<uint32_t> frame[2];
    int w = 0, h = 0;
    for (int pass = 0; pass < 2; pass++)
    {
      Driver3d::beginscene();
      if (pass == 0)
      {
        recording_device()->startRecording();
        renderer->renderScene(nullptr);
        recording_device()->stopRecording();
      }
      else
        recording_device()->replay();
      Driver3d::endscene();
      Driver3d::update_screen(true);
      frame[pass] = read_back_frame(w, h);
    }
    size_t same = 0;
    for (size_t i = 0; i < frame[0].size() && i < frame[1].size(); i++)
      same += RgbMatch{2}(frame[0][i], frame[1][i]);
    printf("recorded frame: %d device calls; the replay draws %zu of %zu pixels alike\n",
      recording_device()->recordedCalls(), same, frame[0].size());
    for (const auto &[kind, count] : recording_device()->recordedKinds())
      printf("  %-28s %d\n", kind.c_str(), count);
    return recording_device()->recordedCalls() > 0;
  }();
  return recorded;
}

template <class F>
void frames(benchmark::State &state, F work)
{
  if (!start())
  {
    state.SkipWithError("the demo city does not load");
    return;
  }
  for (auto _ : state)
  {
    Driver3d::beginscene();
    work();
    Driver3d::endscene();
    Driver3d::update_screen(true);
  }
}

void into_target(void (*draw)())
{
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  Driver3d::set_render_target(0, renderer->targetTex, 0, true);
  draw();
  Driver3d::restore_render_target(saved);
}

// The frame's lights are collected and given back as the world renderer's frame does: a part left with
// them would hand every later frame one more copy of each light to draw.
void end_light_frame()
{
  if (isl_light_render)
    isl_light_render->clearLights();
  if (renderer->shadowMaps)
    renderer->shadowMaps->endFrame(1);
}

void with_frame_lights(void (*draw)())
{
  renderer->collectDynamicLights();
  draw();
  end_light_frame();
}

void BM_EmptyFrame(benchmark::State &state) { frames(state, [] {}); }
void BM_WorldFrame(benchmark::State &state) { frames(state, [] { renderer->renderScene(nullptr); }); }
void BM_WorldFrameDriverOnly(benchmark::State &state)
{
  if (start() && !record_frame())
  {
    state.SkipWithError("no device calls were recorded");
    return;
  }
  frames(state, [] { recording_device()->replay(); });
}
void BM_ScenePasses(benchmark::State &state)
{
  frames(state, [] {
    with_frame_lights([] { into_target([] { game_scene().renderOpaque(), game_scene().renderTrans(); }); });
  });
}
void BM_Land(benchmark::State &state)
{
  frames(state, [] {
    into_target([] {
      GameScene &s = game_scene();
      const float pos[2] = {current_camera_pos.x, current_camera_pos.z};
      s.landRenderer->prepare(pos, *s.land, false, false);
      s.landRenderer->render(true);
    });
  });
}
void BM_Grass(benchmark::State &state) { frames(state, [] { into_target(render_grass); }); }
// The lamp's shadow map is drawn at the first lit frame and not again while nothing moves: the frame's
// shadow work is the lights' collection and the maps' requests.
void BM_LightsAndShadowMaps(benchmark::State &state) { frames(state, [] { with_frame_lights([] {}); }); }
void BM_PostChain(benchmark::State &state)
{
  frames(state, [] { post_fx->render(renderer->targetTex, renderer->targetTexId, nullptr, BAD_TEXTUREID, false); });
}

void BM_GameSceneAct(benchmark::State &state)
{
  if (!start())
  {
    state.SkipWithError("the demo city does not load");
    return;
  }
  static const bool filled = [] {
    DataBlock objects;
    for (int i = 0; i < OBJECTS; i++)
    {
      DataBlock *o = objects.addNewBlock("object");
      o->setStr("name", "demo_car_body");
      TMatrix tm = TMatrix::IDENT;
      tm.col[3] = Point3(-50.f + float(i % 10) * 2.5f, 1.f + float(i / 10) * 2.f, 50.f);
      o->setTm("matrix", tm);
      o->setBool("active", true);
    }
    game_phys_world->load(objects);
    for (int i = 0; i < CARS; i++)
    {
      TMatrix tm = TMatrix::IDENT;
      tm.col[3] = Point3(-3.f + float(i) * 2.f, 0.6f, -50.f + float(i) * 6.f);
      if (IPhysCar *car = create_phys_car("demo_car", tm, game_phys_world->getPhysWorld(), true))
        game_phys_world->addCar(car);
    }
    return game_phys_world->cars.size() == CARS;
  }();
  if (!filled)
  {
    state.SkipWithError("the demo cars are missing");
    return;
  }
  for (auto _ : state)
    game_scene().act();
  char label[64];
  snprintf(label, sizeof(label), "%d loose objects, %d cars", int(game_phys_world->objects.size()),
    int(game_phys_world->cars.size()));
  state.SetLabel(label);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldFrameDriverOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScenePasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Land)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightsAndShadowMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneAct)->Unit(benchmark::kMillisecond);
// The act benchmark fills the city with objects and cars: the frames are measured before it.
const bool compared = fair_compare("BM_WorldFrame", "BM_WorldFrameDriverOnly") && fair_phase("Frame|Passes|Land|Grass|Lights|Post") &&
                      fair_phase("BM_GameSceneAct");
} // namespace
