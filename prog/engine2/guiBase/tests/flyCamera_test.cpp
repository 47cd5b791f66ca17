/*
 * Checks how control modes are switched and how the free camera answers to mouse, keys and
 * matrices. The camera tests call act() with a fixed step of 0.01 and compare single steps and
 * settled values, so they pin the smoothing constants. The fly mode test goes one level up: key
 * states reach the camera through shortcuts and update(). The current mode and the keyboard device
 * are global, so tests that set them to local objects clear them before returning.
 */
#include "inputFakes.h"
#include "../../drv/hid_dinput/hid_local.h"
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_userInput.h>
#include <nameMap/mvu_nameMap.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string>

namespace
{
// Logs "+" when it becomes the current mode and "-" when it stops being so; the other methods are
// idle.
struct CountingMode final : IControlMode
{
  const char *getName() override { return "counting"; }
  void activate() override { log += "+"; }
  void deactivate() override { log += "-"; }
  bool onMouse(int, int, int, int, Event &) override { return false; }
  bool onKey(int, bool, Event &) override { return false; }
  bool onShortcut(int) override { return false; }
  void update(float, float) override {}
  void act() override {}
  void beforeGuiRender() override {}
  void getCameraTm(TMatrix &tm) override { tm = TMatrix::IDENT; }
  void setCameraTm(const TMatrix &) override {}
  void hook(void *) override {}
  bool showsCursor() override { return true; }
  bool query() override { return false; }
  std::string log;
};

Point3 forward_of(FreeFlyCamera &c)
{
  TMatrix tm;
  c.getTm(tm);
  // The third column of the matrix is the forward axis, as the expected values below rely on.
  return tm.col[2];
}
} // namespace

TEST(ControlModes, SettingTheCurrentModeAgainCallsNothing)
{
  CountingMode a, b;
  set_control_mode(&a);
  // The second call must neither deactivate nor activate a, or its log would be longer than "+-".
  set_control_mode(&a);
  set_control_mode(&b);
  set_control_mode(nullptr);
  EXPECT_EQ(a.log, "+-");
  EXPECT_EQ(b.log, "+-");
}

TEST(ControlModes, FlyModeTogglesBackToThePreviousModeOnly)
{
  // Relies on no mode being current at the start, so that there is nothing to go back to.
  toggle_fly_mode();
  IControlMode *fly = get_control_mode();
  ASSERT_NE(fly, nullptr);
  EXPECT_STREQ(fly->getName(), "flymode");
  toggle_fly_mode(); // nothing was remembered
  EXPECT_EQ(get_control_mode(), fly);
  CountingMode car;
  set_control_mode(&car);
  toggle_fly_mode();
  EXPECT_EQ(get_control_mode(), fly);
  toggle_fly_mode();
  EXPECT_EQ(get_control_mode(), &car);
  // car is about to go out of scope and must not stay current.
  set_control_mode(nullptr);
}

TEST(FreeFlyCamera, MouseTurnSettlesAndDecays)
{
  FreeFlyCamera *c = create_free_camera();
  // Enough steps to settle at -0.01 per unit of mouse movement: 5 gives -0.05.
  for (int i = 0; i < 60; i++)
    c->act(0.01f, 5, 0);
  EXPECT_NEAR(c->yawSpeed, -0.05f, 1e-6f);
  const float before = c->yawSpeed;
  c->act(0.01f, 0, 0);
  // One step without movement leaves 15 percent of the speed, here -0.0075.
  EXPECT_NEAR(c->yawSpeed, before * 0.15f, 1e-7f);
  for (int i = 0; i < 400; i++)
    c->act(0.01f, 0, -100); // pitch up until it stops
  // The pitch stops at a quarter turn, straight up.
  EXPECT_FLOAT_EQ(c->pitch, 1.5707964f);
  delete c;
}

TEST(FreeFlyCamera, KeysFlyWithSmoothedVelocity)
{
  FreeFlyCamera *c = create_free_camera();
  c->moveBits = FreeFlyCamera::MOVE_FORWARD;
  c->act(0.01f, 0, 0);
  // The first step covers 5 percent of the way to the full speed of 4.
  EXPECT_NEAR(c->velocity.z, 0.2f, 1e-6f);
  for (int i = 0; i < 600; i++)
    c->act(0.01f, 0, 0);
  EXPECT_NEAR(c->velocity.z, 4.f, 1e-3f);
  const float v = c->velocity.z;
  c->moveBits = 0;
  c->act(0.01f, 0, 0);
  // Slowing down is quicker than speeding up: one step after release leaves a tenth.
  EXPECT_NEAR(c->velocity.z, v * 0.1f, 1e-5f);
  c->reset();
  c->moveBits = FreeFlyCamera::MOVE_FORWARD | FreeFlyCamera::MOVE_RIGHT;
  for (int i = 0; i < 600; i++)
    c->act(0.01f, 0, 0);
  // Two directions are not scaled back to one speed: each axis reaches 4, so the total is about
  // 5.66.
  EXPECT_NEAR(sqrtf(c->velocity * c->velocity), 4.f * sqrtf(2.f), 1e-2f);
  c->turbo = true;
  for (int i = 0; i < 600; i++)
    c->act(0.01f, 0, 0);
  // Turbo raises the speed on each axis to 50.
  EXPECT_NEAR(c->velocity.x, 50.f, 0.05f);
  delete c;
}

TEST(FreeFlyCamera, SetTmTakesYawAndPitchFromTheForwardAxis)
{
  FreeFlyCamera *c = create_free_camera();
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(1, 2, 3);
  c->setTm(tm);
  EXPECT_EQ(c->yaw, 0.f);
  EXPECT_EQ(c->pitch, 0.f);
  c->act(0.01f, 0, 0);
  EXPECT_EQ(forward_of(*c), Point3(0, 0, 1));
  TMatrix inv;
  c->getInvTm(inv);
  // The inverse matrix takes the camera's own position to the origin.
  EXPECT_NEAR((inv * Point3(1, 2, 3)).z, 0.f, 1e-6f);
  TMatrix turned = TMatrix::IDENT;
  // The right axis turns together with the forward one, so the matrix stays a pure rotation.
  turned.col[0] = Point3(0, 0, 1);
  turned.col[2] = Point3(-1, 0, 0); // forward along -x: yaw +90 degrees
  c->setTm(turned);
  EXPECT_NEAR(c->yaw, 1.5707964f, 1e-6f);
  delete c;
}

TEST(FlyMode, FliesOnItsShortcutsUnlessTheConsoleIsShown)
{
  FakeKeyboard keyboard;
  create_gui_kbd_module();
  set_gui_keyboard_device(&keyboard);
  FlyModeControl *fly = create_fly_mode();
  const ShortcutButton w[] = {{2, 0x11}}, shift[] = {{2, 0x2A}};
  add_shortcut_combo(fly->ids[4], w, 1); // fly/move_forw
  add_shortcut_combo(fly->ids[6], shift, 1); // fly/turbo
  EXPECT_STREQ(event_class_name_map().getName(fly->ids[4]), "fly/move_forw");
  // Key states are shared, so keys left down elsewhere must not move the camera.
  hid::clear_keyboard_state();
  hid::set_key(0x11, true);
  fly->update(0, 0);
  EXPECT_EQ(fly->camera->moveBits, unsigned(FreeFlyCamera::MOVE_FORWARD));
  // One update gives the same first step as act(0.01f, 0, 0) does above.
  EXPECT_NEAR(fly->camera->velocity.z, 0.2f, 1e-6f);
  hid::set_key(0x2A, true);
  fly->update(0, 0);
  EXPECT_TRUE(fly->camera->turbo);
  TMatrix tm;
  fly->getCameraTm(tm);
  EXPECT_GT(tm.col[3].z, 0.f);
  // The fake keyboard is a local, so the module must let go of it before the test ends.
  set_gui_keyboard_device(nullptr);
}
