// The human car controller: gas and brake ramps, pause and slow motion, disable, the shortcut
// actions and the scripts' keys, the camera, and a controller without a car.
#include "carTestVm.h"
#include "shortcutFake.h"
#include <carCamera.h>
#include <carSceneCamera.h>
#include <gamePause.h>
#include <gameScene.h>
#include <guiBase/mvu_shortcuts.h>
#include <workCycle/mvu_workCycle.h>
#include <scriptShortcuts.h>
#include <math.h>
#include <string.h>

namespace
{
// The localCar hook is a plain function without context, so the car reaches it through this
// pointer. SetUp aims it at the fixture's car; null means a game without a local car.
FakeCar *the_car = nullptr;
IPhysCar *local_car() { return the_car; }
bool console_shown = false;
bool console_visible() { return console_shown; }
int messages = 0;
void screen_message(const char *, E3DCOLOR) { messages++; }

// Two script keys: 0 shares car/next_gear with a built-in action, 1 has my/horn to itself. The
// down, up and shortcut callbacks append a letter and the key's index to keyLog, so key 1 pressed,
// released and then fired as a shortcut in pause reads "d1u1s1p".
const char *script_keys = R"(
keyLog <- ""
keyCount <- 2
function guicb_keys_count() { return ::keyCount }
function guicb_key_name(i) { return i == 0 ? "car/next_gear" : "my/horn" }
function guicb_key_down(i) { ::keyLog += "d" + i }
function guicb_key_up(i) { ::keyLog += "u" + i }
function guicb_keys_shortcut(i, paused) { ::keyLog += "s" + i + (paused ? "p" : "") }
)";
} // namespace

class CarControlTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    HeldShortcuts::install();
    car_control_hooks.localCar = local_car;
    car_control_hooks.consoleVisible = console_visible;
    car_control_hooks.screenMessage = screen_message;
    console_shown = false;
    messages = 0;
    car.maxSteer = 0.5f;
    the_car = &car;
    work_cycle_game_speed = 1;
    // The script functions must exist before registerKeys, which asks them for the number and the
    // names of the keys.
    run(script_keys);
    control = new CarControl;
    control->registerKeys();
    set_control_mode(control);
  }
  void TearDown() override
  {
    // The mode is cleared before the delete, so that it does not keep a pointer to a freed
    // controller.
    set_control_mode(nullptr);
    // A test that has unregistered the group itself sets it to null, which keeps it from being
    // unregistered twice.
    if (control->group)
      unregister_shortcut_group(control->group);
    delete control;
    resume_game();
    the_car = nullptr;
    work_cycle_game_speed = 1;
    car_control_hooks = CarControlHooks{};
    CarScriptTest::TearDown();
  }
  // Both arguments are zero and yet each call moves the ramps on, so the length of a step does not
  // come from them. At game speed 1 the gas gains 0.02 per call.
  void steps(int n)
  {
    for (int i = 0; i < n; i++)
      control->update(0.f, 0.f);
  }
  int id(const char *name) { return event_class_name_map().addNameId(name); }
  static std::string keyLog() { return run("return ::keyLog").ToString(); }

  FakeCar car;
  CarControl *control = nullptr;
};

TEST_F(CarControlTest, GasAndBrakeRampAndDropAtOnce)
{
  HeldShortcuts::set("car/gas", true);
  steps(25);
  EXPECT_NEAR(control->getGasFactor(), 0.5f, 1e-5f);
  steps(50);
  EXPECT_FLOAT_EQ(control->getGasFactor(), 1.f);
  HeldShortcuts::set("car/gas", false);
  steps(1);
  EXPECT_EQ(control->getGasFactor(), 0.f);
  HeldShortcuts::set("car/brake", true);
  // The brake gains 0.05 a step, against 0.02 for the gas: 10 steps give 0.5.
  steps(10);
  EXPECT_NEAR(control->getBrakeFactor(), 0.5f, 1e-5f);
  HeldShortcuts::set("car/gas", true); // both held: neither counts
  steps(1);
  EXPECT_EQ(control->getGasFactor(), 0.f);
  EXPECT_EQ(control->getBrakeFactor(), 0.f);
}

TEST_F(CarControlTest, SlowMotionRampsSlowerInRealTime)
{
  // At half speed a step adds 0.01 in place of 0.02, so 25 steps end at 0.25 where full speed
  // gives 0.5.
  work_cycle_game_speed = 0.5f;
  HeldShortcuts::set("car/gas", true);
  steps(25);
  EXPECT_NEAR(control->getGasFactor(), 0.25f, 1e-5f);
}

bool frozen_now = false;
bool frozen() { return frozen_now; }

TEST_F(CarControlTest, FreezeKeepsTheOutputs)
{
  car_control_hooks.frozen = frozen;
  HeldShortcuts::set("car/gas", true);
  steps(10);
  frozen_now = true;
  // The release comes during the freeze and must not be seen: the 10 steps of 0.02 stay at 0.2.
  // The first step after the freeze reads the key again and drops the gas to 0.
  HeldShortcuts::set("car/gas", false);
  steps(5);
  EXPECT_NEAR(control->getGasFactor(), 0.2f, 1e-5f);
  frozen_now = false;
  steps(1);
  EXPECT_EQ(control->getGasFactor(), 0.f);
}

TEST_F(CarControlTest, PauseKeepsTheOutputsWhileScriptKeysStillReact)
{
  HeldShortcuts::set("car/gas", true);
  HeldShortcuts::set("car/right", true);
  HeldShortcuts::set("car/hand_brake", true);
  steps(10);
  const float gas = control->getGasFactor(), steer = control->getSteeringAngle();
  EXPECT_GT(steer, 0.f);
  pause_game();
  HeldShortcuts::set("car/gas", false);
  HeldShortcuts::set("car/right", false);
  HeldShortcuts::set("car/hand_brake", false);
  HeldShortcuts::set("my/horn", true);
  steps(5);
  EXPECT_EQ(control->getGasFactor(), gas);
  EXPECT_EQ(control->getSteeringAngle(), steer);
  EXPECT_TRUE(control->getHandbrakeState());
  // The key is held for five steps but logged once: the change from up to down calls the script,
  // not the held state.
  EXPECT_EQ(keyLog(), "d1");
  HeldShortcuts::set("my/horn", false);
  steps(1);
  EXPECT_EQ(keyLog(), "d1u1");
}

TEST_F(CarControlTest, SteeringGoesThroughTheFilterAndTheCarsRange)
{
  HeldShortcuts::set("car/right", true);
  steps(1);
  EXPECT_NEAR(control->getSteeringAngle(), 80 * 3.14159265f / 180 * 1.1f * 0.01f, 1e-6f);
  // The next step starts from the angle the car reports, not from the controller's last output:
  // 0.49 and a step of about 0.015 pass 0.5, while two steps from rest would reach only about
  // 0.03.
  car.steerAngle = 0.49f;
  steps(1);
  EXPECT_FLOAT_EQ(control->getSteeringAngle(), 0.5f); // clamped to the car's maximum
}

TEST_F(CarControlTest, DisableZeroesSteeringAndBrakeAndChangesTheClutchOnce)
{
  HeldShortcuts::set("car/right", true);
  HeldShortcuts::set("car/gas", true);
  steps(5);
  control->disable(true);
  control->disable(true);
  EXPECT_EQ(car.clutchCalls, 1);
  EXPECT_EQ(car.clutch, 0.f);
  EXPECT_EQ(control->getSteeringAngle(), 0.f);
  EXPECT_EQ(control->getBrakeFactor(), 0.f);
  EXPECT_TRUE(control->getHandbrakeState());
  // The gas is not held back by disabling: the five steps of 0.02 still show as about 0.1.
  EXPECT_GT(control->getGasFactor(), 0.f);
  control->disable(false);
  EXPECT_EQ(car.clutchCalls, 2);
  EXPECT_EQ(car.clutch, -1.f);
  // No update runs between enabling and this check, so the steering has to be back at once.
  EXPECT_GT(control->getSteeringAngle(), 0.f);
}

TEST_F(CarControlTest, ShortcutActionsAndScriptKeysOnTheSameShortcut)
{
  car.gearStep = 2;
  EXPECT_TRUE(control->onShortcut(id("car/next_gear")));
  EXPECT_EQ(car.gearStep, 3);
  EXPECT_EQ(keyLog(), "s0"); // script key 0 is bound to the same shortcut
  EXPECT_TRUE(control->onShortcut(id("car/prev_gear")));
  EXPECT_EQ(car.gearStep, 2);
  EXPECT_TRUE(control->onShortcut(id("car/reload_parameters")));
  EXPECT_EQ(car.reloads, 1);
  EXPECT_EQ(messages, 1);
  pause_game();
  EXPECT_TRUE(control->onShortcut(id("my/horn")));
  EXPECT_EQ(keyLog(), "s0s1p");
  EXPECT_FALSE(control->onShortcut(id("system/toggleConsole"))); // not the group's: left to the GUI
  console_shown = true;
  EXPECT_FALSE(control->onShortcut(id("car/next_gear")));
  EXPECT_EQ(car.gearStep, 2);
}

TEST_F(CarControlTest, TheGroupCarControlIsOnOnlyWhileThisIsTheMode)
{
  set_control_mode(nullptr);
  run("keyboard_shortcuts <- { lights = { group = \"CarControl\" } horn = { group = \"Menu\" } }");
  load_script_shortcuts();
  ASSERT_EQ(script_shortcut_count(), 2);
  // A Squirrel table does not keep insertion order, so the index of "lights" is found from the
  // first key that a walk gives; 1 - lights is then the other entry.
  const int lights = run("foreach (k, v in keyboard_shortcuts) return k").ToString() == std::string("lights") ? 0 : 1;
  EXPECT_FALSE(script_shortcut_enabled(lights));
  set_control_mode(control);
  EXPECT_TRUE(script_shortcut_enabled(lights));
  EXPECT_FALSE(script_shortcut_enabled(1 - lights));
  set_control_mode(nullptr);
  EXPECT_FALSE(script_shortcut_enabled(lights));
  clear_script_shortcuts();
}

TEST_F(CarControlTest, WithoutALocalCarNothingBreaks)
{
  the_car = nullptr;
  HeldShortcuts::set("car/right", true);
  HeldShortcuts::set("car/gas", true);
  steps(5);
  // Without a car the steering stays 0 although the key is held; the gas ramp does not need the
  // car and reaches about 0.1.
  EXPECT_EQ(control->getSteeringAngle(), 0.f);
  EXPECT_GT(control->getGasFactor(), 0.f);
  // The shortcuts still count as handled, but with no car to reload no message is shown.
  EXPECT_TRUE(control->onShortcut(id("car/next_gear")));
  EXPECT_TRUE(control->onShortcut(id("car/reload_parameters")));
  EXPECT_EQ(messages, 0);
  control->disable(true);
  EXPECT_TRUE(control->getHandbrakeState());
  control->update(nullptr, 0.01f);
}

TEST_F(CarControlTest, CameraWithoutAGameModeLeavesTheMatrix)
{
  car_camera_hooks = CarCameraHooks{};
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(1, 2, 3);
  EXPECT_FALSE(control->cameraTm(tm));
  EXPECT_EQ(tm.col[3].y, 2.f);
}

TEST_F(CarControlTest, TheScriptFunctionsGiveTheControllerAndMakeItTheMode)
{
  set_control_mode(nullptr);
  unregister_shortcut_group(control->group); // one group "vehicle" at a time
  control->group = nullptr;
  EXPECT_TRUE(run("return game.getLocalCarController() instanceof ICarController").ToBool());
  run("game.setCarControlMode()");
  EXPECT_EQ(get_control_mode(), static_cast<IControlMode *>(&car_control()));
  set_control_mode(nullptr);
  unregister_shortcut_group(car_control().group); // the shared controller registered its keys on activation
  car_control().group = nullptr;
  // The shared controller outlives this test. With the flag cleared, its next activation registers
  // the keys again instead of relying on the group removed here.
  car_control().keysRegistered = false;
}

// Outside the fixture, since this test needs a VM whose script claims 150 keys from the start. The
// count is cut to MAX_SCRIPT_KEYS, and the keys beyond it do not enter the group either.
TEST(CarControlKeys, AtMostAHundredScriptKeys)
{
  init_math3d();
  init_squirrel_vm();
  register_math_api();
  SquirrelVM::RunScript(SquirrelVM::CompileBuffer(
    "function guicb_keys_count() { return 150 } function guicb_key_name(i) { return \"k/\" + i }", "keys"));
  CarControl c;
  c.registerKeys();
  EXPECT_EQ(c.scriptKeyCount, CarControl::MAX_SCRIPT_KEYS);
  // The -1 survives if no group is named "vehicle", so a missing group shows up differently from
  // an empty one.
  int size = -1;
  for (int g = 0; g < get_shortcut_groups_count(); g++)
    if (!strcmp(get_shortcut_group_name(g), "vehicle"))
      size = get_shortcut_group_size(g);
  EXPECT_EQ(size, CarControl::ACTION_COUNT + CarControl::MAX_SCRIPT_KEYS);
  unregister_shortcut_group(c.group);
  shutdown_squirrel_vm();
}
