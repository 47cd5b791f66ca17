/*
 * Drives the joystick driver with scripted controllers and checks what comes out at its devices,
 * its client and the fake motor. The fixture adds the controllers, creates the driver and attaches
 * a logging client; tests then inject input and wait on the log before reading state.
 * Force-feedback tests instead inspect playback after focus changes and the haptic calls recorded
 * by the fake. The last test needs no driver and checks the unit conversions directly.
 */
#include "../joystick_local.h"
#include "hidFixture.h"
#include <SDL2/SDL.h>
#include <algorithm>

namespace
{
struct JoyLog final : IJoystickClient
{
  void attached(IJoystickDevice *) override { log.add("attached"); }
  void detached(IJoystickDevice *) override { log.add("detached"); }
  void stateChanged(IJoystickDevice *, int index) override { log.add("changed " + std::to_string(index)); }
  EventLog log;
};

constexpr unsigned ff_kinds = SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SINE | SDL_HAPTIC_RAMP | SDL_HAPTIC_SPRING |
                              SDL_HAPTIC_FRICTION | SDL_HAPTIC_GAIN;

class Joystick : public HidTest
{
protected:
  // The controllers are added before the driver is created, so they are there when it builds its
  // device list. The ids are kept for injecting input later, in the same order as the list passed
  // in.
  void start(std::vector<DiFakeJoystick> sticks)
  {
    for (const DiFakeJoystick &s : sticks)
      ids.push_back(dinput8_fake_add_joystick(s));
    driver = create_joystick_driver();
    ASSERT_NE(driver, nullptr);
    driver->setDefaultClient(&client);
  }
  // The driver goes first, while DirectInput is still up and the client member it reports to still
  // exists; the base class then shuts the modules down.
  void TearDown() override
  {
    if (driver)
      driver->destroy();
    HidTest::TearDown();
  }
  IJoystickDevice *device(int i) { return static_cast<IJoystickDevice *>(driver->getDevice(i)); }
  // Waits until the client heard one more state change since the log was cleared.
  void wait_change() { client.log.wait_for(++changes); }
  size_t changes = 0;

  IHidDriver *driver = nullptr;
  std::vector<int> ids;
  JoyLog client;
};

// Has three axes, numbered 0 to 2, which makes 3 the first invalid axis index. With the default ff
// of 0 the stick offers no haptic effects.
DiFakeJoystick stick(const char *name, int buttons = 4, int povs = 1, unsigned ff = 0)
{
  DiFakeJoystick j;
  j.name = name;
  j.axes = {&GUID_XAxis, &GUID_YAxis, &GUID_Slider};
  j.buttons = buttons;
  j.povs = povs;
  j.hapticKinds = ff;
  return j;
}

// A description the driver accepts; the test of bad descriptions spoils one field of it at a time,
// so a refusal can be put down to that field.
JoyFfDescription x_axis() { return {1, 1, {0, 0, 0}, {0.f, 0.f, 0.f}, 0.f}; }
} // namespace

TEST_F(Joystick, WithoutControllersThereAreNoDevices)
{
  // Having no controllers is not a failure: start() still requires a driver, and updating it must
  // leave the client unnotified.
  start({});
  EXPECT_EQ(driver->getDeviceCount(), 0);
  EXPECT_EQ(driver->getDevice(0), nullptr);
  driver->updateDevices();
  EXPECT_TRUE(client.log.now().empty());
}

TEST_F(Joystick, ObjectsAreCappedAt32ButtonsAnd4Hats)
{
  // The first pad exceeds both limits and the second stays within them, so the caps are seen to
  // apply without changing smaller counts.
  start({stick("Big Pad", 40, 6), stick("Small Pad")});
  ASSERT_EQ(driver->getDeviceCount(), 2);
  EXPECT_STREQ(device(0)->getName(), "Big Pad");
  EXPECT_EQ(device(0)->getButtonCount(), 32);
  EXPECT_EQ(device(0)->getPovHatCount(), 4);
  EXPECT_EQ(device(0)->getAxisCount(), 3);
  EXPECT_EQ(device(1)->getButtonCount(), 4);
  // Valid indices end at 31, so 32 is the first without a name. Likewise, hat 4 below is one past
  // the last and reads as centred, -1.
  EXPECT_EQ(device(0)->getButtonName(32), nullptr);
  EXPECT_EQ(device(0)->getAxisName(-1), nullptr);
  ASSERT_NE(device(0)->getAxisName(0), nullptr);
  EXPECT_EQ(device(0)->getAxisIndex(device(0)->getAxisName(2)), 2);
  EXPECT_EQ(device(0)->getButtonIndex(device(0)->getButtonName(5)), 5);
  EXPECT_EQ(device(0)->getPovHatIndex("no such hat"), -1);
  EXPECT_EQ(device(0)->getPovHatAngle(4), -1);
}

TEST_F(Joystick, StateReachesTheClientWithAxesButtonsAndHats)
{
  start({stick("Pad")});
  IJoystickDevice *d = device(0);
  d->setAxisLimits(0, -1.f, 1.f);
  // Drops what attaching logged, so that the first wait_change() can't be satisfied by it.
  client.log.clear();
  dinput8_fake_axis(ids[0], 0, -32768, 10);
  wait_change();
  // The full 16-bit range arrives as -32000..32000, and the limits set above map that to -1..1.
  EXPECT_EQ(d->getAxisPosRaw(0), -32000);
  EXPECT_FLOAT_EQ(d->getAxisPos(0), -1.f);
  dinput8_fake_axis(ids[0], 0, 32767, 11);
  wait_change();
  EXPECT_EQ(d->getAxisPosRaw(0), 32000);
  EXPECT_FLOAT_EQ(d->getAxisPos(0), 1.f);
  // An untouched axis rests in the middle: raw 0 lies halfway between -32000 and 32000, hence 0.5
  // on a 0..1 scale. Axis 7 doesn't exist and gives 0.
  EXPECT_FLOAT_EQ(d->getAxisPos(1), 0.5f); // the default mapping: 0..1
  EXPECT_FLOAT_EQ(d->getAxisPos(7), 0.f);

  EXPECT_EQ(d->getPovHatAngle(0), -1); // centred
  dinput8_fake_hat(ids[0], 0, SDL_HAT_RIGHT, 12);
  wait_change();
  dinput8_fake_button(ids[0], 2, true, 13);
  wait_change();
  // Hat angles are in hundredths of a degree clockwise from up, so right is 9000.
  EXPECT_EQ(d->getPovHatAngle(0), 9000);
  EXPECT_TRUE(d->getButtonState(2));
  EXPECT_FALSE(d->getButtonState(-1));
  EXPECT_EQ(client.log.now().back(), "changed 0");
}

TEST_F(Joystick, BadEffectDescriptionsCreateNothing)
{
  start({stick("Wheel", 4, 1, ff_kinds)});
  IJoystickDevice *d = device(0);
  JoyFfDescription four = x_axis();
  four.axisCount = 4;
  JoyFfDescription no_coordinates = x_axis();
  no_coordinates.coordinates = 0;
  JoyFfDescription far_axis = x_axis();
  far_axis.axes[0] = 3;
  for (const JoyFfDescription &bad : {four, no_coordinates, far_axis})
  {
    EXPECT_EQ(d->createConstantForce(bad, 1.f), nullptr);
    EXPECT_EQ(d->createConditionEffect(IJoyFfCondition::SPRING, bad), nullptr);
  }
  EXPECT_EQ(d->createPeriodicEffect(9, x_axis()), nullptr);
}

TEST_F(Joystick, EffectsRestartAfterReacquiringOnlyWhenEndless)
{
  start({stick("Wheel", 4, 1, ff_kinds)});
  IJoystickDevice *d = device(0);
  IJoyFfConstantForce *endless = d->createConstantForce(x_axis(), 0.5f);
  IJoyFfPeriodic *counted = d->createPeriodicEffect(IJoyFfPeriodic::SINE, x_axis());
  ASSERT_NE(endless, nullptr);
  ASSERT_NE(counted, nullptr);
  // A count of 0 means endless, while 3 plays a fixed number of times; the difference decides
  // which one resumes after the focus returns.
  endless->start(0, false);
  counted->start(3, false);
  EXPECT_TRUE(endless->isPlaying());
  EXPECT_TRUE(counted->isPlaying());

  dinput8_set_foreground(false); // the window loses the focus: the controller is lost
  EXPECT_FALSE(endless->isPlaying());
  dinput8_set_foreground(true);
  driver->acquireDevices(); // as the main window does on activation
  EXPECT_TRUE(endless->isPlaying());
  EXPECT_FALSE(counted->isPlaying());

  // An explicit stop must outlast a further loss and return of the focus; otherwise the effect
  // would start again by itself.
  endless->stop(); // clears the restart
  dinput8_set_foreground(false);
  dinput8_set_foreground(true);
  driver->acquireDevices();
  EXPECT_FALSE(endless->isPlaying());
  // Effects belong to the caller and are deleted before TearDown() destroys the driver they came
  // from.
  delete counted;
  delete endless;
}

TEST_F(Joystick, EffectValuesReachTheMotorInItsUnits)
{
  start({stick("Wheel", 4, 1, ff_kinds)});
  IJoystickDevice *d = device(0);
  // Empties the record of calls, so the Create found below comes from this effect.
  dinput8_fake_clear_haptic_calls(ids[0]);
  IJoyFfConstantForce *force = d->createConstantForce(x_axis(), -2.f); // beyond -1: full force
  ASSERT_NE(force, nullptr);
  force->start(1, false);
  std::vector<DiFakeHapticCall> calls = dinput8_fake_haptic_calls(ids[0]);
  auto create = std::find_if(calls.begin(), calls.end(), [](const DiFakeHapticCall &c) { return c.op == DiFakeHapticCall::Create; });
  // Has to be an ASSERT, since the next lines dereference the iterator.
  ASSERT_NE(create, calls.end());
  EXPECT_EQ(create->params.constant.level, -32767);
  EXPECT_EQ(create->params.constant.length, SDL_HAPTIC_INFINITY);

  dinput8_fake_clear_haptic_calls(ids[0]);
  force->setMagnitude(0.5f);
  force->updateParams();
  calls = dinput8_fake_haptic_calls(ids[0]);
  auto update = std::find_if(calls.begin(), calls.end(), [](const DiFakeHapticCall &c) { return c.op == DiFakeHapticCall::Update; });
  ASSERT_NE(update, calls.end());
  // Half of 32767 is 16383.5; the tolerance of 2 leaves room for rounding on the way through
  // DirectInput's 10000 steps.
  EXPECT_NEAR(update->params.constant.level, 16384, 2);
  delete force;

  IJoyFfCondition *spring = d->createConditionEffect(IJoyFfCondition::SPRING, x_axis());
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->getKind(), IJoyFfCondition::SPRING);
  IJoyFfRampForce *ramp = d->createRampForce(x_axis(), 0.f, 1.f);
  EXPECT_NE(ramp, nullptr);
  delete spring;
  delete ramp;
}

TEST(EffectUnits, ConversionsClampAndScale)
{
  // Signed values are held to -1..1 before scaling by 10000, so -3 gives -10000. Unsigned ones are
  // held to 0..1, so -0.5 gives 0.
  EXPECT_EQ(hid::ff_signed(-3.f), -10000);
  EXPECT_EQ(hid::ff_signed(0.25f), 2500);
  EXPECT_EQ(hid::ff_signed(1.f), 10000);
  EXPECT_EQ(hid::ff_unsigned(-0.5f), 0u);
  EXPECT_EQ(hid::ff_unsigned(0.5f), 5000u);
  EXPECT_EQ(hid::ff_unsigned(7.f), 10000u);
  // Seconds become microseconds, and a zero period is raised to 1 so that an effect never gets a
  // period of 0.
  EXPECT_EQ(hid::ff_period(0.002f), 2000u);
  EXPECT_EQ(hid::ff_period(0.f), 1u);
  // Radians become hundredths of a degree: pi is 180 degrees, or 18000.
  EXPECT_EQ(hid::ff_angle(3.14159265f), 18000);
}
