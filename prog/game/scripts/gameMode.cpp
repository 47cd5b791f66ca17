/*
 * Runs the game mode written in script: a native object forwards its calls to script functions,
 * and one such mode at a time is current. A switch asked for by script is queued; when it runs, it
 * ends and deletes the old mode, makes the new one current and begins it, after a level load if
 * another level is named. The players and the local car are cached file-wide rather than per mode,
 * so a change of mode must reset them. The scene part drives the current mode's update and draws
 * its borders.
 */
#include "gameMode.h"
#include "gameScripts.h"
#include "guiScriptApi.h"

#include <bindSquirrel/mvu_sqBind.h>
#include <gameScene.h>
#include <guiBase/mvu_controlMode.h>
#include <util/mvu_string.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <workCycle/mvu_workCycle.h>
#include <string.h>

GameMode *current_game_mode = nullptr;

namespace
{
Tab<BaseCarPlayer *> player_list;
BaseCarPlayer *local_player = nullptr;
IPhysCar *local_car = nullptr;

template <class F, class... A>
void call_hook(F *hook, A &&...args)
{
  if (hook)
    hook(args...);
}

const char *loaded_level_name() { return game_script_hooks.levelName ? game_script_hooks.levelName() : ""; }

// The mode's native object from its instance; null once the mode has been deleted (the instance is cut off).
GameMode *mode_of(const SquirrelObject &instance)
{
  return instance.IsNull() ? nullptr : static_cast<GameMode *>(instance.GetInstanceUP(SqPlus::ClassType<GameMode>::tag()));
}

class SetGameModeAction final : public DelayedAction
{
public:
  // The script instance is held instead of the bare pointer, because the mode may be deleted
  // before the action runs. A null instance is a request for no mode.
  SetGameModeAction(GameMode *mode, const char *level) : instance(mode ? mode->getInstance() : SquirrelObject())
  {
    // The name can point into a script string, so the action keeps its own text. A null level
    // becomes the empty name.
    levelName.printf(0, "%s", level ? level : "");
  }
  void perform() override
  {
    GameMode *mode = mode_of(instance);
    if (!instance.IsNull() && !mode)
      return; // the mode went (switched away) before this switch came to run
    call_hook(game_script_hooks.closeGuiScript);
    const char *level = levelName.str();
    // An empty name means the level already loaded. With "city" loaded, "" and "city" need no
    // load, while "City" does, as the comparison is case-sensitive.
    const bool same_level = !*level || !strcmp(level, loaded_level_name());
    if (mode && mode == current_game_mode)
    {
      // Already current: ending it would delete the mode that is then made current.
      if (!same_level)
        load(mode, level);
      return;
    }
    // The old mode is still current during its onEnd, so script calls to getMode find it. The
    // pointer is cleared before the delete, which keeps the destructor from taking its own branch
    // for a current mode.
    if (GameMode *old = current_game_mode)
    {
      old->onEnd();
      current_game_mode = nullptr;
      delete old;
    }
    current_game_mode = mode;
    // The caches still hold the old mode's players and car, so they are dropped before the new
    // mode begins.
    GameMode::resetPlayerCaches();
    if (same_level)
      begin_game_mode_after_load(mode);
    else
      load(mode, level);
  }

private:
  SquirrelObject instance; // the mode's instance: it tells whether the mode still exists
  DynString levelName;

  static void load(GameMode *mode, const char *level) { load_level_for_mode(level, mode); }
};

struct GameModePart final : GameScenePart
{
  void act(float gdt) override
  {
    if (current_game_mode)
      current_game_mode->update(gdt);
  }
  void renderTrans() override
  {
    if (current_game_mode)
      current_game_mode->raceBorders().render();
  }
};

SquirrelObject get_mode()
{
  return current_game_mode ? current_game_mode->getInstance() : SquirrelObject();
}

// setMode(mode or null, level): a mode that has gone since the script got it is refused as a script error.
SQInteger set_mode(HSQUIRRELVM v)
{
  const SQChar *level = nullptr;
  // Stack index 1 is the script's "this", so the mode is at 2 and the level at 3. Extra arguments
  // are ignored.
  const bool is_mode = SqPlus::instance_has_tag(v, 2, SqPlus::ClassType<GameMode>::tag());
  if (sq_gettop(v) < 3 || (sq_gettype(v, 2) != OT_NULL && !is_mode) || SQ_FAILED(sq_getstring(v, 3, &level)))
    return sq_throwerror(v, "Incorrect function argument");
  GameMode *mode = is_mode ? static_cast<GameMode *>(SqPlus::instance_up(v, 2, SqPlus::ClassType<GameMode>::tag())) : nullptr;
  if (is_mode && !mode)
    return sq_throwerror(v, "Invalid Instance Type");
  queue_game_mode_switch(mode, level);
  return 0;
}
// raceBorders(): the mode's own borders, cut off from the script when the mode goes.
SQInteger race_borders(HSQUIRRELVM v, GameMode &mode)
{
  if (!SqPlus::PushTracked(v, &mode.raceBorders()))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  return 1;
}
} // namespace

// The script functions are looked up once per mode. One the script lacks is null, and that has to
// be tested before a call.
GameMode::GameMode(HSQUIRRELVM v) :
  SqAutoWrapper(v, HOLD_INSTANCE), updateFn(getMember("update")), onBeginFn(getMember("onBegin")), onEndFn(getMember("onEnd")),
  getLocalPlayerFn(getMember("getLocalPlayer")), createTrafficPlayerFn(getMember("createTrafficPlayer")),
  playersCountFn(getMember("playersCount")), getPlayerFn(getMember("getPlayer")), getLocalCarFn(getMember("getLocalCar")),
  renderMinimapFn(getMember("renderMinimap")), makeMinimapRouteFn(getMember("makeMinimapRoute")),
  getCameraFn(getMember("getCamera")), getCamViewPlayerFn(getMember("getCamViewPlayer"))
{
}

GameMode::~GameMode()
{
  call_hook(game_script_hooks.forgetGameMode, this);
  SqPlus::forget_native_refs(&borders);
  if (current_game_mode == this) // the machine closed under a current mode
  {
    current_game_mode = nullptr;
    resetPlayerCaches();
  }
}

SQInteger GameMode::construct(HSQUIRRELVM v)
{
  GameMode *mode = new GameMode(v);
  bind(v, mode);
  mode->callPostConstruct();
  return 0;
}

template <class R, class... A>
R GameMode::call(const SquirrelObject &fn, const A &...args)
{
  return SquirrelFunction<R>(getInstance(), fn)(args...);
}

void GameMode::update(float dt)
{
  // A setMode from the script's update is only queued, so this mode is still alive for the loop
  // below.
  if (!updateFn.IsNull())
    call<void>(updateFn, dt);
  Tab<BaseCarPlayer *> &players = getPlayers();
  for (int i = 0; i < players.size(); i++)
    if (players[i])
      call_hook(game_script_hooks.flushPlayerDamage, players[i]);
}

void GameMode::onBegin()
{
  if (!onBeginFn.IsNull())
    call<void>(onBeginFn);
}

void GameMode::onEnd()
{
  if (!onEndFn.IsNull())
    call<void>(onEndFn);
  // Runs whether or not the script has an onEnd, and after it.
  call_hook(game_script_hooks.resetBatchedAttachmentEffects);
}

Tab<BaseCarPlayer *> &GameMode::getPlayers()
{
  // The list is filled once and kept until resetPlayerCaches, so a later change in the script's
  // count goes unseen. An empty list is not remembered as an answer: a mode with no players is
  // asked again on every call.
  if (player_list.size() || playersCountFn.IsNull())
    return player_list;
  int n = call<int>(playersCountFn);
  for (int i = 0; i < n; i++) // a negative count is no players
    player_list.append(call<BaseCarPlayer *>(getPlayerFn, i));
  return player_list;
}

void GameMode::addPlayerCarLightsAt(const Point3 &pos, float sh[27], const ShLightProvider *excluded)
{
  Tab<BaseCarPlayer *> &players = getPlayers();
  for (int i = 0; i < players.size(); i++)
    if (players[i] && game_script_hooks.addPlayerCarLights)
      game_script_hooks.addPlayerCarLights(players[i], pos, sh, excluded);
}

BaseCarPlayer *GameMode::createTrafficPlayer(BaseCarPlayer *player, bool flag, float value, SquirrelObject &held)
{
  // Emptied first, so that no object from an earlier call stays in it when the script function is
  // missing.
  held = SquirrelObject();
  if (createTrafficPlayerFn.IsNull())
    return nullptr;
  return SquirrelFunction<BaseCarPlayer *>(getInstance(), createTrafficPlayerFn).callHolding(held, player, flag, value);
}

void GameMode::renderMinimap(MinimapVisual *minimap)
{
  if (!renderMinimapFn.IsNull())
    call<void>(renderMinimapFn, script_minimap(minimap));
}

void GameMode::makeMinimapRoute()
{
  if (!makeMinimapRouteFn.IsNull())
    call<void>(makeMinimapRouteFn);
}

ICarCamera *GameMode::getCamera() { return getCameraFn.IsNull() ? nullptr : call<ICarCamera *>(getCameraFn); }

BaseCarPlayer *GameMode::getCamViewPlayer()
{
  return getCamViewPlayerFn.IsNull() ? nullptr : call<BaseCarPlayer *>(getCamViewPlayerFn);
}

// There is no null test here: callers check hasLocalCarMethod first.
IPhysCar *GameMode::callGetLocalCar() { return call<IPhysCar *>(getLocalCarFn); }

IPhysCar *GameMode::getLocalCar()
{
  GameMode *mode = current_game_mode;
  if (!mode)
    return nullptr;
  // Only a car that exists is remembered. While the script gives null, every call asks it again.
  if (!local_car && mode->hasLocalCarMethod())
    local_car = mode->callGetLocalCar();
  return local_car;
}

// The resets cascade: new players drop the local player, and a new local player drops the local
// car.
void GameMode::resetPlayerCaches()
{
  player_list.clear();
  localPlayerChanged();
}

void GameMode::localPlayerChanged()
{
  local_player = nullptr;
  localCarChanged();
}

void GameMode::localCarChanged() { local_car = nullptr; }
void GameMode::setLocalCarCache(IPhysCar *car) { local_car = car; }

GameMode *create_game_mode_object(const char *mode_name)
{
  return SquirrelFunction<GameMode *>("create_game_mode")(mode_name);
}

// Unlike GameMode::getLocalCar, this asks the script every time and overwrites the cache, even
// with null.
IPhysCar *get_local_car()
{
  GameMode *mode = current_game_mode;
  IPhysCar *car = mode && mode->hasLocalCarMethod() ? mode->callGetLocalCar() : nullptr;
  GameMode::setLocalCarCache(car);
  return car;
}

void queue_game_mode_switch(GameMode *mode, const char *level_name)
{
  add_delayed_action(new SetGameModeAction(mode, level_name));
}

void begin_game_mode_after_load(GameMode *mode)
{
  if (!mode)
    return;
  mode->onBegin();
  // onBegin runs script code, so the mode is compared with the current one only afterwards. The
  // result is dropped because the call is there to fill the cache.
  if (mode == current_game_mode)
    GameMode::getLocalCar();
}

void load_level_for_mode(const char *level_name, GameMode *mode)
{
  // The level loads before onBegin, so the script begins in the new level. With a null mode the
  // level is still loaded.
  call_hook(game_script_hooks.loadLevel, level_name);
  if (mode)
    mode->onBegin();
  if (game_script_hooks.finishLevelLoad)
    game_script_hooks.finishLevelLoad(mode);
  else if (mode == current_game_mode)
    GameMode::getLocalCar();
}

void start_game_mode(const char *mode_name)
{
  if (!strcmp(mode_name, "none"))
  {
    if (gui_script_hooks.startGuiScript)
      gui_script_hooks.startGuiScript("scripts/gui/hud/test.gui");
    // "none" runs without a mode: flying control takes its place.
    set_control_mode(create_fly_mode());
    GameMode::resetPlayerCaches();
    return;
  }
  current_game_mode = create_game_mode_object(mode_name);
  // Reset before onBegin, so the script's first questions about players are answered by the new
  // mode.
  GameMode::resetPlayerCaches();
  if (current_game_mode)
    current_game_mode->onBegin();
}

bool game_mode_local_car_position(Point3 &pos) { return local_car_position(current_game_mode, pos); }

bool local_car_position(GameMode *mode, Point3 &pos)
{
  // On every false return pos keeps its old value.
  if (!mode || !mode->hasLocalCarMethod())
    return false;
  IPhysCar *car = mode->callGetLocalCar();
  if (car)
  {
    GameMode::setLocalCarCache(car);
    // The script is asked a second time once it has given a car. This second answer is the one
    // cached and used, and it may be null, hence the test below.
    car = mode->callGetLocalCar();
    GameMode::setLocalCarCache(car);
  }
  if (!car)
    return false;
  pos = car->getPos();
  return true;
}

void shutdown_game_scripts()
{
  // The script's shutdown function runs while the mode is still current; only then is the mode
  // ended and deleted.
  SquirrelFunction<void>("on_shutdown")();
  if (GameMode *mode = current_game_mode)
  {
    mode->onEnd();
    current_game_mode = nullptr;
    delete mode;
  }
  GameMode::resetPlayerCaches();
  game_scene().setPart(PART_GAME_MODE, nullptr);
  game_scene().setPart(PART_CAMERA_FILTERS, nullptr);
  // Collected last, when the mode and the cached pointers are gone, to free objects that reference
  // counting leaves in cycles.
  sq_collectgarbage(SquirrelVM::GetVMPtr());
}

void register_game_mode_classes()
{
  SqPlus::SQClassDef<GameMode>("GameMode")
    .staticFuncVarArgs(&GameMode::construct, "constructor")
    .funcVarArgs(&race_borders, "raceBorders");
  SqPlus::SQClassDef<RaceBorders>("RaceBorders")
    .func(&RaceBorders::setShader, "setShader")
    .func(&RaceBorders::initBorderSize, "initBorderSize")
    .func(&RaceBorders::setTexture, "setTexture")
    .func(&RaceBorders::addBorder, "addBorder")
    .func(&RaceBorders::clear, "clear");
  // The "game" table is shared with other bindings, so an existing one is extended, not replaced.
  SquirrelObject game = get_or_create_script_table("game");
  SqPlus::Register(game, &get_mode, "getMode");
  SqPlus::RegisterVarArgs(game, &set_mode, "setMode");
}

GameScenePart &game_mode_scene_part()
{
  static GameModePart part;
  return part;
}
