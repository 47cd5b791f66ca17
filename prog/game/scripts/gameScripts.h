// The game's Squirrel API: the registrars the start-up module "racers" calls (the tables "console",
// "scene" and "game", the classes BBox3, DebugRender, GameMode, TableScanner, Effect), the game mode's
// start and end, and the seams through which the systems that are not in the program yet join
// (GameScriptHooks: a null hook gives the "nothing there" result: no level, no car, no hit).
#pragma once
#include <math/mvu_math3d.h>
#include <sqplus/mvu_sqplus.h>

class BaseCarPlayer;
class GameMode;
class IPhysCar;
class PhysWorld;
class ShLightProvider;

struct GameScriptHooks
{
  // The script's level load, in two halves around the start of the mode it is given: loadLevel
  // mutes the sound, hides the scene, unloads the current level and loads the named one behind the
  // loading screen; finishLevelLoad (mode may be null) makes the scene current, loads what lies
  // around the mode's local car, ends the loading screen and shows the scene and the sound again.
  void (*loadLevel)(const char *level_name);
  void (*finishLevelLoad)(GameMode *mode);
  const char *(*levelName)();
  // A ray against the static level: true on a hit within dist (dist then the hit's distance).
  bool (*traceRay)(const Point3 &from, const Point3 &dir, float &dist, Point3 &normal);
  // The game GUI's script is closed at a mode switch.
  void (*closeGuiScript)();
  // The game's physical world: the engine world cars are made in (null: no world), and a car's
  // joining and leaving (removal deletes the car at the world's next act).
  PhysWorld *(*physWorld)();
  void (*addCar)(IPhysCar *car);
  void (*removeCar)(IPhysCar *car);
  // Cars and players: a car's player lets go of it; a player's queued damage goes to its script.
  void (*releaseCarPlayer)(IPhysCar *car);
  void (*flushPlayerDamage)(BaseCarPlayer *player);
  // A player's car's lamps at a point added to a lighting (27 floats), unless excluded is the car's own
  // light provider.
  void (*addPlayerCarLights)(BaseCarPlayer *player, const Point3 &pos, float sh[27], const ShLightProvider *excluded);
  void (*resetBatchedAttachmentEffects)();
  // optimizeResources: a car's paintable models compress (or restore) their paint textures; a player
  // joins the registry through which the AI sees the cars.
  void (*compressCarPaint)(IPhysCar *car, bool toDxt);
  void (*addToCarPlayerSpace)(BaseCarPlayer *player);
  // The minimap visuals forget a mode that goes.
  void (*forgetGameMode)(GameMode *mode);
  // The traffic and the pedestrians of the level (null: none in the program).
  void (*createTraffic)(int policeCount);
  void (*setTrafficDensity)(float pedestrians, float traffic);
  void (*setTrafficLights)(bool on);
  void (*lockTrafficCar)(IPhysCar *car, bool lock);
  void (*removeTrafficAround)(IPhysCar *target, float radius);
};
extern GameScriptHooks game_script_hooks;

// In the "racers" module's order; register_game_script_api calls the ones of this module in that order.
void register_console_and_bbox();
void register_debug_render_class();
// "scene", "game", TableScanner, Effect, SoundEvent and call_gui_lua.
void register_game_globals();
void register_game_script_api();

// The car the script's createCar makes (class "PhysCar" or the fatal error), in the physical world with
// its body deformer; null without a world.
IPhysCar *create_script_car(const char *resource, const TMatrix &tm);
// The car's player lets go, the car turns ghost and leaves the world; scripts holding it are cut off.
void destroy_script_car(IPhysCar *car);

// A script colour as E3DCOLOR, each channel from the bits of v + 1 (0 at or below 0, 255 at or above 1).
E3DCOLOR script_color_to_e3d(const Color4 &c);
