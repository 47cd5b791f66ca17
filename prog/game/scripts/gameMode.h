// The game mode: the native object behind the script class that extends GameMode. Exactly one mode is
// current; the game scene updates it every act step and the game asks it for its players, its local car
// and its camera. The script methods are looked up once, when the instance is constructed; a missing
// one is skipped (see each wrapper). The switch to another mode is queued by the script's setMode and
// runs at the start of the next work-cycle pass.
#pragma once
#include "sqAutoWrapper.h"
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <raceBorders.h>

class BaseCarPlayer;
class ICarCamera;
class IPhysCar;
class MinimapVisual;
class ShLightProvider;

class GameMode final : public SqAutoWrapper
{
public:
  ~GameMode() override;

  void update(float dt);
  void onBegin();
  // onEnd of the script, then the car attachment effects' queues are emptied.
  void onEnd();
  // The cached players, rebuilt from the script while the cache is empty (entries may be null).
  Tab<BaseCarPlayer *> &getPlayers();
  // The player the script gives for a traffic car's player; held keeps its instance, which may be a
  // fresh one the script keeps nowhere, so the player lives while held does (null: none, held null).
  BaseCarPlayer *createTrafficPlayer(BaseCarPlayer *player, bool flag, float value, SquirrelObject &held);
  void renderMinimap(MinimapVisual *minimap);
  void makeMinimapRoute();
  ICarCamera *getCamera();
  BaseCarPlayer *getCamViewPlayer();
  // The lamps of the players' cars within 20 m added to the lighting at a point (27 floats); the car
  // whose light provider is excluded (null: none) does not light itself.
  void addPlayerCarLightsAt(const Point3 &pos, float sh[27], const ShLightProvider *excluded);
  // Whether the script class has the method getLocalCar.
  bool hasLocalCarMethod() const { return !getLocalCarFn.IsNull(); }
  // The script's getLocalCar called directly, past the cache.
  IPhysCar *callGetLocalCar();

  // The current mode's local car, cached (null: no mode, no method or no car).
  static IPhysCar *getLocalCar();
  // The player list and the local player and car caches emptied; the hooks localPlayerChanged and
  // localCarChanged clear less.
  static void resetPlayerCaches();
  static void localPlayerChanged();
  static void localCarChanged();
  static void setLocalCarCache(IPhysCar *car);

  // The script constructor of GameMode.
  static SQInteger construct(HSQUIRRELVM v);

  // The mode's own track borders, drawn while it is current; the scripts reach them without owning them.
  RaceBorders &raceBorders() { return borders; }

private:
  explicit GameMode(HSQUIRRELVM v);

  RaceBorders borders;

  // In the order they are looked up.
  SquirrelObject updateFn, onBeginFn, onEndFn, getLocalPlayerFn, createTrafficPlayerFn, playersCountFn, getPlayerFn,
    getLocalCarFn, renderMinimapFn, makeMinimapRouteFn, getCameraFn, getCamViewPlayerFn;

  template <class R, class... A>
  R call(const SquirrelObject &fn, const A &...args);
};

// The mode the game runs; null when none.
extern GameMode *current_game_mode;

// The current mode's getLocalCar asked now, past the cache, and remembered there as the game's local
// car (null: no mode, no method or no car).
IPhysCar *get_local_car();

// Calls the root function create_game_mode(name); null for a null result, fatal for anything that is
// not an instance of a class derived from GameMode. Does not make the mode current.
GameMode *create_game_mode_object(const char *mode_name);

// The switch setMode queues (mode may be null), performed at the next pass: the old mode ends and is
// deleted, the new one becomes current and begins (after the level load when the level differs).
// A mode that is already current stays as it is; a mode deleted before the switch runs is skipped.
void queue_game_mode_switch(GameMode *mode, const char *level_name);
// A switch on the loaded level: the mode begins and its local car fills the cache.
void begin_game_mode_after_load(GameMode *mode);
// The script's load of a level (the hooks' two halves) with the mode begun between them (mode may be null).
void load_level_for_mode(const char *level_name, GameMode *mode);

// "create_cars": the mode of that name made current, its caches cleared and started; "none" makes no
// mode, starts the HUD script "scripts/gui/hud/test.gui" and flies the free camera.
void start_game_mode(const char *mode_name);
// The local car's position for loading what lies around it: the mode's getLocalCar called directly
// (twice when it gives a car, both results cached); false without a mode, method or car.
bool local_car_position(GameMode *mode, Point3 &pos);
// The same for the current mode.
bool game_mode_local_car_position(Point3 &pos);
// "latest_restart" term: on_shutdown (fatal when missing), the mode's end and deletion, garbage collection.
void shutdown_game_scripts();

// The classes GameMode (and its methods) and RaceBorders, and the functions getMode and setMode of the
// table "game".
void register_game_mode_classes();

// The mode's part of the game scene (act: the current mode's update; renderTrans: its race borders).
class GameScenePart;
GameScenePart &game_mode_scene_part();
