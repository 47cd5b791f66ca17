/*
 * Turns the player's shortcuts into steering, gas and brake values for the local car. Activating
 * the mode registers the keys on first use and builds the steering filter and key combinations,
 * which deactivating frees. In between, each step polls the held keys, while single presses such
 * as gear changes arrive through onShortcut. Access to the surrounding game goes largely through
 * car_control_hooks, whose pointers are tested before use because they may be null.
 */
#include "carControl.h"
#include "carSceneCamera.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_grass.h>
#include <gamePause.h>
#include <gameScene.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <scriptShortcuts.h>
#include <workCycle/mvu_workCycle.h>
#include <string.h>

static CarControlHooks default_hooks()
{
  CarControlHooks h{};
  h.shortcutPressed = is_shortcut_pressed;
  return h;
}
CarControlHooks car_control_hooks = default_hooks();

namespace
{
const char *const action_names[CarControl::ACTION_COUNT] = {"car/left", "car/right", "car/gas", "car/brake",
  "car/hand_brake", "car/next_gear", "car/prev_gear", "car/reload_parameters", "car_cm/setup_accel"};

IPhysCar *local_car() { return car_control_hooks.localCar ? car_control_hooks.localCar() : nullptr; }
// An id of -1, the state before registration, counts as not pressed.
bool pressed(int id) { return id >= 0 && car_control_hooks.shortcutPressed && car_control_hooks.shortcutPressed(id); }

// Swaps the name held by a slot, giving back the reference to the old id first. A negative slot
// holds no reference, so slots must start at -1.
void take_id(int &slot, const char *name)
{
  if (slot >= 0)
    event_class_name_map().delRef(slot);
  slot = event_class_name_map().addNameId(name);
}

// A missing function comes back as a null object, which the callers test before calling.
SquirrelObject root_function(const char *name)
{
  SquirrelObject root = SquirrelVM::GetRootTable();
  return root.Exists(name) ? root.GetValue(name) : SquirrelObject();
}

void clamp_to(float &x, float lo, float hi) { x = x < lo ? lo : x > hi ? hi : x; }
} // namespace

CarControl::CarControl()
{
  for (int &id : ids)
    id = -1;
}

CarControl::~CarControl()
{
  delete steering;
  delete keyCombos;
}

CarControl &car_control()
{
  static CarControl control; // never freed before the process ends
  return control;
}

bool CarControl::paused() const { return is_game_paused() || (car_control_hooks.frozen && car_control_hooks.frozen()); }

// Script key i takes the slot after the nine car actions, so key 0 is at ids[9]. Code that reads
// script keys has to add ACTION_COUNT in the same way.
void CarControl::registerKeys()
{
  for (int i = 0; i < ACTION_COUNT; i++)
    take_id(ids[i], action_names[i]);
  int count = SquirrelFunction<int>("guicb_keys_count")();
  // The id table has room for MAX_SCRIPT_KEYS script keys; more would run past it.
  count = count < 0 ? 0 : count > MAX_SCRIPT_KEYS ? MAX_SCRIPT_KEYS : count;
  for (int i = 0; i < count; i++)
  {
    scriptKeyHeld[i] = false;
    const SquirrelObject name = SquirrelFunction<SquirrelObject>("guicb_key_name")(i);
    if (name.GetType() != OT_STRING)
      SqPlus::sq_plus_fatal("sq_get*() failed (type error)");
    take_id(ids[ACTION_COUNT + i], name.ToString());
  }
  // Set only after the ids are filled, because step and onShortcut use it as the bound for reading
  // them.
  scriptKeyCount = count;
  group = register_shortcut_group("vehicle", ids, ACTION_COUNT + count);
  activate_shortcut_group(group);
  grassSlot = grass_displacer_find_free();
  if (grassSlot >= 0)
    grass_displacer_set_active(grassSlot, 1);
  keysRegistered = true;
}

// May run again without a deactivate in between: the old filter and combinations are deleted
// before new ones are made.
void CarControl::activate()
{
  if (!keysRegistered)
    registerKeys();
  activate_shortcut_group(group);
  enableShortcuts("CarControl", true);
  keyUpFn = root_function("guicb_key_up");
  keyDownFn = root_function("guicb_key_down");
  keysShortcutFn = root_function("guicb_keys_shortcut");
  delete keyCombos;
  keyCombos = new KeyCombos;
  keyCombos->load(DataBlock("config/KeyCombos.blk"));
  // A key already down at this moment is reported to the script as a fresh press on the next step.
  for (bool &held : scriptKeyHeld)
    held = false;
  DataBlock common("config/car_common.blk");
  const DataBlock *steer_blk = common.getBlockByNameEx("Steer");
  const char *name = car_control_hooks.localCarSteerName ? car_control_hooks.localCarSteerName() : nullptr;
  // The "default" block serves when the hook is null, gives no name, or names a block that does
  // not exist.
  const DataBlock *car_blk = name ? steer_blk->getBlockByName(name) : nullptr;
  delete steering;
  steering = new KeyboardSteeringFilter(car_blk ? *car_blk : *steer_blk->getBlockByNameEx("default"));
  read_kb_steering_sens();
}

void CarControl::deactivate()
{
  enableShortcuts("CarControl", false);
  keyUpFn = keyDownFn = keysShortcutFn = SquirrelObject();
  delete keyCombos;
  keyCombos = nullptr;
  delete steering;
  steering = nullptr;
}

void CarControl::callKeyFn(const SquirrelObject &fn, int index)
{
  if (!fn.IsNull())
    SquirrelFunction<void>(SquirrelVM::GetRootTable(), fn)(index);
}

// Mouse movement is ignored. The act step is scaled by a millionth, so a step of 10000 at game
// speed 1 gives a dt of 0.01.
void CarControl::update(float, float) { step(work_cycle_act_step * 0.000001f * work_cycle_game_speed); }

// Key combinations and script keys run before the pause test, so scripts still hear key changes in
// a pause, while steering, gas and brake keep their last values.
void CarControl::step(float dt)
{
  if (keyCombos)
    keyCombos->update(dt);
  for (int i = 0; i < scriptKeyCount; i++)
  {
    const bool now = pressed(ids[ACTION_COUNT + i]);
    // The script is told of changes only, once per press and once per release, not on each step.
    if (now == scriptKeyHeld[i])
      continue;
    scriptKeyHeld[i] = now;
    callKeyFn(now ? keyDownFn : keyUpFn, i);
  }
  if (paused())
    return;
  bool gas_on = pressed(ids[GAS]), brake_on = pressed(ids[BRAKE]);
  // Gas and brake held together cancel out, and both values then drop to 0 below.
  if (gas_on && brake_on)
    gas_on = brake_on = false;
  if (IPhysCar *car = local_car(); car && steering)
  {
    const float max_steer = car->getMaxSteerAngle();
    steer = steering->update(car->getSteerAngle(), car->getSpeed(), pressed(ids[LEFT]), pressed(ids[RIGHT]), dt);
    // The filter's result is held within the car's own limit on either side.
    clamp_to(steer, -max_steer, max_steer);
  }
  // Gas climbs by 2 per unit of dt and brake by 5, so a held key reaches full in 0.5 and 0.2.
  // Letting go drops the value to 0 at once.
  gas = gas_on ? (gas + 2.0f * dt < 1.0f ? gas + 2.0f * dt : 1.0f) : 0.0f;
  brake = brake_on ? (brake + 5.0f * dt < 1.0f ? brake + 5.0f * dt : 1.0f) : 0.0f;
  handBrake = pressed(ids[HAND_BRAKE]);
}

// Answers whether the press belongs to this mode. With the console visible nothing is taken, so
// typing there cannot shift gears.
bool CarControl::onShortcut(int id)
{
  if (car_control_hooks.consoleVisible && car_control_hooks.consoleVisible())
    return false;
  bool ours = false;
  // Starts at NEXT_GEAR because the earlier actions are polled as held keys in step; their presses
  // are not claimed here.
  for (int i = NEXT_GEAR; i < ACTION_COUNT && !ours; i++)
    ours = ids[i] >= 0 && same_event_id(id, ids[i]);
  IPhysCar *car = local_car();
  ICarMachinery *drive = car ? car->getMachinery() : nullptr;
  if (ids[NEXT_GEAR] >= 0 && same_event_id(id, ids[NEXT_GEAR]))
  {
    if (drive)
      drive->requestGear(drive->getGearStep() + 1);
  }
  else if (ids[PREV_GEAR] >= 0 && same_event_id(id, ids[PREV_GEAR]))
  {
    if (drive)
      drive->requestGear(drive->getGearStep() - 1);
  }
  else if (ids[RELOAD_PARAMETERS] >= 0 && same_event_id(id, ids[RELOAD_PARAMETERS]))
  {
    if (car)
    {
      car->reloadParams();
      if (car_control_hooks.screenMessage)
        car_control_hooks.screenMessage("Car params reloaded", E3DCOLOR(255, 255, 255, 255));
    }
  }
  else if (ids[SETUP_ACCEL] >= 0 && same_event_id(id, ids[SETUP_ACCEL]))
  {
    if (car_control_hooks.openShortcutDialog)
      car_control_hooks.openShortcutDialog("scripts/gui/shortcutdlg.gui");
  }
  // The loop does not stop at a match, so several script keys sharing an id each get their call,
  // with the pause state passed along for the script to judge.
  for (int i = 0; i < scriptKeyCount; i++)
    if (ids[ACTION_COUNT + i] >= 0 && same_event_id(id, ids[ACTION_COUNT + i]))
    {
      ours = true;
      if (!keysShortcutFn.IsNull())
        SquirrelFunction<void>(SquirrelVM::GetRootTable(), keysShortcutFn)(i, paused());
    }
  // Shortcuts of other groups (the console's, the GUI's) go on to the GUI.
  return ours;
}

void CarControl::update(IPhysCar *car, float)
{
  // The grass is moved only while this object is the selected control mode.
  if (!car || paused() || get_control_mode() != this)
    return;
  const float speed = car->getSpeed().length();
  // Moves one hundredth of the way to the target on each call. The target reaches its cap of 1 at
  // a speed of 4, so from 0 a fast car gives 0.01, then 0.0199.
  speedFactor = 0.99f * speedFactor + 0.01f * (0.25f * speed < 1.0f ? 0.25f * speed : 1.0f);
  const Point3 pos = car->getPos();
  const float p[3] = {pos.x, pos.y, pos.z};
  if (grassSlot >= 0)
    grass_displacer_set(grassSlot, p, 1.0471976f, 2.0f, 16.0f, 0.99f * speedFactor + 0.1f, 0.5f * speedFactor);
}

void CarControl::disable(bool on)
{
  // A repeated call with the same value leaves the clutch alone.
  if (on == disabled)
    return;
  IPhysCar *car = local_car();
  if (ICarMachinery *drive = car ? car->getMachinery() : nullptr)
    drive->setClutch(on ? 0.0f : -1.0f);
  // Recorded even when there is no car or machinery, so the getters follow it regardless.
  disabled = on;
}

bool CarControl::cameraTm(TMatrix &tm)
{
  // Filled through a local matrix so that tm stays untouched when there is no camera.
  TMatrix cam;
  if (!current_car_camera_tm(cam))
    return false;
  tm = cam;
  return true;
}

void CarControl::filterCamera(TMatrix &tm, float &fov)
{
  if (car_control_hooks.applyCameraFilters)
    car_control_hooks.applyCameraFilters(tm, fov);
}

namespace
{
ICarController *get_local_car_controller() { return &car_control(); }
void set_car_control_mode() { set_control_mode(&car_control()); }
} // namespace

void register_car_control_functions()
{
  SquirrelObject game = get_or_create_script_table("game");
  SqPlus::Register(game, &get_local_car_controller, "getLocalCarController");
  SqPlus::Register(game, &set_car_control_mode, "setCarControlMode");
}
