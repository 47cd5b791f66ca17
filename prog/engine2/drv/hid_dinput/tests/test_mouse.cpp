/*
 * Feeds faked move, wheel and button records to the mouse driver and checks the client's log, the
 * device's raw state and the process-wide sums, button mask and position. Tests wait for the
 * expected number of log entries before reading state, since records are handled asynchronously.
 * The last two tests use no driver: one expects creation to fail without a DirectInput object, the
 * other adds to the motion sums from a second thread while taking them.
 */
#include "../hid_local.h"
#include "hidFixture.h"
#include <thread>

namespace
{
class Mouse : public HidTest
{
protected:
  void SetUp() override
  {
    HidTest::SetUp();
    // These are globals, so a scale left by another test would change the numbers expected here.
    mouse_sens_x = mouse_sens_y = mouse_sens_z = 1.f;
    driver = create_mouse_driver();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->getDeviceCount(), 1);
    device = static_cast<IMouseDevice *>(driver->getDevice(0));
    driver->setDefaultClient(&client);
    ASSERT_EQ(client.log.wait_for(1), std::vector<std::string>{"attached"});
    client.log.clear();
    // Empties the process-wide sums, which outlive a single test.
    take_mouse_motion();
  }
  void TearDown() override
  {
    driver->destroy();
    HidTest::TearDown();
  }
  // Records pushed while the driver is disabled are read in one go once it is enabled again.
  template <class F>
  std::vector<std::string> read_at_once(F &&push, size_t expected)
  {
    // While enabled, the driver could read the first record alone and report it before the rest
    // were pushed, which would split motions that should merge.
    driver->enable(false);
    push();
    driver->enable(true);
    return client.log.wait_for(expected);
  }

  IHidDriver *driver = nullptr;
  IMouseDevice *device = nullptr;
  MouseLog client;
};
} // namespace

TEST_F(Mouse, MotionRecordsMergeByTimeStamp)
{
  auto events = read_at_once(
    [] {
      dinput8_fake_mouse_move(3, 4, 100); // X and Y of one time stamp
      dinput8_fake_mouse_move(1, 0, 100);
      dinput8_fake_mouse_move(0, 2, 101);
    },
    2);
  // The records stamped 100 add up, 3 + 1 and 4 + 0; stamp 101 starts a new event.
  EXPECT_EQ(events, (std::vector<std::string>{"moved 4,4", "moved 0,2"}));
}

TEST_F(Mouse, AWheelRecordSplitsAMotion)
{
  auto events = read_at_once(
    [] {
      dinput8_fake_mouse_move(2, 0, 200);
      dinput8_fake_mouse_wheel(120, 200);
      dinput8_fake_mouse_move(5, 0, 200);
    },
    3);
  // All three records carry stamp 200, yet the wheel keeps its place between the motions. The sums
  // ignore the split: 2 + 5 = 7.
  EXPECT_EQ(events, (std::vector<std::string>{"moved 2,0", "wheel 120", "moved 5,0"}));
  HidMouseMotion m = take_mouse_motion();
  EXPECT_FLOAT_EQ(m.dx, 7.f);
  EXPECT_FLOAT_EQ(m.wheel, 120.f);
  m = take_mouse_motion(); // taken: zero until more comes
  EXPECT_FLOAT_EQ(m.dx, 0.f);
  EXPECT_FLOAT_EQ(m.wheel, 0.f);
}

TEST_F(Mouse, ButtonsSetTheDeviceAndGlobalMasks)
{
  dinput8_fake_mouse_button(0, true, 10);
  dinput8_fake_mouse_button(2, true, 11);
  client.log.wait_for(2);
  // Button n is bit n: buttons 0 and 2 give 1 + 4 = 5, and releasing 0 later leaves 4.
  EXPECT_EQ(global_mouse_buttons(), 5);
  EXPECT_EQ(device->getRawState().buttons, 5);
  dinput8_fake_mouse_button(0, false, 12);
  dinput8_fake_mouse_button(5, true, 13); // beyond the middle button: ignored
  // An ignored button logs nothing to wait for; this move, pushed after it, shows that the record
  // has been passed.
  dinput8_fake_mouse_move(1, 0, 14);
  EXPECT_EQ(client.log.wait_for(4), (std::vector<std::string>{"down 0", "down 2", "up 0", "moved 1,0"}));
  EXPECT_EQ(global_mouse_buttons(), 4);
}

TEST_F(Mouse, PositionIsClampedToTheClipButMovementStillReported)
{
  dinput8_fake_mouse_move(-5, 0, 20);
  EXPECT_EQ(client.log.wait_for(1), std::vector<std::string>{"moved -5,0"});
  EXPECT_FLOAT_EQ(device->getRawState().x, 0.f);
  EXPECT_FLOAT_EQ(device->getRawState().lastDx, -5.f);
  float x, y;
  global_mouse_position(x, y);
  EXPECT_FLOAT_EQ(x, 0.f);

  device->setPosition(2000, 30);
  // 2000 is cut to the edge at 1024. The narrower rectangle set below then pulls x to 640 at once,
  // without any mouse motion.
  EXPECT_FLOAT_EQ(device->getRawState().x, 1024.f);
  EXPECT_FLOAT_EQ(device->getRawState().y, 30.f);
  device->setClipRect(0, 0, 640, 480);
  EXPECT_FLOAT_EQ(device->getRawState().x, 640.f);
  // setPosition and setClipRect each report a move too, with a zero delta.
  EXPECT_EQ(client.log.wait_for(3), (std::vector<std::string>{"moved -5,0", "moved 0,0", "moved 0,0"}));
}

TEST_F(Mouse, SensitivityScalesMotionAndWheel)
{
  mouse_sens_x = 2.f;
  mouse_sens_y = 0.5f;
  mouse_sens_z = 0.25f;
  dinput8_fake_mouse_move(3, 4, 30);
  dinput8_fake_mouse_wheel(-120, 31);
  client.log.wait_for(2);
  HidMouseMotion m = take_mouse_motion();
  // 3 * 2 = 6, 4 * 0.5 = 2 and -120 * 0.25 = -30.
  EXPECT_FLOAT_EQ(m.dx, 6.f);
  EXPECT_FLOAT_EQ(m.dy, 2.f);
  EXPECT_FLOAT_EQ(m.wheel, -30.f);
}

TEST_F(Mouse, NamesAndClients)
{
  EXPECT_STREQ(device->getName(), "Mouse @ dinput8");
  // The count leaves out the wheel, whose two directions still have names at indices 3 and 4.
  EXPECT_EQ(device->getButtonCount(), 3);
  const char *names[] = {"MouseLB", "MouseRB", "MouseMB", "MWheelUp", "MWheelDown"};
  for (int i = 0; i < 5; i++)
    EXPECT_STREQ(device->getButtonName(i), names[i]);
  EXPECT_EQ(device->getButtonName(5), nullptr);
  EXPECT_EQ(device->getButtonName(-1), nullptr);
  EXPECT_TRUE(device->getFlag());
  device->setClient(&client); // the same client: nothing
  MouseLog other;
  device->setClient(&other);
  // No wait is needed, as setClient notifies both clients before it returns. An entry from the
  // same-client call would show up here as well.
  EXPECT_EQ(client.log.now(), std::vector<std::string>{"detached"});
  EXPECT_EQ(other.log.now(), std::vector<std::string>{"attached"});
  // The local client dies with this body while the driver lives until TearDown, so it must be
  // detached first.
  device->setClient(&client);
}

TEST(MouseWithoutDirectInput, NoObjectGivesNoDriver)
{
  EXPECT_EQ(get_dinput8(), nullptr);
  EXPECT_EQ(create_mouse_driver(), nullptr);
  EXPECT_EQ(create_keyboard_driver(), nullptr);
}

TEST(MouseSums, TakingWhileAThreadAddsLosesNothing)
{
  take_mouse_motion();
  constexpr int adds = 200000;
  std::thread adder([] {
    for (int i = 0; i < adds; i++)
    {
      hid::add_mouse_motion(1.f, 2.f);
      hid::add_mouse_wheel(1.f);
    }
  });
  double dx = 0, dy = 0, wheel = 0;
  while (dx < adds)
  {
    HidMouseMotion m = take_mouse_motion();
    dx += m.dx, dy += m.dy, wheel += m.wheel;
  }
  // The loop can end after the last motion is added but before the last wheel step, so the
  // remainder is taken only once the thread has finished.
  adder.join();
  HidMouseMotion rest = take_mouse_motion();
  // Exact comparison works because the sums are whole numbers, at most 400000, which float and
  // double hold exactly.
  EXPECT_EQ(dx + rest.dx, double(adds));
  EXPECT_EQ(dy + rest.dy, 2.0 * adds);
  EXPECT_EQ(wheel + rest.wheel, double(adds));
}
