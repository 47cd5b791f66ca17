// The road map's questions: which road holds a point, the entries, the borders' geometry, the ring's
// direction and neighbours.
#include "roadTestMaps.h"

#include <algorithm>
#include <cmath>

TEST_F(RoadMapTest, InsideCountsTheUpperJointOfABorder)
{
  // A triangle (0,0)-(10,0)-(0,10) in x/z; its ring is the given order.
  RoadMapDesc m;
  m.joints = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
  m.borders = {{0, 1}, {1, 2}, {2, 0}};
  m.roads.push_back(ring_road(m, {0, 1, 2}));
  RoadMap *map = load_road_map(m);
  const BaseRoad &r = *map->roads[0];
  struct Case
  {
    Point3 p;
    bool inside;
  } cases[] = {
    {{2, 0, 2}, true},
    {{8, 0, 8}, false},   // in the rectangle, beyond the hypotenuse
    {{-1, 0, 5}, false},  // outside the rectangle
    {{4.9f, 0, 5}, true},
    {{5.1f, 0, 5}, false},
    // Level with the upper joint (z 10) of the two slanted and vertical borders: the vertical border at
    // x = 0 counts whatever x, and so does the hypotenuse: two crossings, outside.
    {{0, 0, 10}, false},
    // Level with the lower joints (z 0): the side at z = 0 is skipped, the others' lower ends do not
    // count: no crossings.
    {{5, 0, 0}, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(r.inside(c.p), c.inside) << c.p.x << "," << c.p.z;

  // A point right of a border level with its upper joint still counts it: the square's right side
  // (10,0)-(10,10) and left side both count at z = 10.
  RoadMapDesc sq = road_row(1);
  RoadMap *row = load_road_map(sq);
  EXPECT_FALSE(row->roads[0]->inside(Point3(5, 0, 10))) << "both sides' upper joints count: even";
  EXPECT_TRUE(row->roads[0]->inside(Point3(5, 0, 5)));
}

TEST_F(RoadMapTest, FindRoadPrefersTheRoadAtTheRightHeight)
{
  RoadMapDesc m = road_row(1);
  m.roads.push_back(m.roads[0]); // the same outline stacked above: borders link two roads
  m.roads[0].minY = 0, m.roads[0].maxY = 3;
  m.roads[1].minY = 7, m.roads[1].maxY = 10;
  RoadMap *map = load_road_map(m);
  BaseRoad *low = map->roads[0].get(), *high = map->roads[1].get();
  struct Case
  {
    float y;
    BaseRoad *road;
  } cases[] = {
    {6.5f, high}, // |trunc(6.5 - 7)| = 0 beats 6
    {2, low},     // 2 - 7 is not above -4: only the first qualifies
    {3.5f, low},  // the later road's 3 does not beat 3
    {-3.9f, low},
    {-4, nullptr}, // 4 m below minY
    {13.9f, high},
    {14, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(map->findRoad(Point3(5, c.y, 5)), c.road) << c.y;
  EXPECT_EQ(map->findRoad(Point3(15, 1, 5)), nullptr) << "beside the roads";
  low->blocked = true;
  EXPECT_EQ(map->findRoad(Point3(5, 2, 5)), nullptr) << "a blocked road is never found";
}

TEST_F(RoadMapTest, NearestRoadBorderIsAnOpenEntry)
{
  RoadMap *map = load_road_map(road_row(3));
  // Borders with one road: all but the cross borders 3 and 6.
  EXPECT_EQ(map->nearestRoadBorder(Point3(10, 0, 5)), &map->borders[1]) << "the shared border at x 10 is no entry; the first of the equally near sides wins";
  EXPECT_EQ(map->nearestRoadBorder(Point3(-3, 0, 5)), &map->borders[0]);
  EXPECT_EQ(map->nearestRoadBorder(Point3(25, 0, 13)), &map->borders[8]);
  map->roads[0]->blocked = true;
  EXPECT_EQ(map->nearestRoadBorder(Point3(-3, 0, 5)), &map->borders[4]) << "the entries of a blocked road are skipped";
}

TEST_F(RoadMapTest, BorderGeometry)
{
  RoadMapDesc m;
  m.joints = {{4, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  m.borders = {{0, 1}, {2, 2}};
  RoadMap *map = load_road_map(m);
  const RoadBorder &b = map->borders[0];
  EXPECT_EQ(b.getPos(), Point3(2, 0, 0));
  EXPECT_EQ(b.getCenter(), Point3(2, 0, 0));
  EXPECT_EQ(b.getVector(), Point3(1, 0, 0)) << "from jointB towards jointA";
  EXPECT_EQ(b.getLength(), 4);
  Point3 ga, gb;
  b.getGate(0.5f, ga, gb);
  EXPECT_EQ(ga, Point3(3.5f, 0, 0));
  EXPECT_EQ(gb, Point3(0.5f, 0, 0));
  EXPECT_FLOAT_EQ(b.distanceTo(Point3(2, 0, 3)), 3);
  EXPECT_FLOAT_EQ(b.distanceTo(Point3(7, 0, 4)), 5);
  EXPECT_EQ(map->borders[1].getVector(), Point3(0, 0, 0)) << "coincident joints";
}

TEST_F(RoadMapTest, NeighboursAcrossOpenBorders)
{
  RoadMap *map = load_road_map(road_row(3));
  BaseRoad *a = map->roads[0].get(), *b = map->roads[1].get(), *c = map->roads[2].get();
  EXPECT_EQ(map->borders[3].getNextRoad(a), b);
  EXPECT_EQ(map->borders[3].getNextRoad(b), a);
  EXPECT_EQ(map->borders[3].getNextRoad(c), nullptr) << "not a road of the border";
  EXPECT_EQ(map->borders[0].getNextRoad(a), nullptr) << "an open end";
  EXPECT_TRUE(a->isNeighbour(b));
  EXPECT_FALSE(a->isNeighbour(c));
  EXPECT_EQ(b->getSplitBorder(c), &map->borders[6]);
  EXPECT_EQ(b->getSplitBorder(nullptr), nullptr);
  EXPECT_EQ(a->getCenter(), Point3(5, 0, 5));
  EXPECT_EQ(a->crossedBorder(Point3(5, 0, 5), Point3(15, 0, 5)), b);
  EXPECT_EQ(a->crossedBorder(Point3(5, 0, 5), Point3(6, 0, 6)), a) << "no border crossed";
  EXPECT_EQ(a->crossedBorder(Point3(5, 0, 5), Point3(5, 0, 15)), nullptr) << "off the roads";
  c->blocked = true;
  EXPECT_FALSE(b->isNeighbour(c)) << "a blocked road is no neighbour";
  EXPECT_EQ(b->crossedBorder(Point3(15, 0, 5), Point3(25, 0, 5)), nullptr);
  EXPECT_EQ(b->getBorder(4), nullptr);
  EXPECT_EQ(b->getBorder(-1), nullptr);
}

TEST_F(RoadMapTest, CheckDirectionFollowsTheRing)
{
  RoadMap *map = load_road_map(road_row(1));
  const BaseRoad &r = *map->roads[0];
  // Ring: 0 (x 0, joints 0-1), 1 (south, 0-2), 3 (x 10, 2-3), 2 (north, 1-3).
  const RoadBorder *west = &map->borders[0], *south = &map->borders[1], *east = &map->borders[3], *north = &map->borders[2];
  // b3 = east after b1 = south: east's jointB (3) is a joint of the next, north: the flag (true).
  EXPECT_TRUE(r.checkDirection(south, west, east));
  // The roles swapped: south, met last, is b2: the flag is false.
  EXPECT_FALSE(r.checkDirection(west, south, east));
  // b3 = south after west (b1); next is east (2-3); south's jointB is 2: along: the flag.
  EXPECT_TRUE(r.checkDirection(west, north, south));
  // Wrapping: b3 = west, met after north (b2) on the second pass; next is south (0-2), west's jointB 1 is not in it.
  EXPECT_TRUE(r.checkDirection(east, north, west));
  // Bounded: b3 not in the ring, or neither b1 nor b2 in it.
  RoadBorder stray;
  EXPECT_FALSE(r.checkDirection(west, south, &stray));
  EXPECT_FALSE(r.checkDirection(&stray, &stray, east));
  // b3 equal to b1 is taken when met again after b1, on the second pass; the next is north (1-3) and
  // east's jointB is 3.
  EXPECT_TRUE(r.checkDirection(east, &stray, east));
}

namespace
{
// The rule of findRoad asked of every road in turn.
BaseRoad *find_road_among_all(const RoadMap &map, const Point3 &p)
{
  BaseRoad *best = nullptr;
  float bestDiff = 0;
  for (const auto &r : map.roads)
    if (!r->blocked && r->inside(p) && p.y - r->minY > -4.f && p.y - r->maxY < 4.f)
    {
      const float diff = std::fabs(std::trunc(p.y - r->minY));
      if (!best || diff < bestDiff)
        best = r.get(), bestDiff = diff;
    }
  return best;
}

// n x n squares of side 10 from the origin; then a deck over them all (y 20 to 23), a square far east
// whose rectangle is not a number and one whose rectangle is inverted.
RoadMapDesc city_with_odd_roads(int n)
{
  RoadMapDesc m;
  auto joint = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++)
      m.joints.push_back(Point3(10.f * float(i), 0, 10.f * float(j)));
  for (int j = 0; j <= n; j++)
    for (int i = 0; i < n; i++)
      m.borders.push_back({joint(i, j), joint(i + 1, j)});
  const int across = int(m.borders.size());
  for (int i = 0; i <= n; i++)
    for (int j = 0; j < n; j++)
      m.borders.push_back({joint(i, j), joint(i, j + 1)});
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++)
      m.roads.push_back(ring_road(m, {j * n + i, across + (i + 1) * n + j, (j + 1) * n + i, across + i * n + j}));
  auto square = [&](float x0, float z0, float side, float minY) {
    const int32_t j0 = int32_t(m.joints.size()), b0 = int32_t(m.borders.size());
    m.joints.insert(m.joints.end(), {{x0, 0, z0}, {x0 + side, 0, z0}, {x0 + side, 0, z0 + side}, {x0, 0, z0 + side}});
    m.borders.insert(m.borders.end(), {{j0, j0 + 1}, {j0 + 1, j0 + 2}, {j0 + 2, j0 + 3}, {j0 + 3, j0}});
    m.roads.push_back(ring_road(m, {b0, b0 + 1, b0 + 2, b0 + 3}, side, minY, minY + 3));
    return &m.roads.back();
  };
  square(0, 0, 10.f * float(n), 20);
  square(200, 0, 10, 0)->minX = std::nanf("");
  RoadDesc *inverted = square(300, 0, 10, 0);
  std::swap(inverted->minX, inverted->maxX);
  return m;
}
} // namespace

TEST_F(RoadMapTest, FindRoadAsksOnlyTheRoadsAroundThePointAndAgreesWithAskingAll)
{
  const int n = 12;
  RoadMap *map = load_road_map(city_with_odd_roads(n));
  ASSERT_EQ(map->roads.size(), size_t(n * n + 3));
  map->roads[size_t(n + 1)]->blocked = true;
  int found = 0;
  for (float y : {1.f, 21.f})
    for (float x = -5; x <= 315; x += 2.5f)
      for (float z = -5; z <= 125; z += 2.5f)
      {
        const Point3 p(x, y, z);
        BaseRoad *r = map->findRoad(p);
        ASSERT_EQ(r, find_road_among_all(*map, p)) << x << "," << y << "," << z;
        found += r != nullptr;
      }
  EXPECT_GT(found, 2 * 40 * 40); // the squares, the deck above them and the square far east
  EXPECT_NE(map->findRoad(Point3(205, 1, 5)), nullptr) << "a rectangle that is no number is asked everywhere";
  EXPECT_EQ(map->findRoad(Point3(305, 1, 5)), nullptr) << "an inverted rectangle holds nothing";

  // A point inside the city is looked for among the squares of its cell and the roads asked everywhere.
  RoadGrid grid;
  grid.build(map->roads);
  for (const Point3 &p : {Point3(55, 0, 55), Point3(0, 0, 0), Point3(120, 0, 120), Point3(63.3f, 0, 17.7f)})
  {
    std::vector<int32_t> asked;
    grid.forEachAt(p.x, p.z, [&](int32_t i) { asked.push_back(i); });
    EXPECT_LE(asked.size(), 9u + 2u) << p.x << "," << p.z;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end()) << "each road once";
  }
  // Off the city only the road asked everywhere: the one whose rectangle is no number.
  std::vector<int32_t> offCity;
  grid.forEachAt(500, 500, [&](int32_t i) { offCity.push_back(i); });
  EXPECT_EQ(offCity, std::vector<int32_t>{n * n + 1});
}
