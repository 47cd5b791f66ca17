// The joystick setup: parameter sets read with the device's axes as defaults, the DataBlock form
// exchanged with Lua, the axis ranges applied to a device, and setups over a changing device list.
#include "joystickSetup.h"
#include <bindLua/mvu_scriptSys.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_guiInputModules.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <hid/mvu_hid.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// One recorded call of setAxisLimits. The defaulted equality lets a test compare a whole vector of
// these, so the order and the number of calls are checked along with the values.
struct Limits
{
  int axis;
  // The pair is kept as it was passed and min may be the larger one: a brake range arrives as 1 to
  // 0.
  float min, max;
  bool operator==(const Limits &) const = default;
};

// A device that has axes and nothing else. An axis id is the position of its name in axes, and
// limits gathers range calls until a test clears it.
struct AxisJoystick final : IJoystickDevice
{
  AxisJoystick(std::string n, std::vector<std::string> a) : name(std::move(n)), axes(std::move(a)) {}
  const char *getName() override { return name.c_str(); }
  const JoystickRawState &getRawState() override { return raw; }
  void setClient(IJoystickClient *) override {}
  IJoystickClient *getClient() override { return nullptr; }
  int getButtonCount() override { return 0; }
  const char *getButtonName(int) override { return nullptr; }
  int getAxisCount() override { return int(axes.size()); }
  // An index outside the list throws here, so callers have to check it against getAxisCount first.
  const char *getAxisName(int i) override { return axes.at(size_t(i)).c_str(); }
  int getPovHatCount() override { return 0; }
  const char *getPovHatName(int) override { return nullptr; }
  int getButtonIndex(const char *) override { return -1; }
  // The comparison is exact and case-sensitive, the first match wins, and -1 stands for an axis
  // the device lacks.
  int getAxisIndex(const char *n) override
  {
    for (size_t i = 0; i < axes.size(); i++)
      if (axes[i] == n)
        return int(i);
    return -1;
  }
  int getPovHatIndex(const char *) override { return -1; }
  void setAxisLimits(int i, float lo, float hi) override { limits.push_back({i, lo, hi}); }
  bool getButtonState(int) override { return false; }
  // The position depends on the index alone, without a range check: axis 1 gives 0.5, and axis 9
  // would give 2.5.
  float getAxisPos(int i) override { return 0.25f * float(i + 1); }
  int getAxisPosRaw(int) override { return 0; }
  int getPovHatAngle(int) override { return -1; }
  IJoyFfCondition *createConditionEffect(int, const JoyFfDescription &) override { return nullptr; }
  IJoyFfConstantForce *createConstantForce(const JoyFfDescription &, float) override { return nullptr; }
  IJoyFfPeriodic *createPeriodicEffect(int, const JoyFfDescription &) override { return nullptr; }
  IJoyFfRampForce *createRampForce(const JoyFfDescription &, float, float) override { return nullptr; }
  std::string name;
  std::vector<std::string> axes;
  std::vector<Limits> limits;
  JoystickRawState raw{};
};

// The list holds plain pointers that it does not own. Tests assign a new list between calls of
// enterSetup to plug devices in or out, so each listed device must outlive its use by the setup.
struct ListDriver final : IHidDriver
{
  void enable(bool) override {}
  void acquireDevices() override {}
  void unacquireDevices() override {}
  void destroy() override {}
  void refreshDeviceList() override {}
  int getDeviceCount() override { return int(devices.size()); }
  void updateDevices() override {}
  IHidDevice *getDevice(int i) override { return devices.at(size_t(i)); }
  void setDefaultClient(IHidClient *) override {}
  std::vector<IJoystickDevice *> devices;
};

// Loading from an empty block makes every value fall back to its default. The device may be null,
// and then no axis names are there to take ids from.
JoystickParams defaults_for(IJoystickDevice *d)
{
  JoystickParams p;
  p.load(DataBlock(), d);
  return p;
}
} // namespace

TEST(JoystickParams, AxisIdsComeFromTheDeviceWithThrottlePreferred)
{
  // The second and third rows hold both a Z axis and a throttle, in different places, so the
  // choice cannot come from axis order. With two axes the throttle is -1 but the brake is 1, so
  // the forms stay split; in the last row both are -1, and being equal they make one axis.
  struct Case
  {
    std::vector<std::string> axes;
    int steer, brake, throttle;
    bool single;
  } cases[] = {
    {{"X Axis", "Y Axis", "Z Axis"}, 0, 1, 2, false},
    {{"X Axis", "Y Axis", "Z Axis", "Throttle"}, 0, 1, 3, false},
    {{"Throttle", "Z Axis", "Y Axis", "X Axis"}, 3, 2, 0, false},
    {{"X Axis", "Y Axis"}, 0, 1, -1, false},
    {{"x axis"}, -1, -1, -1, true}, // names match exactly
  };
  for (const Case &c : cases)
  {
    AxisJoystick joy("pad", c.axes);
    const JoystickParams p = defaults_for(&joy);
    EXPECT_EQ(p.steerId, c.steer);
    EXPECT_EQ(p.brakeId, c.brake);
    EXPECT_EQ(p.throttleId, c.throttle);
    EXPECT_EQ(p.singleBrakeThrottle, c.single);
  }
}

TEST(JoystickParams, DefaultsOfBothBrakeThrottleForms)
{
  // Without a device the brake and throttle ids are equally absent, which selects the single form.
  const JoystickParams single = defaults_for(nullptr);
  EXPECT_TRUE(single.singleBrakeThrottle);
  EXPECT_EQ(single.steerMin, -1.f);
  EXPECT_EQ(single.steerMax, 1.f);
  EXPECT_FLOAT_EQ(single.steerDeadzone, 0.02f);
  EXPECT_EQ(single.btCenter, 0.f);
  EXPECT_FLOAT_EQ(single.btDeadzone, 0.01f);
  // The combined range runs downwards by default, from 1 to -1, while steering runs from -1 to 1.
  EXPECT_EQ(single.btMin, 1.f);
  EXPECT_EQ(single.btMax, -1.f);

  // Brake 1 and throttle 2 differ here, so this load takes the split form and its separate dead
  // zones and ranges.
  AxisJoystick joy("pad", {"X Axis", "Y Axis", "Z Axis"});
  const JoystickParams split = defaults_for(&joy);
  EXPECT_FLOAT_EQ(split.brakeDeadzone, 0.01f);
  EXPECT_FLOAT_EQ(split.throttleDeadzone, 0.01f);
  EXPECT_EQ(split.throttleMin, 1.f);
  EXPECT_EQ(split.throttleMax, 0.f);
  EXPECT_EQ(split.brakeMin, 1.f);
  EXPECT_EQ(split.brakeMax, 0.f);
  EXPECT_FALSE(split.digitalGasBrake);
  EXPECT_FALSE(split.digitalSteering);
}

TEST(JoystickParams, EqualBrakeAndThrottleMakeOneAxisAndWrongTypesGiveDefaults)
{
  DataBlock blk;
  // Ids are stored as reals in the block although they are compared as whole numbers after the
  // load.
  blk.setReal("steerId", 0);
  blk.setReal("brakeId", 2);
  blk.setReal("throttleId", 2);
  // Only one end of the range is given. The other keeps its default of -1, so each end falls back
  // on its own.
  blk.setReal("btMin", 0.5f);
  blk.setInt("steerDeadzone", 7); // not a real
  JoystickParams p;
  p.load(blk, nullptr);
  EXPECT_TRUE(p.singleBrakeThrottle);
  EXPECT_EQ(p.throttleId, 2);
  EXPECT_EQ(p.btMin, 0.5f);
  EXPECT_EQ(p.btMax, -1.f);
  EXPECT_FLOAT_EQ(p.steerDeadzone, 0.02f);

  DataBlock given;
  given.setReal("brakeId", 1);
  given.setReal("throttleId", 3);
  // Ids 1 and 3 would mean two separate axes, but the stored flag overrides that.
  given.setBool("singleBrakeThrottle", true);
  p.load(given, nullptr);
  EXPECT_EQ(p.throttleId, 1); // the single axis is the brake axis
}

TEST(JoystickParams, SavedFormHoldsIdsDeadZonesAndFlagsOnly)
{
  AxisJoystick joy("pad", {"X Axis", "Y Axis", "Z Axis"});
  JoystickParams p = defaults_for(&joy);
  // These three values differ from their defaults, so the reload below can tell a value that was
  // kept from one that was lost.
  p.steerMin = -0.5f;
  p.brakeDeadzone = 0.2f;
  p.digitalSteering = true;
  DataBlock blk;
  p.save(blk);
  std::vector<std::string> names;
  for (int i = 0; i < blk.paramCount(); i++)
    names.push_back(blk.getParamName(i));
  // The order of the names is compared too. The singleBrakeThrottle flag is not among them, so a
  // later load has the differing ids 1 and 2 to go by.
  EXPECT_EQ(names, (std::vector<std::string>{"steerId", "brakeId", "throttleId", "steerDeadzone", "brakeDeadzone",
                     "throttleDeadzone", "digitalGasBrake", "digitalSteering"}));
  JoystickParams back;
  // No device is passed, so the ids 0, 1 and 2 can come only from the block.
  back.load(blk, nullptr);
  EXPECT_EQ(back.steerId, 0);
  EXPECT_EQ(back.brakeId, 1);
  EXPECT_EQ(back.throttleId, 2);
  EXPECT_FLOAT_EQ(back.brakeDeadzone, 0.2f);
  EXPECT_TRUE(back.digitalSteering);
  EXPECT_EQ(back.steerMin, -1.f); // ranges go back to their defaults

  JoystickParams single = defaults_for(nullptr);
  DataBlock sblk;
  single.save(sblk);
  // The single form writes its own centre and dead zone in place of the separate brake one.
  EXPECT_TRUE(sblk.paramExists("btCenter") && sblk.paramExists("btDeadzone"));
  EXPECT_FALSE(sblk.paramExists("brakeDeadzone"));
}

TEST(JoyDevWrapper, ApplyParamsSetsTheRangesOfTheChosenForm)
{
  AxisJoystick joy("pad", {"X Axis", "Y Axis", "Z Axis"});
  JoyDevWrapper w(&joy);
  JoystickParams p = defaults_for(&joy);
  w.applyParams(p);
  // Each entry is axis, min, max, in the order steering, brake, throttle.
  EXPECT_EQ(joy.limits, (std::vector<Limits>{{0, -1, 1}, {1, 1, 0}, {2, 1, 0}}));
  // The device appends its calls, so without this the next comparison would see five entries
  // instead of two.
  joy.limits.clear();
  // Only the flag changes, and the ids stay 1 and 2. The combined range therefore goes to the
  // brake axis, and axis 2 gets no call.
  p.singleBrakeThrottle = true;
  p.btMin = 0.75f, p.btMax = -0.75f;
  w.applyParams(p);
  EXPECT_EQ(joy.limits, (std::vector<Limits>{{0, -1, 1}, {1, 0.75f, -0.75f}}));
}

TEST(JoystickSetup, SetupsMergeNamesAndKeepSetsWhileDevicesComeAndGo)
{
  // The two wheels share a name but swap their axes, so steerId shows which one supplied the set:
  // 0 for the first, 1 for the second.
  AxisJoystick a("wheel", {"X Axis", "Y Axis", "Throttle"}), b("pad", {"X Axis", "Y Axis"}), a2("wheel", {"Y Axis", "X Axis"});
  ListDriver driver;
  driver.devices = {&a, &b, &a2};
  JoystickSetup setup;
  EXPECT_EQ(setup.handleCount(), 0);
  setup.enterSetup(&driver);
  // From the last device down: "wheel" (the second one's axes), then "pad".
  ASSERT_EQ(setup.paramCount(), 2);
  EXPECT_EQ(setup.getParams(0)->deviceName, "wheel");
  EXPECT_EQ(setup.getParams(0)->steerId, 1);
  EXPECT_EQ(setup.getParams(1)->deviceName, "pad");
  ASSERT_EQ(setup.handleCount(), 2);
  EXPECT_EQ(setup.getDevice(0)->device, &a2); // the highest device index of that name
  EXPECT_EQ(setup.getDevice(1)->device, &b);
  // A value that differs from the default, so that finding it after the next enterSetup proves the
  // set was kept and not read afresh.
  setup.getParams(1)->digitalSteering = true;
  // Leaving drops the device handles but not the parameter sets.
  setup.leaveSetup();
  EXPECT_EQ(setup.handleCount(), 0);
  EXPECT_NE(setup.getParams(1), nullptr);

  driver.devices = {&a};
  setup.enterSetup(&driver);
  ASSERT_EQ(setup.handleCount(), 2);
  EXPECT_EQ(setup.getDevice(0)->device, &a);
  EXPECT_EQ(setup.getDevice(1), nullptr); // unplugged: its set stays
  EXPECT_TRUE(setup.getParams(1)->digitalSteering);
  // The handles have to be replaced and not added to, or the count would grow past the two sets.
  setup.enterSetup(&driver); // again without leaving
  EXPECT_EQ(setup.handleCount(), 2);
  EXPECT_EQ(setup.getParams(2), nullptr);
  EXPECT_EQ(setup.getParams(-1), nullptr);
  EXPECT_EQ(setup.getDevice(2), nullptr);
  setup.leaveSetup();
}

namespace
{
class JoystickLua : public testing::Test
{
protected:
  void SetUp() override
  {
    // A function-local static runs its initialiser once, so the path is added a single time
    // however many tests use the fixture.
    static const bool registered = add_base_path("");
    (void)registered;
    std::ofstream("common.lua") << "";
    L = create_lua_state();
    register_joystick_setup(L);
    set_gui_lua_error_capture(true);
    driver.devices = {&joy};
    set_game_joystick_driver(&driver);
  }
  void TearDown() override
  {
    // The setup is left while the Lua state and the driver both still exist. The driver is a
    // member of the fixture, so its pointer is withdrawn before the fixture goes.
    run("joystick.leaveSetup()");
    set_game_joystick_driver(nullptr);
    set_gui_lua_error_capture(false);
    lua_close(L);
  }
  // Gives the results of the chunk as text joined by spaces, or the message after "error: ". Nil
  // and booleans are tested first because lua_tostring returns null for them, and other values
  // without a text form become "?".
  std::string run(const char *code)
  {
    const int base = lua_gettop(L);
    std::string out;
    // A failed load skips the call, so in both failures the message is on top of the stack.
    if (luaL_loadstring(L, code) || lua_pcall(L, 0, LUA_MULTRET, 0))
      out = std::string("error: ") + lua_tostring(L, -1);
    else
      for (int i = base + 1; i <= lua_gettop(L); i++)
        out += (out.empty() ? "" : " ") + std::string(lua_isnil(L, i) ? "nil" : lua_isboolean(L, i) ? (lua_toboolean(L, i) ? "true" : "false") : lua_tostring(L, i) ? lua_tostring(L, i) : "?");
    // Drops the results or the message, so that runs do not pile up on the stack.
    lua_settop(L, base);
    return out;
  }
  lua_State *L = nullptr;
  AxisJoystick joy{"luapad", {"X Axis", "Y Axis", "Z Axis"}};
  ListDriver driver;
};
} // namespace

TEST_F(JoystickLua, TableAndClassesFromLua)
{
  EXPECT_EQ(run("return joystick.getNumJoysticks()"), "0");
  run("joystick.enterSetup()");
  EXPECT_EQ(run("return joystick.getNumJoysticks()"), "1");
  EXPECT_EQ(run("return joystick.getParams(1):getName(), joystick.getDevice(1):getAxisCount()"), "luapad 3");
  // Devices are counted from 1 in Lua, but axis ids stay counted from 0, so axis 2 is the third
  // one. The 0 for axis 9 is the answer for an id out of range, as the device itself would give
  // 2.5.
  EXPECT_EQ(run("local d = joystick.getDevice(1) return d:getAxisName(2), d:getAxisName(3), d:getAxisId('Y Axis'), d:getAxisPos(1), d:getAxisPos(9)"),
    "Z Axis nil 1 0.5 0");
  EXPECT_EQ(run("local t = joystick.getParams(1):get() return t.steerId, t.throttleId, t.digitalSteering, t.btCenter, t.steerMin"),
    "0 2 false nil nil");
  // The table replaces the whole set and is not merged into it: ids it leaves out become -1, and
  // as brake and throttle are then equal, the set turns to the single form.
  run("local p = joystick.getParams(1) p:set({digitalSteering = true})");
  EXPECT_EQ(run("local t = joystick.getParams(1):get() return t.steerId, t.brakeId, t.throttleId, t.btDeadzone, t.digitalSteering"),
    "-1 -1 -1 0.0099999997764826 true");
  joy.limits.clear();
  run("joystick.getDevice(1):applyParams(nil)");
  EXPECT_TRUE(joy.limits.empty());
  run("joystick.getDevice(1):applyParams(joystick.getParams(1))");
  // Two calls and not three, because the set above is now in the single form.
  EXPECT_EQ(joy.limits.size(), 2u);
  run("joystick.setCurrentJoystick('luapad')");
  EXPECT_EQ(run("return joystick.getCurrentJoystick()"), "luapad");
  // Index 7 is past the end and 0 lies before the first, as counting starts at 1.
  EXPECT_EQ(run("return joystick.getParams(7), joystick.getDevice(0)"), "nil nil");
}

TEST_F(JoystickLua, AStickWithAThrottleGivesItAsTheThrottleAxis)
{
  // The axes the input layer names over SDL: the throttle wins over the Z axis.
  AxisJoystick stick{"stick", {"X Axis", "Y Axis", "Z Axis", "Throttle"}};
  // The stick is local to this test while the driver belongs to the fixture, so its address must
  // be out of the list before the test body ends.
  driver.devices = {&joy, &stick};
  run("joystick.enterSetup()");
  EXPECT_EQ(run("return joystick.getNumJoysticks()"), "2");
  // The set is looked up by name, so the test does not depend on the order in which sets are made.
  EXPECT_EQ(run("for i = 1, 2 do local p = joystick.getParams(i) if p:getName() == 'stick' then local t = p:get()"
                " return t.steerId, t.brakeId, t.throttleId, t.singleBrakeThrottle end end"),
    "0 1 3 nil");
  EXPECT_EQ(run("for i = 1, 2 do local p = joystick.getParams(i) if p:getName() == 'luapad' then"
                " return p:get().throttleId end end"),
    "2");
  // TearDown runs after the stick is destroyed, so the setup is left here, while the device still
  // exists.
  run("joystick.leaveSetup()");
  driver.devices = {&joy};
}

TEST_F(JoystickLua, ErrorsOfTheClassPattern)
{
  run("joystick.enterSetup()");
  // The message is searched for as a part of the text, since run puts its own prefix before it.
  EXPECT_NE(run("joystick.getParams(1).steerId = 1").find("can't set 'steerId' in class 'JoystickParams'!"), std::string::npos);
  // A missing argument is an error, unlike the explicit nil that applyParams accepts and ignores.
  EXPECT_NE(run("joystick.getDevice(1):applyParams()").find("JoystickParams expected"), std::string::npos);
  EXPECT_NE(run("joystick.getDevice(1):applyParams(5)").find("JoystickParams expected, got number"), std::string::npos);
  // The class table is visible to scripts but has no constructor; were the table itself missing,
  // this would give an error and not nil.
  EXPECT_EQ(run("return JoystickParams.new"), "nil");
}
