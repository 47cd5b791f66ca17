/*
 * Drives the main loop with a clock that moves only when told to, and checks act steps, the order
 * of driver calls, hooks, scene changes, delayed actions and device resets. Each pass advances the
 * clock by an exact number of microseconds and then runs one work cycle. The recording driver,
 * scene and hook log what reaches them, so most checks compare counts or whole call lists. The
 * work cycle keeps its state in globals, which the fixture settles before each test and resets
 * after it.
 */
#include "fakeClock.h"
#include "recordingDriver.h"
#include "recordingScene.h"
#include <workCycle/mvu_workCycle.h>
#include <testing/mvu_testing.h>
#include <win32/w32_window.h>
#include <gtest/gtest.h>

namespace
{
class WorkCycle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The settling pass below draws and presents, so the driver must be in place first; its calls
    // are then cleared so that they do not count.
    set_driver3d_seam(&driver);
    FakeClock::install();
    do_work_cycle(); // settles the frame reference of earlier tests
    driver.calls.clear();
  }
  void TearDown() override
  {
    // Deselecting calls into the scene, which as a member of the fixture is still alive here.
    set_current_scene(nullptr);
    set_work_cycle_hook(nullptr);
    set_scene_renderer(nullptr);
    set_driver3d_reset_callback(nullptr);
    work_cycle_limit_fps = work_cycle_draw_fps = debug_wireframe = false;
    work_cycle_max_steps_per_frame = 0;
    set_driver3d_seam(nullptr);
  }
  void pass_after(uint64_t usec)
  {
    FakeClock::advance_usec(usec);
    do_work_cycle();
  }

  RecordingDriver driver;
  RecordingScene scene;
  RecordingHook hook;
};

struct StepCase
{
  // Microseconds before each of the two passes, and the act steps each pass should run.
  uint64_t first, second;
  int firstSteps, secondSteps;
};
class ActSteps : public WorkCycle, public ::testing::WithParamInterface<StepCase>
{
};
} // namespace

TEST_P(ActSteps, WholeStepsRunAndTheRestIsCarriedOrDropped)
{
  set_current_scene(&scene);
  pass_after(GetParam().first);
  EXPECT_EQ(scene.acts, GetParam().firstSteps);
  pass_after(GetParam().second);
  EXPECT_EQ(scene.acts, GetParam().firstSteps + GetParam().secondSteps);
}

// A step is 10 000 us. The last row sits exactly on the 250 000 us limit: 25 steps use it up, so
// the 9 999 us after it fall one microsecond short of a step.
INSTANTIATE_TEST_SUITE_P(Cases, ActSteps,
  ::testing::Values(StepCase{35000, 5000, 3, 1},  // 5 000 us carried: with 5 000 more, one step
    StepCase{2000000, 5000, 25, 0},               // beyond 250 000 us dropped, nothing carried
    StepCase{9999, 1, 0, 1},                      // below a step: nothing yet, and nothing is lost
    StepCase{250000, 9999, 25, 0}));

TEST_F(WorkCycle, OneStepAFrameDropsTheStepsLeftAndKeepsThePart)
{
  set_current_scene(&scene);
  work_cycle_max_steps_per_frame = 1;
  pass_after(35000); // one step drawn, the two more dropped, 5 000 us carried
  EXPECT_EQ(scene.acts, 1);
  EXPECT_EQ(scene.draws, 1);
  pass_after(5000);
  EXPECT_EQ(scene.acts, 2);
  // The 5 000 us carried and the 5 000 us of the pass before made exactly one step, so nothing was
  // left over and 9 000 us is too little.
  pass_after(9000);
  EXPECT_EQ(scene.acts, 2);
}

TEST_F(WorkCycle, GameTimeIsWholeStepsTimesTheSpeed)
{
  set_current_scene(&scene);
  work_cycle_game_speed = 0.5f;
  pass_after(30000);
  // Put back here, as TearDown does not touch the speed.
  work_cycle_game_speed = 1.f;
  // Three steps of 10 000 us at half speed make 15 000 us, or 0.015 s; the real time stays at 30
  // 000 us.
  EXPECT_FLOAT_EQ(scene.lastGame, 0.015f);
  EXPECT_EQ(scene.lastReal, 30000);
}

TEST_F(WorkCycle, LimitFpsSkipsPassesCloserThanAStep)
{
  set_current_scene(&scene);
  work_cycle_limit_fps = true;
  // Skipped passes leave the act reference alone, so the waits add up: 4 000 and 8 000 us are too
  // little, 12 000 us gives one step and one frame.
  pass_after(4000);
  pass_after(4000);
  EXPECT_EQ(scene.acts, 0);
  EXPECT_EQ(driver.count("beginScene"), 0);
  pass_after(4000);
  EXPECT_EQ(scene.acts, 1);
  EXPECT_EQ(driver.count("beginScene"), 1);
}

TEST_F(WorkCycle, WithoutSceneAndHookEachFrameClearsToBlack)
{
  pass_after(10000);
  EXPECT_EQ(driver.frameCalls(), (std::vector<std::string>{"beginScene", "setView 0,0,640,480 0-1",
                                   "clearView 1 00000000 1 0", "endScene", "updateScreen"}));
}

TEST_F(WorkCycle, HookActRunsWhileItStopsTheSceneAct)
{
  set_current_scene(&scene);
  set_work_cycle_hook(&hook);
  // The veto covers only the scene; the hook's own act still runs for both steps of the 20 000 us.
  hook.allowSceneAct = false;
  pass_after(20000);
  EXPECT_EQ(hook.acts, 2);
  EXPECT_EQ(scene.acts, 0);
  EXPECT_EQ(hook.beforeRenders, 1);
  EXPECT_EQ(hook.afterRenders, 1);
  EXPECT_EQ(scene.draws, 1);
}

TEST_F(WorkCycle, DrawModeOfTheHookCanSwitchOffSceneAndClear)
{
  set_current_scene(&scene);
  set_work_cycle_hook(&hook);
  hook.overrideDrawMode = true;
  // Switching the scene off also drops its beforeDraw, and with clearing off too the frame holds
  // nothing between begin and end.
  hook.drawScene = false;
  hook.clearScreen = false;
  pass_after(10000);
  EXPECT_EQ(scene.beforeDraws, 0);
  EXPECT_EQ(scene.draws, 0);
  EXPECT_EQ(driver.frameCalls(), (std::vector<std::string>{"beginScene", "endScene", "updateScreen"}));
}

TEST_F(WorkCycle, WireframeWrapsTheSceneRendering)
{
  // The draw callback cannot capture, so it reaches the driver through a static pointer, set anew
  // at each run.
  static RecordingDriver *d;
  d = &driver;
  set_current_scene(&scene);
  scene.onDraw = [] { d->log("draw"); };
  debug_wireframe = true;
  pass_after(10000);
  EXPECT_EQ(driver.frameCalls(),
    (std::vector<std::string>{"beginScene", "wireframe on", "draw", "wireframe off", "endScene", "updateScreen"}));
}

TEST_F(WorkCycle, CustomRendererReplacesTheDefaultUntilReset)
{
  struct Renderer final : IWorkCycleRenderer
  {
    void renderScene(IWorkCycleScene *) override { calls++; }
    int calls = 0;
  } renderer;
  set_current_scene(&scene);
  set_scene_renderer(&renderer);
  pass_after(10000);
  EXPECT_EQ(renderer.calls, 1);
  EXPECT_EQ(scene.draws, 0);
  // Null brings the default renderer back, which draws the scene again.
  set_scene_renderer(nullptr);
  pass_after(10000);
  EXPECT_EQ(scene.draws, 1);
}

TEST_F(WorkCycle, LostDeviceSkipsTheFrameAndIsResetNextTime)
{
  // When beginScene fails the drawing returns early, so endScene is not called, but the pass still
  // goes on to present.
  driver.beginOk = false;
  pass_after(10000);
  EXPECT_EQ(driver.count("endScene"), 0);
  EXPECT_EQ(driver.count("updateScreen"), 1);
}

TEST_F(WorkCycle, FailedPresentIsRetriedWaitingAndASecondFailureIsFatal)
{
  // The first present fails, so the next pass opens with a waiting present, which succeeds. The
  // one plain updateScreen counted below is that pass's normal present.
  driver.presentResults = {false, true};
  pass_after(10000);
  driver.calls.clear();
  pass_after(10000);
  EXPECT_EQ(driver.frameCalls().front(), "updateScreen(wait)");
  EXPECT_EQ(driver.count("updateScreen"), 1);

  // Now the waiting retry fails as well, and the following pass ends in the fatal error.
  driver.presentResults = {false, false};
  pass_after(10000);
  std::string text = mvu::fatal_text_of([&] { pass_after(10000); });
  EXPECT_EQ(text, "workCycle/workCycle,130:\n    Driver3d error:\nthe last error");
}

TEST_F(WorkCycle, FirstFpsSampleReportsAtMost4000)
{
  set_work_cycle_hook(&hook);
  work_cycle_draw_fps = true;
  work_cycle_draw(0, 0.f); // the clock does not move: a frame time of 0 counts as 1 us
  EXPECT_EQ(hook.reports, 1);
  // A frame time of 1 us would give 1 000 000 fps, which is cut to 4000.
  EXPECT_FLOAT_EQ(hook.maxFps, 4000.f);
  EXPECT_FLOAT_EQ(hook.minFps, 1000.f); // the minimum starts at 1000
}

TEST_F(WorkCycle, SelectingTheCurrentSceneAgainStillTellsIt)
{
  set_current_scene(&scene);
  set_current_scene(&scene);
  // The second call passes the scene to itself as both the next and the previous one.
  EXPECT_EQ(scene.events, (std::vector<std::string>{"selected", "deselected self", "selected self"}));
  EXPECT_EQ(get_current_scene(), &scene);
}

namespace
{
std::vector<int> performed;
// Queued with new, as the queue deletes an action after performing it. The action with id 1 queues
// a third one from inside its perform.
struct Action final : DelayedAction
{
  explicit Action(int n) : id(n) {}
  void perform() override
  {
    performed.push_back(id);
    if (id == 1)
      add_delayed_action(new Action(3));
  }
  int id;
};
} // namespace

TEST_F(WorkCycle, DelayedActionsRunFirstInFirstOutWithQueuedOnesInTheSameCall)
{
  performed.clear();
  add_delayed_action(new Action(1));
  add_delayed_action(new Action(2));
  add_delayed_action(nullptr);
  perform_delayed_actions();
  EXPECT_EQ(performed, (std::vector<int>{1, 2, 3}));
  // The queue was emptied by the first call, so this one adds nothing.
  perform_delayed_actions();
  EXPECT_EQ(performed.size(), 3u);
}

TEST_F(WorkCycle, ResetIfLostTellsTheCallbackAroundTheReset)
{
  // Logs into the driver's own call list, so its calls and resetDevice appear in one order.
  struct Callback final : DriverResetCallback
  {
    explicit Callback(RecordingDriver &d) : driver(d) {}
    void beforeReset() override { driver.log("before"); }
    void afterReset() override { driver.log("after"); }
    RecordingDriver &driver;
  } callback(driver);

  driver3d_reset_if_lost(); // not lost: nothing
  driver.lost = true;
  driver.canReset = false;
  driver3d_reset_if_lost(); // lost but not yet resettable: nothing
  set_driver3d_reset_callback(&callback);
  driver3d_reset_if_lost();
  driver.canReset = true;
  driver3d_reset_if_lost();
  // Only the last of the four attempts leaves a trace: a device that cannot be reset yet triggers
  // neither the callback nor the reset.
  EXPECT_EQ(driver.frameCalls(), (std::vector<std::string>{"before", "resetDevice", "after"}));

  set_driver3d_reset_callback(nullptr);
  driver.lost = true;
  driver.calls.clear();
  driver3d_reset_if_lost();
  EXPECT_EQ(driver.frameCalls(), std::vector<std::string>{"resetDevice"});
}

TEST_F(WorkCycle, QuitMessageEndsTheProcessWithItsCode)
{
  EXPECT_EXIT(
    {
      PostQuitMessage(3);
      do_work_cycle();
    },
    ::testing::ExitedWithCode(3), "");
}
