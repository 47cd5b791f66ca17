// The game scene's act: the order of the world's systems, and what the pause, the slow-motion timer,
// the hidden flag and the physical world's own pause hold back.
#include <gamePause.h>
#include <gameScene.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The log shared by the recording parts: names in the order they acted. Tests clear it before the
// step they want to look at.
std::vector<std::string> acted;

// Fills a scene slot and logs its name when acted, keeping the last time step it was given.
struct RecordingPart final : GameScenePart
{
  explicit RecordingPart(const char *n) : name(n) {}
  void act(float gdt) override
  {
    acted.push_back(name);
    lastGdt = gdt;
  }
  std::string name;
  float lastGdt = 0;
};

// Static members, because the scene's hook is set to a plain function that carries no object. The
// count lasts for the process, so the test zeroes it first.
struct MotionBlur
{
  static inline int calls = 0;
  static inline float dt = 0;
  static inline TMatrix view;
  static void update(const TMatrix &, const TMatrix &v, float d) { calls++, dt = d, view = v; }
};

bool camera_of_mode(TMatrix &tm)
{
  tm = TMatrix::IDENT;
  tm.col[3] = Point3(1, 2, 3);
  return true;
}

// The position in this table is also the index into the fixture's parts: entry 4 is the physical
// world, which a test reads as parts[4].
const struct
{
  GameSceneSlot slot;
  const char *name;
} slot_names[] = {
  {PART_SCRIPT_SHORTCUTS, "shortcuts"}, {PART_GUI_VISUALS, "gui visuals"}, {PART_CAMERA_FILTERS, "camera filters"},
  {PART_SPARK_TRAILS, "spark trails"}, {PART_PHYS_WORLD, "phys world"}, {PART_GAME_MODE, "game mode"},
  {PART_TIRE_TRACKS, "tire tracks"}, {PART_EXPLOSIONS, "explosions"}, {PART_FX_POOL, "fx pool"},
  {PART_ANIM_OBJECTS, "anim objects"}, {PART_TRAFFIC, "traffic"}, {PART_PEDESTRIANS, "pedestrians"},
  {PART_FANS, "fans"}, {PART_GAME_CAMERA, "game camera"},
};

class GameSceneAct : public testing::Test
{
protected:
  // The scene gets raw pointers while the fixture's parts own the objects.
  void SetUp() override
  {
    for (const auto &s : slot_names)
    {
      parts.emplace_back(new RecordingPart(s.name));
      scene.setPart(s.slot, parts.back().get());
    }
    acted.clear();
  }
  // The scene outlives the test, so its slots are emptied before the parts are destroyed, and its
  // flags, timer, hooks and pause are reset for the next test.
  void TearDown() override
  {
    for (const auto &s : slot_names)
      scene.setPart(s.slot, nullptr);
    scene.hidden = false;
    scene.slowMotionTimer = 0;
    scene.physWorldPaused = false;
    scene.getControlCameraTm = nullptr;
    scene.updateMotionBlur = nullptr;
    resume_game();
  }
  std::vector<std::unique_ptr<RecordingPart>> parts;
  GameScene &scene = game_scene();
};

// The parts that act in every held state tested below, the full pause included; they come first in
// the order.
const std::vector<std::string> always = {"shortcuts", "gui visuals"};
std::vector<std::string> with_always(std::vector<std::string> rest)
{
  std::vector<std::string> all = always;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}
} // namespace

TEST_F(GameSceneAct, RunsTheWorldInItsOrder)
{
  scene.act();
  EXPECT_EQ(acted, with_always({"camera filters", "spark trails", "phys world", "game mode", "tire tracks", "explosions",
                     "fx pool", "anim objects", "traffic", "pedestrians", "fans", "game camera"}));
  // The act step is in microseconds: times 0.000001 gives seconds, and times the game speed gives
  // the game step the parts receive.
  EXPECT_FLOAT_EQ(parts[4]->lastGdt, work_cycle_act_step * 0.000001f * work_cycle_game_speed);
}

// Each row sets all four states, so nothing carries over from the row before. The physical world's
// own pause still lets its part act, but holds back traffic, pedestrians and fans.
TEST_F(GameSceneAct, HeldStatesLeaveOnlyWhatMustRun)
{
  const struct
  {
    const char *what;
    bool paused, hidden, physPaused;
    float slowMotion;
    std::vector<std::string> expected;
  } cases[] = {
    {"paused", true, false, false, 0.f, always},
    {"hidden", false, true, false, 0.f, with_always({"game camera"})},
    {"slow motion", false, false, false, 2.f, with_always({"game camera"})},
    {"physical world paused", false, false, true, 0.f,
      with_always({"camera filters", "spark trails", "phys world", "game mode", "tire tracks", "explosions", "fx pool",
        "anim objects", "game camera"})},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    c.paused ? pause_game() : resume_game();
    scene.hidden = c.hidden;
    scene.physWorldPaused = c.physPaused;
    scene.slowMotionTimer = c.slowMotion;
    acted.clear();
    scene.act();
    EXPECT_EQ(acted, c.expected);
  }
}

// The timer starts at 2.5 steps. A paused act leaves it alone, two running acts bring it to 0.5,
// and the third stops at 0 instead of going to -0.5.
TEST_F(GameSceneAct, SlowMotionCountsDownInGameTimeAndNotWhilePaused)
{
  const float gdt = work_cycle_act_step * 0.000001f * work_cycle_game_speed;
  scene.slowMotionTimer = 2.5f * gdt;
  pause_game();
  scene.act();
  EXPECT_FLOAT_EQ(scene.slowMotionTimer, 2.5f * gdt);
  resume_game();
  scene.act();
  scene.act();
  EXPECT_NEAR(scene.slowMotionTimer, 0.5f * gdt, 1e-7f);
  acted.clear();
  scene.act(); // reaches 0 in this step: the world runs again
  EXPECT_FLOAT_EQ(scene.slowMotionTimer, 0.f);
  // Of the 14 slots 2 act in any case, so the other 12 show that the whole world ran.
  EXPECT_EQ(acted.size(), with_always({}).size() + 12);
}

// The blur is handed the view matrix, the inverse of the camera's: a camera at (1, 2, 3) gives a
// translation of (-1, -2, -3).
TEST_F(GameSceneAct, MotionBlurGetsTheModesCameraEvenWhilePaused)
{
  scene.getControlCameraTm = camera_of_mode;
  scene.updateMotionBlur = MotionBlur::update;
  pause_game();
  MotionBlur::calls = 0;
  scene.act();
  EXPECT_EQ(MotionBlur::calls, 1);
  EXPECT_FLOAT_EQ(MotionBlur::dt, work_cycle_act_step * 0.000001f); // real step, not game step
  EXPECT_EQ(MotionBlur::view.col[3], Point3(-1, -2, -3));
}

// A camera that moves one metre along x with every act step of its follower (here: every call).
struct MovingCamera
{
  static inline float x = 0;
  static bool get(TMatrix &tm)
  {
    tm = TMatrix::IDENT;
    tm.col[3] = Point3(x, 0, 0);
    return true;
  }
};

// Notes the camera position it sees, then moves the camera, so a later step that still used the
// old position would log the same number twice.
struct CameraReader final : GameScenePart
{
  void act(float) override
  {
    seen.push_back(current_camera_pos.x);
    MovingCamera::x += 1;
  }
  std::vector<float> seen;
};

TEST_F(GameSceneAct, TheWorldSeesTheCameraOfTheLastStepWithoutFramesBetween)
{
  // Four steps in one work cycle, no frame between them: each step's traffic sees the camera the step
  // before left, as it would with a frame after every step.
  CameraReader traffic;
  scene.setPart(PART_TRAFFIC, &traffic);
  scene.getControlCameraTm = MovingCamera::get;
  MovingCamera::x = 10;
  scene.act();
  scene.act();
  scene.act();
  scene.act();
  // The reader is a local, so its slot is emptied here; TearDown runs after it is gone.
  scene.setPart(PART_TRAFFIC, nullptr);
  EXPECT_EQ(traffic.seen, (std::vector<float>{10, 11, 12, 13}));
}

// Clears the slots that act even when paused as well, so a step with no parts at all must pass.
TEST_F(GameSceneAct, EmptySlotsAreSkipped)
{
  for (const auto &s : slot_names)
    scene.setPart(s.slot, nullptr);
  scene.act();
  EXPECT_TRUE(acted.empty());
}
