// Obstacle maps: the fan of rays, their tracing against the spaces and the roads, the time to an
// obstacle and the smoothing over neighbouring rays.
#include "roadTestMaps.h"
#include <obstacleMap.h>
#include <obstacleSpace.h>

namespace
{
// Straight rays from the origin along (1, 0, x), length units along x.
struct LineRays final : IObstacleRaysGenerator
{
  Point3 origin;
  int rays = 11, nodes = 5;
  float length = 40;
  void init(const TMatrix &, const Point3 &) override {}
  void getRayNode(Point3 &out, float t, float x) override { out = origin + Point3(length * t, 0, x * length * t); }
  float getAngle(float x) override { return x * 0.5f; }
  float getLength(float) override { return length; }
  int nRays() override { return rays; }
  int nNodes() override { return nodes; }
  Point3 getOrigin() override { return origin; }
};

// A wall across x = at: every segment reaching it stops there.
struct Wall final : ObstacleSpace
{
  float at;
  float mass;
  Point3 velocity;
  Wall(float at_, float mass_, Point3 velocity_ = Point3()) : at(at_), mass(mass_), velocity(velocity_) {}
  void *traceObstacle(const Point3 &from, const Point3 &dir, BaseRoad *, float &distance) override
  {
    if (dir.x <= 0 || from.x > at || from.x + dir.x * distance < at)
      return nullptr;
    distance = (at - from.x) / dir.x;
    return this;
  }
  Point3 getObstacleVelocity(void *) override { return velocity; }
  float getObstacleMass(void *) override { return mass; }
};
} // namespace

TEST_F(RoadMapTest, TheFanHasACentreRay)
{
  LineRays gen;
  ObstacleMap map;
  for (int asked : {10, 11})
  {
    gen.rays = asked;
    map.update(gen, nullptr, nullptr);
    ASSERT_EQ(map.rays.size(), 11u) << asked;
    for (int i = 0; i < 11; i++)
    {
      EXPECT_FLOAT_EQ(map.rays[size_t(i)].x, float(i - 5) / 5.f) << i;
      EXPECT_FLOAT_EQ(map.rays[size_t(i)].angle, float(i - 5) / 10.f);
      EXPECT_EQ(map.rays[size_t(i)].length, 40);
    }
  }
  gen.rays = 1;
  map.update(gen, nullptr, nullptr);
  ASSERT_EQ(map.rays.size(), 1u);
  EXPECT_EQ(map.rays[0].x, 0) << "a single ray is the centre";
}

TEST_F(RoadMapTest, RaysWithoutRoadSeeTheLevelAndStopPoints)
{
  LineRays gen;
  gen.rays = 3;
  StopPoints stops;
  stops.addStopPoint(Point3(30, 0, 0.4f)); // beside the centre ray
  ObstacleMap map;
  map.update(gen, nullptr, nullptr);
  const ObstacleRay &centre = map.rays[1];
  ASSERT_EQ(centre.nodes.size(), 3u) << "t = 0, 0.5 and 1";
  EXPECT_EQ(centre.nodes[1], Point3(20, 0, 0));
  EXPECT_EQ(centre.mass, 1000000.f) << "the stop point";
  EXPECT_EQ(centre.hitNode, 2);
  EXPECT_EQ(centre.nodes[2], Point3(40, 0, 0)) << "a stop point keeps the distance";
  EXPECT_EQ(map.rays[0].mass, 0);

  // Along a road the ray has all its nodes and sees neither.
  RoadMap *roads = load_road_map(road_row(1));
  gen.origin = Point3(5, 0, 5);
  gen.length = 4;
  stops.points[0] = Point3(7, 0, 5);
  map.update(gen, roads->roads[0].get(), nullptr);
  ASSERT_EQ(map.rays[1].nodes.size(), 5u);
  EXPECT_EQ(map.rays[1].mass, 0);
  EXPECT_EQ(map.rays[1].hitNode, 4);
  gen.nodes = 1;
  map.update(gen, roads->roads[0].get(), nullptr);
  EXPECT_EQ(map.rays[1].nodes.size(), 1u) << "fewer than two nodes: the origin alone";
  EXPECT_EQ(map.rays[1].mass, 0);
}

TEST_F(RoadMapTest, LeavingTheRoadsIsAWall)
{
  RoadMapDesc m = road_row(3);
  m.roads[2].blocked = 1;
  RoadMap *roads = load_road_map(m);
  LineRays gen;
  gen.rays = 3;
  gen.origin = Point3(5, 0, 5);
  gen.length = 12; // nodes every 3 m: x 8, 11, 14, 17
  ObstacleMap map;
  map.update(gen, roads->roads[0].get(), nullptr);
  EXPECT_EQ(map.rays[1].mass, 0) << "into the second road";
  EXPECT_EQ(map.rays[1].nodes.size(), 5u);
  EXPECT_EQ(map.rays[0].mass, 1000000.f) << "across the south side";
  EXPECT_LT(map.rays[0].nodes.size(), 5u) << "and no further";
  gen.length = 24; // x 11, 17, 23: the third road is blocked
  map.update(gen, roads->roads[0].get(), nullptr);
  EXPECT_EQ(map.rays[1].mass, 1000000.f);
  EXPECT_EQ(map.rays[1].nodes.size(), 4u);

  // A hit ray still follows the roads: a later exit overrides the obstacle's mass.
  Wall wall(12, 900);
  map.update(gen, roads->roads[0].get(), nullptr);
  EXPECT_EQ(map.rays[1].mass, 1000000.f);
  gen.length = 12;
  map.update(gen, roads->roads[0].get(), nullptr);
  EXPECT_EQ(map.rays[1].mass, 900);
  EXPECT_EQ(map.rays[1].hitNode, 3);
  EXPECT_EQ(map.rays[1].nodes[3], Point3(12, 0, 5));
}

TEST_F(RoadMapTest, TheFirstSpaceThatHitsWins)
{
  LineRays gen;
  gen.rays = 3;
  Wall far(15, 1000, Point3(5, 0, 0)), near(5, 2000);
  ObstacleMap map;
  map.update(gen, nullptr, nullptr);
  const ObstacleRay &r = map.rays[1];
  EXPECT_EQ(r.mass, 1000) << "the far wall registered first";
  EXPECT_EQ(r.closingSpeed, 5);
  EXPECT_EQ(r.hitNode, 1);
  EXPECT_EQ(r.nodes[1], Point3(15, 0, 0));
  map.update(gen, nullptr, &far);
  EXPECT_EQ(map.rays[1].mass, 2000) << "an ignored obstacle is no obstacle";
}

TEST_F(RoadMapTest, TimeToObstacle)
{
  LineRays gen;
  gen.rays = 3;
  ObstacleMap map;
  {
    Wall first(1, 1500); // on the first segment: nothing free
    map.update(gen, nullptr, nullptr);
    EXPECT_FLOAT_EQ(map.rays[1].timeToObstacle(20), 0.f / 20 - 40.f / 20);
    EXPECT_EQ(map.rays[1].speed, 20);
  }
  {
    Wall second(30, 1500, Point3(20, 0, 0)); // on the second segment, closing as fast as the car
    map.update(gen, nullptr, nullptr);
    ObstacleRay &r = map.rays[1];
    EXPECT_FLOAT_EQ(r.timeToObstacle(20), (20.f - 40.f) / 40.f);
    EXPECT_FLOAT_EQ(r.timeToObstacle(0), 20.f / 20.f) << "standing: free / closing speed";
    EXPECT_FLOAT_EQ(r.timeToObstacle(10), 20.f / (10.f - 20.f) - 40.f / 10.f);
  }
  map.update(gen, nullptr, nullptr);
  EXPECT_EQ(map.rays[1].timeToObstacle(20), 0) << "no obstacle";
}

TEST_F(RoadMapTest, EvaluationSmoothsWithSpeed)
{
  ObstacleMap map;
  map.rays.resize(31);
  for (ObstacleRay &r : map.rays)
    r.length = 40;
  map.rays[15].mass = 1000;
  std::vector<ObstacleInfo> out;
  for (float standing : {0.f, -5.f})
  {
    map.evaluate(standing, out);
    ASSERT_EQ(out.size(), 31u);
    EXPECT_EQ(out[15].mass, 1000) << "no smoothing when standing";
    EXPECT_EQ(out[14].mass, 0);
    EXPECT_FLOAT_EQ(out[15].time, -1) << "own speed 0 = closing speed 0: (0 - 40) / 40";
  }

  // At 250: h = 15, 14 neighbours each side with weights 14/15 .. 1/15, in all 15.
  map.evaluate(250, out);
  EXPECT_FLOAT_EQ(out[15].mass, 1000.f / 15.f);
  EXPECT_FLOAT_EQ(out[14].mass, 1000.f * 14.f / 15.f / 15.f);
  EXPECT_FLOAT_EQ(out[1].mass, 1000.f * 1.f / 15.f / 15.f);
  EXPECT_EQ(out[0].mass, 0) << "ray 15 is 15 away";
  EXPECT_FLOAT_EQ(out[15].time, (0.f / 250.f - 40.f / 250.f) / 15.f);
  for (int i = 0; i < 31; i++)
    EXPECT_EQ(out[size_t(i)].angle, map.rays[size_t(i)].angle);

  // At the fan's end the clamped neighbours are the end ray again: 1 + (14 + .. + 1) / 15 = 8 of 15.
  map.rays[15].mass = 0;
  map.rays[0].mass = 1000;
  map.evaluate(250, out);
  EXPECT_FLOAT_EQ(out[0].mass, 1000.f * 8.f / 15.f);
  // Below 1000 / 31 m/s the window is 3 wide: h = 1, nothing mixed.
  map.evaluate(1000.f / 31.f * 0.99f, out);
  EXPECT_EQ(out[1].mass, 0);
  // trunc(31 * 51.6 / 250) = 6, h = 3: weights 2/3 and 1/3; ray 1's left neighbours are both ray 0.
  map.evaluate(1000.f / 31.f * 1.6f, out);
  EXPECT_FLOAT_EQ(out[1].mass, 1000.f * (2.f / 3.f + 1.f / 3.f) / (1.f + 2.f * (2.f / 3.f + 1.f / 3.f)));
}
