// The game's start-up modules, brought up in list order by the third initialisation pass and torn down
// in reverse: "racers" (the script machine, the native script API, "scripts/common/main.nut"),
// "kestrovan_mod_once" (physical materials, the sound's world), "kestrovan_mod" (world renderer,
// visibility and the level), "create_cars" (the game mode, or the free-fly camera) and
// "latest_restart" (makes the game scene current); also the script's level load, which takes the
// same steps around the loading screen. The systems that are not in the program yet join
// through GameModuleHooks: a null hook's step is skipped, so the game starts, runs and quits at every
// stage of its building.
#pragma once
#include <levelLoad.h>
#include <math/mvu_math3d.h>
#include <vector>

class DataBlock;

void register_racers_module();
// "create_cars" starts this mode instead of the one settings.blk names; null: the settings' one.
void set_race_mode_override(const char *mode);
// "kestrovan_mod_once", "kestrovan_mod", "create_cars", the garage GUI's module (a hook), "latest_restart".
void register_game_modules();

// A step that several installers join: each adds its part and the step runs them in the order added, so
// that no installer can drop another's.
struct GameHookList
{
  void add(void (*hook)()) { hooks.push_back(hook); }
  std::vector<void (*)()> hooks;
};

struct GameModuleHooks
{
  // One step of the loading screen; also called between the modules' steps.
  void (*loadingProgress)();

  // "racers" init, in this order between the module's own steps.
  void (*createFxPool)();       // the level effects pool (made global)
  bool (*fxPoolExists)();       // "kestrovan_mod" makes the pool again when this says none exists
  void (*createFogSphere)();    // "fog_sphera_env" into the game scene, when none exists yet
  void (*registerScriptApi)();  // the game's native classes and functions, after the engine's math, debug and DataBlock ones
  // After "scripts/common/main.nut", one loading step each: the human car controller's key actions, then
  // the script keyboard shortcuts.
  GameHookList afterMainScript;
  // The GUI's screen-shot requests, read and cleared by the after-draw service (huge: the tiled shot).
  bool (*takeScreenShotRequest)(bool huge);
  // "racers" term, before the level effects are cleared: the script keyboard shortcuts.
  GameHookList releaseScripts;

  // "kestrovan_mod" init: the world renderer (made the work cycle's scene renderer), then the level.
  void (*createWorldRenderer)();
  void (*beginLoadingScreen)(const char *level_path, int default_steps);
  void (*loadLevel)(const char *level_name); // null: the game's own load_level
  // Car shadows, spark trails and explosions, after the level; also the car shadows again after a
  // level the script loads.
  void (*initCarShadows)();
  void (*initSparkTrails)();
  void (*initExplosions)();
  // The environment clouds from GameParams' block "clouds": texture, 1 / tile size, seconds per tile.
  void (*initClouds)(const char *texture, const Point2 &inv_size, const Point2 &period);
  // Tyre tracks from "config/tires.blk".
  void (*initTireTracks)();
  // On-screen messages, GUI sounds, the leaves wind (GameParams passed), last.
  void (*initLevelServices)(const DataBlock &game_params);
  // "kestrovan_mod" term: the environment clouds first, then everything the level made, before the
  // world renderer goes.
  void (*releaseClouds)();
  void (*termLevel)();
  void (*deleteWorldRenderer)();
  // After the world renderer and the scene visibility, before the visibility clip meshes.
  void (*releaseTireTracks)();

  // "create_cars" init: the game mode of that name made current with its cached players cleared and
  // started (or, for "none", the HUD script and the free-fly camera); then, with a streaming scene or a
  // land, the position of its local car (false: the origin) around which they load at once; then the
  // full cube-map update and the end of the loading screen.
  void (*startGameMode)(const char *mode);
  bool (*localCarPosition)(Point3 &pos);
  void (*endLoadingScreen)();
  // "create_cars" term: traffic, pedestrians and the road map.
  void (*termCars)();

  // Registered between "create_cars" and "latest_restart".
  void (*registerShopGuiModule)();

  // "latest_restart": input waiting in the GUI's buffer is dropped once the game scene is current.
  void (*dropWaitingInput)();
  // The full cube-map update as if that many seconds had passed ("create_cars", "latest_restart" and
  // the end of the script's level load).
  void (*forceCubeMapUpdate)(float seconds);
  // "latest_restart" term: "on_shutdown", the game mode's end, traffic, pedestrians, scripted effects.
  void (*shutdownGame)();
};
extern GameModuleHooks game_module_hooks;

// The level is named by general/scene of settings.blk (get_level_name, levelLoad.h).

// The clouds' arithmetic: each speed component that is not 0 becomes size / speed; the size's reciprocal.
void clouds_period_and_inv_size(const Point2 &speed, const Point2 &size, Point2 &period, Point2 &inv_size);

// The game's script API into the hooks: its registrars, the game mode's start and the game's end.
void install_game_script_hooks();
