// Occlusion sounds against walls, posts and cars; the wheel-skid sound; the segment-box test.
#include "gameSoundTestUtil.h"
#include <fakeCar.h>
#include <occlusionSound.h>
#include <cmath>

using namespace soundtest;

namespace
{
struct Occlusion : AudibleSound
{
  static float value(SoundEvent &s, const char *name)
  {
    FMOD::EventParameter *p = nullptr;
    float v = -1;
    if (s.isPlaying() && s.getEvent()->getParameter(name, &p) == FMOD_OK)
      p->getValue(&v);
    return v;
  }
};

// A wall on the +x side at the given distance (negative: none).
std::function<float(const Point3 &, const Point3 &)> wall_at(const float *distance)
{
  return [distance](const Point3 &, const Point3 &dir) { return dir.x > 0.5f ? *distance : -1.0f; };
}
} // namespace

TEST(SegmentBoxEntry, SlabTest)
{
  Point3 lo(0, 0, 0), hi(1, 1, 1);
  struct
  {
    Point3 origin, dir;
    float length;
    bool hit;
    float entry;
  } cases[] = {
    {{-1, 0.5f, 0.5f}, {1, 0, 0}, 4, true, 0.25f},
    {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 4, true, 0.0f}, // starts inside
    {{2, 0.5f, 0.5f}, {-1, 0, 0}, 4, true, 0.25f},
    {{-1, 2, 0.5f}, {1, 0, 0}, 4, false, 0},
    {{-3, 0.5f, 0.5f}, {1, 0, 0}, 2, false, 0}, // ends short of it
    {{-1, -1, 0.5f}, {1, 1, 0}, 4, true, 0.25f},
  };
  for (auto &c : cases)
  {
    float f = -1;
    EXPECT_EQ(segment_box_entry(lo, hi, c.origin, c.dir, c.length, f), c.hit);
    if (c.hit)
    {
      EXPECT_NEAR(f, c.entry, 1e-6);
    }
  }
}

TEST_F(Occlusion, OpenRoadAndAContinuousWallStaySilent)
{
  OcclusionSound right("sounds/fx", "occlusion", 1);
  float distance = -1;
  world.hit = wall_at(&distance);
  for (int frame = 0; frame < 30; frame++)
    right.update(Point3(0, 0, float(frame)), Point3(1, 0, 0), Point3(0, 0, 20));
  EXPECT_FALSE(right.isPlaying());
  OcclusionSound along("sounds/fx", "occlusion", 1);
  distance = 3;
  for (int frame = 0; frame < 10; frame++) // joining the wall slowly
    along.update(Point3(0, 0, float(frame)), Point3(1, 0, 0), Point3(0, 0, 2));
  for (int frame = 0; frame < 30; frame++)
    along.update(Point3(0, 0, float(frame)), Point3(1, 0, 0), Point3(0, 0, 20));
  EXPECT_FALSE(along.isPlaying());
  EXPECT_EQ(world.rays, 70 * 5);
}

TEST_F(Occlusion, PostsRushingPastStartIt)
{
  OcclusionSound right("sounds/fx", "occlusion", 1);
  float distance = -1;
  world.hit = wall_at(&distance);
  float lastD = 10;
  int frame = 0;
  for (; frame < 10 && !right.isPlaying(); frame++)
  {
    distance = frame % 2 ? 2.0f : -1.0f; // 10, 2, 10, 2 ...
    lastD = distance < 0 ? 10 : distance;
    right.update(Point3(0, 0, float(frame)), Point3(1, 0, 0), Point3(0, 0, 20));
  }
  ASSERT_TRUE(right.isPlaying());
  EXPECT_EQ(frame, 2); // one change of 8 over ten updates already averages 0.8
  EXPECT_NEAR(value(right, "intensity"), 0.4f, 1e-6);
  // "dist" starts at the distance of that update and only falls to the ring average (of a ring
  // that started at zero).
  float a = (10 + lastD) / 5.0f;
  EXPECT_NEAR(value(right, "dist"), std::min(lastD, a), 1e-5);
  EXPECT_NEAR(value(right, "pan"), (0.5f + a / 20.0f) * 1, 1e-5);
  EXPECT_NEAR(value(right, "vel"), (6 * 0.7f + 6) * 3.6f, 1e-3);
  // Slow: nothing starts.
  OcclusionSound left("sounds/fx", "occlusion", -1);
  for (int f = 0; f < 10; f++)
  {
    distance = f % 2 ? 2.0f : -1.0f;
    left.update(Point3(), Point3(1, 0, 0), Point3(0, 0, 2.9f));
  }
  EXPECT_FALSE(left.isPlaying());
  // Fast on the left too: each side sounds from its own side of the listener.
  for (int f = 0; f < 10 && !left.isPlaying(); f++)
  {
    distance = f % 2 ? 2.0f : -1.0f;
    left.update(Point3(), Point3(1, 0, 0), Point3(0, 0, 20)); // the test's wall answers any side
  }
  ASSERT_TRUE(left.isPlaying());
  fmod_inspect::Voice l = {}, r = {};
  ASSERT_TRUE(fmod_inspect::event_voice(left.getEvent(), &l));
  ASSERT_TRUE(fmod_inspect::event_voice(right.getEvent(), &r));
  EXPECT_TRUE(l.relative && r.relative);
  EXPECT_LT(l.position.x, -0.5f);
  EXPECT_GT(r.position.x, 0.5f);
}

TEST_F(Occlusion, OtherCarsAreObstaclesButNotTheOwnOne)
{
  OcclusionSound right("sounds/fx", "occlusion", 1);
  FakeController controller;
  FakeDriver me, other;
  me.controller = &controller;
  FakeCar own, ai;
  own.player = &me;
  ai.player = &other;
  own.box.lim[0] = Point3(1, 0, -1), own.box.lim[1] = Point3(2, 1, 1);
  ai.box = own.box;
  ai.speed = Point3(0, 0, 25);
  world.localController = &controller;
  world.cars = {&own};
  for (int frame = 0; frame < 12; frame++)
    right.update(Point3(), Point3(1, 0, 0), Point3(0, 0, 20));
  EXPECT_FALSE(right.isPlaying()); // its own car is never its obstacle
  world.cars = {&own, &ai};
  right.update(Point3(), Point3(1, 0, 0), Point3(0, 0, 20));
  ASSERT_TRUE(right.isPlaying());
  EXPECT_NEAR(value(right, "dist"), 1.0f, 1e-5); // the box's near face
  // The relative speed is the difference of velocities: 5, smoothed from 20s before.
  float smoothed = 0;
  for (int i = 0; i < 12; i++)
    smoothed = smoothed * 0.7f + 20 * 0.3f;
  smoothed = smoothed * 0.7f + 5 * 0.3f;
  EXPECT_NEAR(value(right, "vel"), smoothed * 3.6f, 1e-3);
}

TEST_F(Occlusion, SkidFollowsTheTenFrameAverageOneFrameLate)
{
  WheelSkidSound skid;
  Point3 pos(5, 0, 0), vel(1, 0, 0);
  skid.addSlide(pos, vel, 7.1f); // below 7.2: never counts
  update_wheel_skid_sounds(0.016f);
  skid.addSlide(pos, vel, 7.2f);
  update_wheel_skid_sounds(0.016f);
  update_wheel_skid_sounds(0.016f); // average 0.72 now
  EXPECT_FALSE(skid.event().isPlaying());
  for (int i = 0; i < 8; i++)
    update_wheel_skid_sounds(0.016f);
  int frames = 0;
  while (!skid.event().isPlaying() && frames < 10)
  {
    skid.addSlide(pos, vel, 3.0f); // ignored
    skid.addSlide(pos, vel, 10.0f);
    update_wheel_skid_sounds(0.016f);
    frames++;
  }
  EXPECT_EQ(frames, 2); // the first 10 enters the ring, the next update sees 1.0
  FMOD::EventParameter *speed = nullptr;
  float v = 0;
  skid.event().getEvent()->getParameterByIndex(-1, &speed);
  speed->getValue(&v);
  EXPECT_NEAR(v, 3.6f, 1e-5);
  fmod_inspect::Voice voice;
  ASSERT_TRUE(fmod_inspect::event_voice(skid.event().getEvent(), &voice));
  EXPECT_EQ(voice.position.x, 5);
  // Two frames at 10 in the ring: the average stays at 1 or above until both have left it, and the
  // sound stops one update later.
  int quiet = 0;
  while (skid.event().isPlaying() && quiet < 20)
  {
    update_wheel_skid_sounds(0.016f);
    quiet++;
  }
  EXPECT_EQ(quiet, 11);
}
