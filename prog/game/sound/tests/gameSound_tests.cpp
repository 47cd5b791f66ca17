// Start-up from the settings, the category functions (a category at 0 heard silent) and the
// listener's averaged velocity.
#include "gameSoundTestUtil.h"
#include <soundEvent.h>
#include <fmod/fmod_event.hpp>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace soundtest;

namespace
{
// Sound is not started in a SetUp, so that each test can first write the settings it wants
// start-up to read. TearDown stops it and clears them.
struct GameSound : ::testing::Test
{
  FakeWorld world;
  void TearDown() override { stop_sound(); }
  DataBlock &sound() { return *test_settings().addBlock("sound"); }
  bool muted(const char *name)
  {
    FMOD::EventCategory *c = nullptr;
    bool mute = false;
    EXPECT_EQ(fmod_event_system->getCategory(name, &c), FMOD_OK);
    c->getMute(&mute);
    return mute;
  }
  float volume(const char *name)
  {
    FMOD::EventCategory *c = nullptr;
    float v = -1;
    fmod_event_system->getCategory(name, &c);
    c->getVolume(&v);
    return v;
  }
  float listener_speed_x()
  {
    FMOD_VECTOR vel;
    fmod_inspect::listener(nullptr, &vel, nullptr, nullptr);
    return vel.x;
  }
};
} // namespace

struct GameSoundChannels : GameSound, ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(GameSoundChannels, FromTheSettingsAtLeastSixteen)
{
  sound().setInt("max_channels", GetParam().first);
  start_sound(world);
  EXPECT_EQ(fmod_inspect::max_channels(), GetParam().second);
}
// A request for 8 is raised to 16; 16 itself and larger counts pass unchanged.
INSTANTIATE_TEST_SUITE_P(Counts, GameSoundChannels,
  ::testing::Values(std::pair{8, 16}, std::pair{200, 200}, std::pair{64, 64}, std::pair{16, 16}));

TEST_F(GameSound, DefaultsWithoutASoundBlock)
{
  start_sound(world);
  EXPECT_EQ(fmod_inspect::max_channels(), 64);
  EXPECT_TRUE(fmod_inspect::reverb_state().active); // "enable_reverb" on
}

TEST_F(GameSound, DisabledStaysSilent)
{
  sound().setBool("fmod_sound_enable", false);
  start_sound(world);
  EXPECT_EQ(fmod_event_system, nullptr);
  // With no event system, the frame update and the category calls must all return without effect.
  update_sound(0.016f);
  set_sound_category_mute("master", false);
  set_sound_category_volume("sfx", 0.5f);
  // An active reverb would have traced five rays in that update.
  EXPECT_EQ(world.rays, 0);
  EXPECT_EQ(simple_sound_api->createSound("x.wav"), reinterpret_cast<void *>(0x0BAD0000));
}

TEST_F(GameSound, MasterMutedUntilTheShellUnmutesAndVolumesFromSettings)
{
  // The settings are percentages, so 50 becomes 0.5; engines has no setting and stays at 1.
  sound().setReal("fxVolume", 50);
  sound().setReal("guiVolume", 25);
  start_sound(world);
  ASSERT_NE(fmod_event_system, nullptr);
  EXPECT_TRUE(muted("master"));
  EXPECT_NEAR(volume("sfx"), 0.5f, 1e-6);
  EXPECT_NEAR(volume("engines"), 1.0f, 1e-6);
  EXPECT_NEAR(volume("gui"), 0.25f, 1e-6);
  set_sound_category_mute("master", false);
  EXPECT_FALSE(muted("master"));
  set_sound_category_volume("engines", 0.3f);
  EXPECT_NEAR(volume("engines"), 0.3f, 1e-6);
  set_sound_category_mute("nothing", true); // missing categories do nothing
}

TEST_F(GameSound, ListenerVelocityRampsOverFiftyFrames)
{
  start_sound(world);
  const float speed = 10.0f, dt = 0.1f;
  // The camera moves one unit per frame, which is 10 units a second. The first frame has no
  // earlier position to measure from, hence n - 1 samples over a fixed 50: 2.0 at n = 11, and the
  // full 10 from n = 51.
  for (int n = 1; n <= 60; n++)
  {
    world.camera.col[3].x = speed * dt * float(n);
    update_sound(dt);
    float expected = speed * float(std::min(n - 1, 50)) / 50.0f;
    EXPECT_NEAR(listener_speed_x(), expected, 1e-3) << n;
  }
  FMOD_VECTOR pos;
  fmod_inspect::listener(&pos, nullptr, nullptr, nullptr);
  // The position is the camera's own, not an average: 60 frames of one unit.
  EXPECT_NEAR(pos.x, 60.0f, 1e-4);
}

TEST_F(GameSound, ZeroTimeFramesStayOutOfTheAverage)
{
  start_sound(world);
  // Four steps of 1 unit a second over 50 slots, so the velocity here is 0.08.
  for (int n = 1; n <= 5; n++)
  {
    world.camera.col[3].x = float(n);
    update_sound(1.0f);
  }
  float before = listener_speed_x();
  world.camera.col[3].x = 100; // moved in no time
  update_sound(0.0f);
  EXPECT_TRUE(std::isfinite(listener_speed_x()));
  EXPECT_NEAR(listener_speed_x(), before, 1e-5);
  // A negative time must be left out just like a zero one.
  update_sound(-0.5f);
  world.camera.col[3].x = 101;
  update_sound(1.0f);
  EXPECT_TRUE(std::isfinite(listener_speed_x()));
  // One more sample of 1 adds 0.02. This also shows that the camera position was still taken over
  // in the frames without time: measured from 5, the step would be 96 and add 1.92.
  EXPECT_NEAR(listener_speed_x(), before + 1.0f / 50.0f, 1e-4);
}

TEST_F(GameSound, ATeleportShowsForExactlyFiftyFrames)
{
  start_sound(world);
  update_sound(0.1f);
  world.camera.col[3].z = 50;
  // A jump of 50 units in 0.1 s is one sample of 500, which adds 10 to the average for as long as
  // it stays in the ring.
  update_sound(0.1f);
  EXPECT_NEAR(listener_speed_x(), 0, 1e-6);
  FMOD_VECTOR vel;
  // The jump's own update and these 49 make up the fifty frames; the update after the loop pushes
  // the sample out.
  for (int n = 1; n < 50; n++)
  {
    update_sound(0.1f);
    fmod_inspect::listener(nullptr, &vel, nullptr, nullptr);
    ASSERT_NEAR(vel.z, 500.0f / 50.0f, 1e-3) << n;
  }
  update_sound(0.1f);
  fmod_inspect::listener(nullptr, &vel, nullptr, nullptr);
  EXPECT_NEAR(vel.z, 0, 1e-3);
}

namespace
{
// Without the reverb, whose tail rings on after a sound falls silent.
struct CategoryVolumes : AudibleSound
{
  void SetUp() override
  {
    // Must come before the base SetUp, which starts the sound from these settings.
    test_settings().addBlock("sound")->setBool("enable_reverb", false);
    AudibleSound::SetUp();
  }
  // The loudest sample of ms of the output.
  static float peak(int ms)
  {
    // Renders without updating the event system, so a volume change has to be brought in by
    // advance_ms before measuring.
    std::vector<float> out(size_t(44100 * ms / 1000) * 2);
    fmod_inspect::render(out.data(), int(out.size() / 2));
    float most = 0;
    for (float v : out)
      most = std::max(most, std::fabs(v));
    return most;
  }
};
} // namespace

// What the Options page's sliders set: a category at 0 is silent on the output while the others play
// on, and its sound comes back with its volume.
TEST_F(CategoryVolumes, ACategoryAtZeroIsSilentOnTheOutput)
{
  // One looping event per category, so that all three are still playing in the last round.
  const struct
  {
    const char *category, *group, *event;
  } cases[] = {{"sfx", "sounds/fx", "whoosh"}, {"engines", "sounds/fx", "horn"}, {"gui", "sounds/gui", "tick"}};
  std::vector<std::unique_ptr<SoundEvent>> sounds;
  for (const auto &c : cases)
  {
    sounds.push_back(std::make_unique<SoundEvent>(c.group, c.event));
    sounds.back()->play();
    // Set after play, because a position is dropped while there is no instance. One unit ahead is
    // well within the 3-D events' reach.
    Point3 ahead(0, 0, 1);
    sounds.back()->set3DAttributes(ahead, Point3());
  }
  for (size_t i = 0; i < std::size(cases); i++)
  {
    SCOPED_TRACE(cases[i].category);
    // Every category is set again in each round, so this one also has to come back from the 0 that
    // an earlier round may have given it.
    for (size_t j = 0; j < std::size(cases); j++)
      set_sound_category_volume(cases[j].category, j == i ? 1.0f : 0.0f);
    advance_ms(20); // the event system's update takes the change to the output
    EXPECT_GT(peak(50), 0.05f); // it alone plays
    set_sound_category_volume(cases[i].category, 0.0f);
    advance_ms(20);
    // Exact silence can be expected only because the reverb is off.
    EXPECT_EQ(peak(50), 0.0f);
    // The voice itself tells a muted sound from a stopped one, which the output alone cannot.
    fmod_inspect::Voice v;
    ASSERT_TRUE(fmod_inspect::event_voice(sounds[i]->getEvent(), &v));
    EXPECT_TRUE(v.playing); // silent, not stopped
    EXPECT_EQ(v.gain, 0.0f);
  }
}
