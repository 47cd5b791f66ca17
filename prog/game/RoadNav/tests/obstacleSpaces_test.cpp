// The registry of obstacle spaces, the static level's space and the stop points.
#include <obstacleSpace.h>
#include <stopPoints.h>

#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <rtDumpBuilder.h>
#include <scene/mvu_sceneRayTracers.h>

#include <gtest/gtest.h>

namespace
{
// No road exists at this address; it only stands for "a road is given" and must not be
// dereferenced.
BaseRoad *const some_road = reinterpret_cast<BaseRoad *>(0x10);

// The hook is a plain function without arguments, so it can reach a test's tracers only through
// this variable.
SceneRayTracers *wall_tracers = nullptr;
SceneRayTracers *the_wall() { return wall_tracers; }

// A wall across x = 5, facing the origin.
void load_wall(SceneRayTracers &rts)
{
  // Two triangles with a common diagonal form a square over y and z from -10 to 10, so a ray from
  // the origin along x meets it at distance 5.
  RtSoup s;
  s.materials = {"wall"};
  s.addTriangle({5, -10, -10}, {5, -10, 10}, {5, 10, -10});
  s.addTriangle({5, 10, -10}, {5, -10, 10}, {5, 10, 10});
  const std::vector<uint8_t> payload = rt_section_payload(s);
  MemoryLoadStream cb(payload.data(), int(payload.size()));
  // A failed ASSERT leaves only load_wall, not the calling test, and needs a function that returns
  // void.
  ASSERT_GE(rts.addFromStream(cb, -1), 0);
}
} // namespace

TEST(ObstacleSpaces, RegistryKeepsOrderAndForgetsGoneSpaces)
{
  // This is a reference to the live list, so the size checks below see spaces come and go without
  // asking for it again.
  const Tab<ObstacleSpace *> &spaces = obstacle_spaces();
  ASSERT_GE(spaces.size(), 1);
  EXPECT_NE(dynamic_cast<StaticWorldObstacles *>(spaces[0]), nullptr) << "the static level comes first";
  const int before = spaces.size();
  {
    StopPoints a, b;
    ASSERT_EQ(spaces.size(), before + 2);
    EXPECT_EQ(spaces[before], &a);
    EXPECT_EQ(spaces[before + 1], &b);
  }
  // The end of the scope destroyed a and b, and that must take them off the list, or it would keep
  // pointers to dead objects.
  EXPECT_EQ(spaces.size(), before);
}

TEST(ObstacleSpaces, StaticWorldStopsRaysWithoutRoad)
{
  SceneRayTracers rts;
  load_wall(rts);
  wall_tracers = &rts;
  level_ray_tracers_hook = the_wall;
  ObstacleSpace *world = obstacle_spaces()[0];

  float d = 20;
  EXPECT_EQ(world->traceObstacle(Point3(0, 0, 0), Point3(1, 0, 0), nullptr, d), world);
  EXPECT_NEAR(d, 5, 1e-4);
  // The distance is both input and output: the hit cut it to 5, so it is set again before the next
  // ray.
  d = 20;
  EXPECT_EQ(world->traceObstacle(Point3(0, 0, 0), Point3(1, 0, 0), some_road, d), nullptr) << "a road ray ignores the level";
  EXPECT_EQ(d, 20);
  d = 4;
  EXPECT_EQ(world->traceObstacle(Point3(0, 0, 0), Point3(1, 0, 0), nullptr, d), nullptr) << "short of the wall";
  EXPECT_EQ(world->getObstacleMass(world), 1000000.f);

  // Besides testing the case without a level, this detaches rts, which dies with the test, from
  // the hook.
  level_ray_tracers_hook = nullptr;
  d = 20;
  EXPECT_EQ(world->traceObstacle(Point3(0, 0, 0), Point3(1, 0, 0), nullptr, d), nullptr) << "no level";
}

// The limit is strict: in the last case the ray runs at z = -1 and the second point lies at z =
// -0.5, which is 0.5 m and no hit. Both numbers are exact in binary, so rounding does not blur the
// case.
TEST(ObstacleSpaces, StopPointsNearTheSegment)
{
  StopPoints sp;
  sp.addStopPoint(Point3(5, 0, 0.4f));  // beside the segment
  sp.addStopPoint(Point3(5, 0, -0.5f)); // just too far
  struct Case
  {
    Point3 from, dir;
    float dist;
    BaseRoad *road;
    int hit; // index of the point, -1 none
  } cases[] = {
    {{0, 0, 0}, {1, 0, 0}, 10, nullptr, 0},
    {{0, 0, 0}, {1, 0, 0}, 10, some_road, -1},
    {{0, 0, 0}, {1, 0, 0}, 0, nullptr, -1},
    {{0, 0, 0}, {1, 0, 0}, 4.6f, nullptr, -1},   // ends 0.57 m from the first point, measured to the end
    {{5.2f, 0, 0}, {1, 0, 0}, 10, nullptr, 0},  // the point behind the start: 0.45 m to the start
    {{0, 0, -0.9f}, {1, 0, 0}, 10, nullptr, 1}, // 0.4 m from the second point
    {{0, 0, -1}, {1, 0, 0}, 10, nullptr, -1},   // 0.5 m from the second point
  };
  for (const Case &c : cases)
  {
    float d = c.dist;
    void *hit = sp.traceObstacle(c.from, c.dir, c.road, d);
    EXPECT_EQ(hit, c.hit < 0 ? nullptr : &sp.points[c.hit]) << c.from.x << " " << c.from.z << " " << c.dist;
    EXPECT_EQ(d, c.dist) << "the distance is kept";
  }
}

TEST(ObstacleSpaces, StopPointsLoadTheirBlock)
{
  StopPoints sp;
  sp.addStopPoint(Point3(9, 9, 9));
  DataBlock none;
  const char none_text[] = "other{ a:p3=1,2,3; }";
  ASSERT_TRUE(none.loadTextCopy(none_text, int(sizeof(none_text) - 1), nullptr));
  sp.load(none);
  ASSERT_EQ(sp.points.size(), 1) << "no stopPoints block: unchanged";

  DataBlock blk;
  const char text[] = "stopPoints{ a:p3=1,2,3; b:p3=4,5,6; c:i=7; }\nstopPoints{ d:p3=0,0,1; }";
  ASSERT_TRUE(blk.loadTextCopy(text, int(sizeof(text) - 1), nullptr));
  sp.load(blk);
  // The three come from the first stopPoints child alone: the older point (9, 9, 9) is cleared and
  // the second child is not read.
  ASSERT_EQ(sp.points.size(), 3);
  EXPECT_EQ(sp.points[0], Point3(1, 2, 3));
  EXPECT_EQ(sp.points[1], Point3(4, 5, 6));
  EXPECT_EQ(sp.points[2], Point3(0, 0, 0)) << "a parameter of another type";
}
