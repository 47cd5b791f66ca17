// The five game start-up modules.
#include "gameModules.h"

#include <animChar/mvu_animCharacter2.h>
#include <animObjects.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <cameraFilters.h>
#include <carControl.h>
#include <carPaint.h>
#include <carPlayer.h>
#include <carSceneCamera.h>
#include <cubTex.h>
#include <fxPool.h>
#include <chaseCamera.h>
#include <obstacleSpace.h>
#include <racerAi.h>
#include <cfgReader/mvu_cfgReader.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <fx/mvu_objectShadows.h>
#include <envFogSphere.h>
#include <envTextures.h>
#include <gameFxParts.h>
#include <gameScene.h>
#include <objectShadowsPart.h>
#include <gameSettings.h>
#include <levelLoad.h>
#include <trafficGame.h>
#include <vehicleAttachments.h>
#include <worldRenderer.h>
#include <worldTraces.h>
#include <gameSound.h>
#include <gameSoundWorld.h>
#include <soundWorld.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <scene/mvu_levelFx.h>
#include <scriptErrors.h>
#include <scriptShortcuts.h>
#include <shLighting.h>
#include <gameMode.h>
#include <gamePhysWorld.h>
#include <gameScripts.h>
#include <sqplus/mvu_sqplus.h>
#include <scene/mvu_physMat.h>
#include <scene/mvu_streamingScene.h>
#include <scene/mvu_visClipMesh.h>
#include <scene/mvu_visibility.h>
#include <screenShot/mvu_screenShot.h>
#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

// Brings the game up and down through five start-up modules, and gives scripts a two-part level
// load that takes similar steps. This table is what they share: other parts put functions into it,
// and its plain pointers are null until then. "racers" runs the main script, "kestrovan_mod"
// begins the loading screen and loads the level, "create_cars" starts the mode and ends the
// screen, and "latest_restart" makes the scene current. install_game_script_hooks() has to fill
// the tables before the modules start.
GameModuleHooks game_module_hooks;

namespace
{
// Keeps the caller's pointer, not a copy: the string must stay alive until "create_cars" has read
// it.
const char *race_mode_override = nullptr;

// Runs a hook if it is set and drops its result. Hooks whose answer counts, such as fxPoolExists
// and takeScreenShotRequest, are therefore tested and called directly.
template <class F, class... A>
void call(F *hook, A &&...args)
{
  if (hook)
    hook(args...);
}

void progress() { call(game_module_hooks.loadingProgress); }

// Runs the hooks in the order added. A hook must not add to the list it is running from: the
// vector may move its storage under the loop.
void run(const GameHookList &list, bool with_progress)
{
  for (void (*hook)() : list.hooks)
  {
    hook();
    if (with_progress)
      progress();
  }
}

// The level name must be set first: "city" gives "levels/city". The path lives on this function's
// stack, so a hook that needs it later has to copy it; a path over 599 characters is cut.
void begin_level_loading_screen()
{
  char level_path[600];
  snprintf(level_path, sizeof(level_path), "levels/%s", get_level_name());
  call(game_module_hooks.beginLoadingScreen, level_path, 200);
}

void load_streamed_around(const Point3 &pos)
{
  if (StreamingScene *streaming = game_scene().streamingScene)
    streaming->loadAround(pos, -50.f);
}

// The script's load, up to the start of its mode: the sound is muted and the scene hidden until the
// second half.
void script_load_level(const char *name)
{
  set_sound_category_mute("master", true);
  // Set before the loading screen begins, which builds its path from get_level_name().
  set_level_name(name);
  // From here the scene stays hidden and the sound muted until script_finish_level_load() runs, so
  // each call needs that second half.
  game_scene().hidden = true;
  unload_level();
  begin_level_loading_screen();
  progress();
  // Goes straight to load_level(); the loadLevel hook is used by "kestrovan_mod" only.
  load_level(get_level_name(), level_dump);
  progress();
}

// The second half, after the mode (if any) began: what lies around its local car is loaded at once.
void script_finish_level_load(GameMode *mode)
{
  if (mode)
    progress();
  set_current_scene(get_game_scene());
  GameScene &scene = game_scene();
  // Without a mode there is no local car to load around, so this part is skipped.
  if (mode && (scene.streamingScene || scene.landRenderer))
  {
    Point3 start(0, 0, 0);
    local_car_position(mode, start);
    load_streamed_around(start);
    if (scene.landRenderer && scene.land)
    {
      // The land is addressed on the ground plane: a car at (120, 5, -40) gives {120, -40}, its
      // height left out.
      const float pos[2] = {start.x, start.z};
      scene.landRenderer->prepare(pos, *scene.land, true, false);
      scene.land->finishLoading(); // the loader's slices until it has nothing left
    }
  }
  progress();
  GameModuleHooks &h = game_module_hooks;
  call(h.initCarShadows);
  // Undoes the first half in reverse: the loading screen ends, the scene shows again, and the
  // sound comes back last.
  call(h.endLoadingScreen);
  scene.hidden = false;
  call(h.forceCubeMapUpdate, 10000.f);
  set_sound_category_mute("master", false);
}

// After each drawn frame: the shots the GUI asked for; the time they took is not caught up as act steps.
void screen_shot_service()
{
  if (!game_module_hooks.takeScreenShotRequest)
    return;
  // The plain shot comes first, then the huge one, at most one of each after a frame.
  for (bool huge : {false, true})
  {
    // Asking also clears the request, so this is called once for each kind; two requests before a
    // frame give one shot.
    if (!game_module_hooks.takeScreenShotRequest(huge))
      continue;
    ScreenShot shot;
    if (huge ? shot.makeHuge(3) : shot.make())
      shot.save();
    // Printed whether or not the shot was made; only the saving depends on success.
    console::print("\n%s\n", get_screenshot_message());
    reset_work_cycle_timer();
  }
}

class RacersModule final : public StartupModule
{
public:
  RacersModule() : StartupModule(100, 0x21) {}
  const char *getModuleName() override { return "racers"; }
  void init() override
  {
    GameModuleHooks &h = game_module_hooks;
    // Stays muted through the modules' loading; "create_cars" turns the sound on at the end of its
    // init.
    set_sound_category_mute("master", true);
    progress();
    call(h.createFxPool);
    progress();
    call(h.createFogSphere);
    progress();
    work_cycle_after_present_hook = screen_shot_service;
    progress();
    // The machine comes first, then the native classes and functions, and only then main.nut,
    // which can use them from its first line.
    init_squirrel_vm();
    register_math_api();
    register_car_player_classes();
    register_morvu_debug_api();
    register_datablock_class();
    call(h.registerScriptApi);
    register_ai_script_api();
    progress();
    runScript("scripts/common/main.nut");
    progress();
    install_script_error_handler(SquirrelVM::GetVMPtr());
    progress();
    run(h.afterMainScript, true);
  }
  void term() override
  {
    // Teardown runs in reverse order, so "latest_restart" has already shut the script machine down
    // and these hooks run without it.
    run(game_module_hooks.releaseScripts, false);
    level_fx_clear();
    console::set_driver(nullptr, "null");
    // Unhooked so that a frame presented after this no longer calls the screen-shot service.
    work_cycle_after_present_hook = nullptr;
  }
};

class ModOnceModule final : public StartupModule
{
public:
  ModOnceModule() : StartupModule(100, 0x21) {}
  const char *getModuleName() override { return "kestrovan_mod_once"; }
  void init() override
  {
    PhysMat::init("config/physmat.blk");
    set_sound_world(&game_sound_world());
  }
  void term() override
  {
    // The reverse of init: the sound loses its world before the materials are released.
    set_sound_world(nullptr);
    PhysMat::release();
  }
};

void init_clouds(const DataBlock &params)
{
  const DataBlock *clouds = params.getBlockByName("clouds");
  if (!clouds || !clouds->getBool("use", false))
    return;
  Point2 period, inv_size;
  clouds_period_and_inv_size(clouds->getPoint2("speed", Point2(7, 0)), clouds->getPoint2("size", Point2(100, 100)), period,
    inv_size);
  // The hook takes the reciprocal size before the period, the other way round from the helper
  // above. Both are Point2, so the compiler would not notice a swap.
  call(game_module_hooks.initClouds, clouds->getStr("texture", "clouds.dds"), inv_size, period);
}

class ModModule final : public StartupModule
{
public:
  ModModule() : StartupModule(100, 0x1021) {}
  const char *getModuleName() override { return "kestrovan_mod"; }
  void init() override
  {
    GameModuleHooks &h = game_module_hooks;
    object_shadows_enabled = true;
    set_shader_time(0);
    progress();
    call(h.createWorldRenderer);
    GameScene &scene = game_scene();
    // Deleting null does nothing, so the first start passes here too; term() sets the pointer back
    // to null for the next one.
    delete scene.sceneVisibility;
    DataBlock params("config/GameParams.blk"); // a tree of its own: the global one stays as loaded
    scene.sceneVisibility = new SceneVisibility(params);
    set_scene_visibility(scene.sceneVisibility); // the engine's culling reaches it through the global
    set_level_name(get_settings_blk()->getBlockByNameEx("general")->getStr("scene", ""));
    begin_level_loading_screen();
    // A loadLevel hook replaces the built-in loader completely and is called even with an empty
    // name.
    if (h.loadLevel)
      h.loadLevel(get_level_name());
    else if (*get_level_name()) // settings naming no level: the scene shows its background only
      load_level(get_level_name(), level_dump);
    call(h.initCarShadows);
    progress();
    call(h.initSparkTrails);
    progress();
    call(h.initExplosions);
    progress();
    // "racers" has normally made the pool already. Without an fxPoolExists hook no second attempt
    // is made.
    if (h.fxPoolExists && !h.fxPoolExists())
      call(h.createFxPool);
    progress();
    progress();
    init_clouds(params);
    for (int i = 0; i < 4; i++)
      progress();
    call(h.initTireTracks);
    progress();
    CfgReader clip_meshes("config/visclipmesh.cfg", nullptr);
    VisClipMesh::init(clip_meshes);
    progress();
    progress();
    // params is a local of init(), so the hook must copy what it needs and not keep the reference.
    call(h.initLevelServices, params);
  }
  void term() override
  {
    call(game_module_hooks.releaseClouds);
    call(game_module_hooks.termLevel);
    unload_level();
    // The work cycle lets go of the renderer before the renderer is deleted, so that no frame is
    // drawn through a dead object.
    set_scene_renderer(nullptr);
    call(game_module_hooks.deleteWorldRenderer);
    GameScene &scene = game_scene();
    delete scene.sceneVisibility;
    scene.sceneVisibility = nullptr;
    call(game_module_hooks.releaseTireTracks);
    VisClipMesh::release();
    anim_char_free_scene_cache(); // before the shaders' module (terminated after this one) drops their materials
  }
};

class CreateCarsModule final : public StartupModule
{
public:
  CreateCarsModule() : StartupModule(100, 0x1020) {}
  const char *getModuleName() override { return "create_cars"; }
  void init() override
  {
    const DataBlock *settings = get_settings_blk();
    char mode[512];
    const char *chosen = settings->getBlockByNameEx("game")->getStr("race_mode", "MainMenu");
    // The override wins over the settings, whose own default is "MainMenu".
    snprintf(mode, sizeof(mode), "%s", race_mode_override ? race_mode_override : chosen);
    // "!Race!" stands for the level's own mode: with general/scene "city" the mode becomes "city",
    // and with no scene named, "null". An override of "!Race!" is resolved the same way.
    if (!strcmp(mode, "!Race!"))
      snprintf(mode, sizeof(mode), "%s", settings->getBlockByNameEx("general")->getStr("scene", "null"));
    GameModuleHooks &h = game_module_hooks;
    if (h.startGameMode)
      h.startGameMode(mode);
    else // no game mode yet: a fixed camera over the level's start, south of the crossroads
      set_camera_look_at(Point3(14, 18, -78), Point3(0, 2, 0));
    progress();
    GameScene &scene = game_scene();
    Point3 start(0, 0, 0);
    // The car's position is asked for only when something will load around it; otherwise start
    // remains the origin.
    if ((scene.streamingScene || scene.landRenderer) && h.localCarPosition)
      h.localCarPosition(start);
    load_streamed_around(start);
    if (scene.landRenderer && scene.land)
    {
      const float pos[2] = {start.x, start.z};
      // Two rounds: the second prepare works on the land with what the first round's
      // finishLoading() brought in.
      for (int i = 0; i < 2; i++)
      {
        scene.landRenderer->prepare(pos, *scene.land, false, false);
        scene.land->finishLoading();
      }
      scene.landRenderer->createShadowReceiver();
    }
    call(h.forceCubeMapUpdate, 100000.f);
    call(h.endLoadingScreen);
    set_sound_category_mute("master", false);
  }
  void term() override
  {
    // Muted first, so that the cars are taken down in silence.
    set_sound_category_mute("master", true);
    call(game_module_hooks.termCars);
  }
};

class LatestRestartModule final : public StartupModule
{
public:
  LatestRestartModule() : StartupModule(9, 0x1020) {}
  const char *getModuleName() override { return "latest_restart"; }
  void init() override
  {
    // Done by the last module in the list, so the scene becomes current only after the level and
    // the mode are up.
    set_current_scene(get_game_scene());
    call(game_module_hooks.forceCubeMapUpdate, 100000.f);
    call(game_module_hooks.dropWaitingInput);
  }
  void term() override
  {
    // Must come before the script machine goes, because the game's end still calls the script's
    // "on_shutdown".
    call(game_module_hooks.shutdownGame);
    shutdown_squirrel_vm();
    set_current_scene(nullptr);
    call(game_module_hooks.dropWaitingInput);
  }
};

// The start-up list receives the addresses of these objects, so they are globals that live as long
// as the program.
RacersModule racers_module;
ModOnceModule mod_once_module;
ModModule mod_module;
CreateCarsModule create_cars_module;
LatestRestartModule latest_restart_module;
} // namespace

void register_racers_module() { register_startup_module(&racers_module); }

void set_race_mode_override(const char *mode) { race_mode_override = mode; }

// The order here is the order of init, and term runs it backwards; moving a line changes both.
void register_game_modules()
{
  register_startup_module(&mod_once_module);
  register_startup_module(&mod_module);
  register_startup_module(&create_cars_module);
  call(game_module_hooks.registerShopGuiModule);
  register_startup_module(&latest_restart_module);
}

// Speed (7, 0) with size (100, 100) gives a period of about (14.29, 0) and a reciprocal of (0.01,
// 0.01). A speed of 0 is passed through and not divided by; neither size component may be 0.
void clouds_period_and_inv_size(const Point2 &speed, const Point2 &size, Point2 &period, Point2 &inv_size)
{
  period = Point2(speed.x != 0 ? size.x / speed.x : speed.x, speed.y != 0 ? size.y / speed.y : speed.y);
  inv_size = Point2(1.f / size.x, 1.f / size.y);
}

// The cars, their players and cameras and the human controller joined to the game mode and the scene.
static void install_car_hooks()
{
  game_module_hooks.afterMainScript.add([] { car_control().registerKeys(); });
  GameScriptHooks &s = game_script_hooks;
  s.releaseCarPlayer = release_car_player;
  s.compressCarPaint = compress_car_paint;
  s.addToCarPlayerSpace = CarPlayerSpace::add;
  s.flushPlayerDamage = [](BaseCarPlayer *p) { p->flushDamage(); };
  s.addPlayerCarLights = add_player_car_lights;
  // The players' headlights light the dynamic objects, the loose level objects, the crowd fans and
  // the pedestrians near them.
  add_player_car_lights_at = [](const Point3 &pos, const ShLightProvider *excluded, float sh[27]) {
    // Between modes there is no current mode, and sh is then left as it came.
    if (current_game_mode)
      current_game_mode->addPlayerCarLightsAt(pos, sh, excluded);
  };
  fans_add_car_lights_at = [](const Point3 &pos, float sh[27]) {
    if (current_game_mode)
      current_game_mode->addPlayerCarLightsAt(pos, sh, nullptr);
  };
  car_player_hooks.playersChanged = GameMode::resetPlayerCaches;
  car_player_hooks.localCarController = []() -> ICarController * { return &car_control(); };
  level_ray_tracers_hook = get_level_ray_tracers;
  world_renderer_car_lights = collect_player_car_lights;
  slow_motion_time_hook = [] { return game_scene().slowMotionTimer; };
  car_camera_hooks.currentCamera = []() -> ICarCamera * { return current_game_mode ? current_game_mode->getCamera() : nullptr; };
  car_camera_hooks.camViewPlayer = []() -> BaseCarPlayer * {
    return current_game_mode ? current_game_mode->getCamViewPlayer() : nullptr;
  };
  CarControlHooks &c = car_control_hooks;
  c.localCar = GameMode::getLocalCar;
  c.consoleVisible = console::isVisible;
  c.screenMessage = [](const char *text, E3DCOLOR color) { add_screen_message(text, nullptr, 0, color); };
  c.applyCameraFilters = apply_camera_filters;
  game_scene().setPart(PART_GAME_CAMERA, &car_camera_scene_part());
  // The effects see the game mode's camera and the car it shows.
  cube_tex_game_camera = current_car_camera_tm;
  object_shadows_local_car = GameMode::getLocalCar;
  fx_pool_hooks.hasCamera = [] { return car_camera_hooks.currentCamera() != nullptr; };
  // Null at either link, no viewed player or a player without a car, ends as null. camViewPlayer
  // is called untested because it was set just above.
  fx_pool_hooks.camViewCar = []() -> IPhysCar * {
    BaseCarPlayer *player = car_camera_hooks.camViewPlayer();
    return player ? player->getCar() : nullptr;
  };
}

// Call it once: the hook lists append, so a second call would register the car keys and load the
// shortcuts twice.
void install_game_script_hooks()
{
  install_car_hooks();
  GameModuleHooks &h = game_module_hooks;
  // The script keyboard shortcuts load after the car keys and go at the "racers" term.
  h.afterMainScript.add(load_script_shortcuts);
  h.releaseScripts.add(clear_script_shortcuts);
  h.registerScriptApi = register_game_script_api;
  h.startGameMode = start_game_mode;
  h.localCarPosition = game_mode_local_car_position;
  h.shutdownGame = shutdown_game_scripts;
  h.createFogSphere = create_env_fog_sphere;
  h.forceCubeMapUpdate = force_cube_map_update;
  install_game_fx_world_hooks();
  install_traffic_game();
  GameScriptHooks &s = game_script_hooks;
  s.levelName = get_level_name;
  s.loadLevel = script_load_level;
  s.finishLevelLoad = script_finish_level_load;
  // Scripts get the distance and the normal; the material index the trace also wants is dropped
  // here.
  s.traceRay = [](const Point3 &from, const Point3 &dir, float &dist, Point3 &normal) {
    int mat = -1;
    return trace_ray_with_normal(from, dir, dist, normal, mat);
  };
  // The physics world is asked for through ensurePhysWorld() when a script needs it; null while
  // there is no game world.
  s.physWorld = []() -> PhysWorld * { return game_phys_world ? &game_phys_world->ensurePhysWorld() : nullptr; };
  s.addCar = [](IPhysCar *car) {
    if (game_phys_world)
      game_phys_world->addCar(car);
    // The probe is made at the car's position, the matrix's fourth column, and is set even when no
    // physics world took the car.
    car->setLightProbe(create_car_light_probe(car->getTm().col[3]));
  };
  s.removeCar = [](IPhysCar *car) {
    if (game_phys_world)
      game_phys_world->removeObject(car);
  };
}
