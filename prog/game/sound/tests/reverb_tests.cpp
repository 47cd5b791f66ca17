// Reverb blending between "city" and "tunnel" by the rays above the camera.
#include "gameSoundTestUtil.h"
#include <soundReverb.h>
#include <fmod/fmod_event.hpp>

using namespace soundtest;

namespace
{
struct Reverb : ::testing::Test
{
  FakeWorld world;
  void SetUp() override { start_sound(world); }
  void TearDown() override { stop_sound(); }
  FMOD_REVERB_PROPERTIES city()
  {
    FMOD::EventReverb *r = nullptr;
    FMOD_REVERB_PROPERTIES p = {};
    fmod_event_system->getReverb("city", &r);
    r->getProperties(&p);
    return p;
  }
};

// A roof at this height above the camera (straight up only) or everywhere within the distance.
std::function<float(const Point3 &, const Point3 &)> roof(float height, bool diagonals)
{
  return [=](const Point3 &, const Point3 &dir) { return dir.y > 0.99f || diagonals ? height : -1.0f; };
}
} // namespace

TEST_F(Reverb, BlendFollowsTheRaysWithADeadBand)
{
  SoundReverb reverb;
  ASSERT_TRUE(reverb.init());
  EXPECT_TRUE(fmod_inspect::reverb_state().active);
  FMOD_REVERB_PROPERTIES open = city();
  reverb.update(0.016f, world.camera);
  EXPECT_EQ(reverb.blend(), 0);
  EXPECT_EQ(city().DecayTime, open.DecayTime); // untouched in the open

  world.hit = roof(5, false); // 5 + 4 x 20 = 85
  reverb.update(0.016f, world.camera);
  EXPECT_NEAR(reverb.blend(), 0.225f, 1e-5);
  FMOD_REVERB_PROPERTIES half = city();
  EXPECT_NEAR(half.DecayTime, 0.775f * 1.0f + 0.225f * 6.0f, 1e-5);
  EXPECT_EQ(half.Room, int(-1000 * 0.775f - 2000 * 0.225f));
  EXPECT_NEAR(fmod_inspect::reverb_state().decayTime, half.DecayTime, 1e-4);

  world.hit = roof(4.9f, false); // k 0.24: inside the dead band
  reverb.update(0.016f, world.camera);
  EXPECT_NEAR(reverb.blend(), 0.225f, 1e-5);

  world.hit = roof(6, true); // 30: a tunnel
  reverb.update(0.016f, world.camera);
  EXPECT_EQ(reverb.blend(), 1.0f);
  EXPECT_EQ(city().Room, -2000);
  EXPECT_EQ(city().Environment, 2);
  EXPECT_EQ(city().DecayTime, 6.0f);
  EXPECT_EQ(world.rays, 20);
}

TEST_F(Reverb, IntFieldsTruncateTowardZero)
{
  SoundReverb reverb;
  ASSERT_TRUE(reverb.init());
  // k = 0.3333: sum = 100 - 100 x 0.3333 / 1.5 = 77.78, from three open rays and two at 8.89.
  world.hit = [](const Point3 &, const Point3 &dir) { return dir.x > 0.1f ? 8.8889f : -1.0f; };
  reverb.update(0.016f, world.camera);
  EXPECT_NEAR(reverb.blend(), 0.3333f, 1e-3);
  EXPECT_EQ(city().Room, -1333);
}

TEST_F(Reverb, NeedsBothPresets)
{
  stop_sound();
  SoundReverb none;
  EXPECT_FALSE(none.init()); // no event system
  start_sound(world);
  SoundReverb fine;
  EXPECT_TRUE(fine.init());
}
