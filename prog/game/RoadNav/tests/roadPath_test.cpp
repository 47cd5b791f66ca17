// Path search: the cost wave from the end road and the descent from the start road.
#include "roadTestMaps.h"

namespace
{
// A road graph whose geometry is only its borders' midpoints: each link is a border of its own.
struct Graph
{
  RoadMapDesc m;
  int road(float length)
  {
    RoadDesc r;
    r.length = length;
    m.roads.push_back(r);
    return int(m.roads.size()) - 1;
  }
  // A border between the roads with its midpoint at mid; returns the border's index.
  int link(int a, int b, Point3 mid = Point3(1, 0, 0))
  {
    m.joints.push_back(mid - Point3(1, 0, 0));
    m.joints.push_back(mid + Point3(1, 0, 0));
    m.borders.push_back({int32_t(m.joints.size()) - 2, int32_t(m.joints.size()) - 1});
    const int border = int(m.borders.size()) - 1;
    m.roads[size_t(a)].borders.push_back(border);
    m.roads[size_t(b)].borders.push_back(border);
    return border;
  }
};

const Point3 TO(1, 0, 3), FROM(1, 0, 4); // 3 and 4 from every midpoint at (1, 0, 0)

std::vector<RoadBorder *> borders_of(RoadMap &map, std::initializer_list<int> ids)
{
  std::vector<RoadBorder *> out;
  for (int i : ids)
    out.push_back(&map.borders[size_t(i)]);
  return out;
}
} // namespace

TEST_F(RoadMapTest, PathAlongARow)
{
  RoadMap *map = load_road_map(road_row(3));
  BaseRoad *a = map->roads[0].get(), *c = map->roads[2].get();
  ASSERT_TRUE(map->findPath(Point3(5, 0, 5), a, Point3(25, 0, 5), c));
  EXPECT_EQ(map->pathBorders, borders_of(*map, {3, 6}));
  // Without roads the entries nearest the points begin and end the path.
  ASSERT_TRUE(map->findPath(Point3(-3, 0, 5), nullptr, Point3(33, 0, 5), nullptr));
  EXPECT_EQ(map->pathBorders, borders_of(*map, {0, 3, 6, 9}));
  // The same road: nothing to pass.
  ASSERT_TRUE(map->findPath(Point3(2, 0, 2), a, Point3(8, 0, 8), a));
  EXPECT_TRUE(map->pathBorders.empty());
  // The start's entry leads into the end road: the entry alone.
  ASSERT_TRUE(map->findPath(Point3(-3, 0, 5), nullptr, Point3(5, 0, 5), a));
  EXPECT_EQ(map->pathBorders, borders_of(*map, {0}));
}

TEST_F(RoadMapTest, BlockedRoadsCutThePath)
{
  RoadMapDesc m = road_row(3);
  m.roads[1].blocked = 1;
  RoadMap *map = load_road_map(m);
  BaseRoad *a = map->roads[0].get(), *c = map->roads[2].get();
  EXPECT_FALSE(map->findPath(Point3(5, 0, 5), a, Point3(25, 0, 5), c));
  EXPECT_FALSE(map->findPath(Point3(-3, 0, 5), nullptr, Point3(25, 0, 5), c));
  EXPECT_EQ(map->pathBorders, borders_of(*map, {0})) << "the start's entry stays after a failed search";

  RoadMapDesc one = road_row(1);
  one.roads[0].blocked = 1;
  map = load_road_map(one);
  EXPECT_FALSE(map->findPath(Point3(-3, 0, 5), nullptr, Point3(5, 0, 5), nullptr)) << "no open entry";
  EXPECT_TRUE(map->pathBorders.empty());
}

// Route A: start - A1 - end, A1 seeded 100 from the end point. Route B: start - B1 .. Bn - end, every
// road 1 long, Bn's border 3 from it. B is cheaper; the wave reaches the start through A in its second
// wave and runs four more (to the sixth); B1 gets its cost in wave n - 1, so the descent sees route B
// with 5 roads on it, and not with 8.
TEST_F(RoadMapTest, TheWaveFindsACheaperRouteOnlyWithinFourMoreWaves)
{
  for (int n : {2, 5, 8})
  {
    Graph g;
    const int start = g.road(1), end = g.road(1), a1 = g.road(1);
    const int startToA = g.link(start, a1);
    g.link(a1, end, Point3(1, 0, 103)); // 100 from the end point
    std::vector<int> route{start};
    std::vector<int> borders;
    for (int k = 0; k < n; k++)
      route.push_back(g.road(1));
    route.push_back(end);
    for (size_t k = 0; k + 1 < route.size(); k++)
      borders.push_back(g.link(route[k], route[k + 1]));
    RoadMap *map = load_road_map(g.m);
    ASSERT_TRUE(map->findPath(FROM, map->roads[size_t(start)].get(), TO, map->roads[size_t(end)].get())) << n;
    std::vector<RoadBorder *> expected;
    if (n <= 5)
      for (int b : borders)
        expected.push_back(&map->borders[size_t(b)]);
    else
      expected = borders_of(*map, {startToA, startToA + 1});
    EXPECT_EQ(map->pathBorders, expected) << n;
  }
}

TEST_F(RoadMapTest, DescentThatCirclesIsBounded)
{
  // end - X - P - Q with zero lengths: P and Q both cost 3, and P's ring lists Q first.
  Graph g;
  const int end = g.road(0), x = g.road(0), p = g.road(0), q = g.road(0);
  g.link(end, x);
  g.link(p, q);
  g.link(x, p);
  RoadMap *map = load_road_map(g.m);
  EXPECT_FALSE(map->findPath(FROM, map->roads[size_t(q)].get(), TO, map->roads[size_t(end)].get()));
}
