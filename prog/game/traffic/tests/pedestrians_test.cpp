// The pedestrians: the point graph from the road map's block, capacity and spawning, the zones around
// the viewer, cars on points, turning, lingering, keeping apart and the jumps away from cars.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <math/mvu_random.h>
#include <pedestrians.h>
#include <roadMapWriter.h>
#include <testing/mvu_testing.h>
#include <debugRender.h>
#include <trafficRoads.h>
#include <gtest/gtest.h>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265f;

bool no_walls(const Point3 &, const Point3 &, float &, Point3 &) { return false; }
bool no_roads(const Point3 &) { return false; }
bool roads_everywhere(const Point3 &) { return true; }
// A wall 2 m ahead of every level ray; rays straight down miss.
bool wall_at_2m(const Point3 &, const Point3 &dir, float &dist, Point3 &normal)
{
  if (std::fabs(dir.y) > 0.5f || dist < 2)
    return false;
  dist = 2;
  normal = dir * -1.f;
  return true;
}

TMatrix viewer_at(const Point3 &eye, const Point3 &forward)
{
  TMatrix m = TMatrix::IDENT;
  m.col[2] = forward.normalized();
  m.col[0] = (Point3(0, 1, 0) % m.col[2]).normalized();
  m.col[1] = m.col[2] % m.col[0];
  m.col[3] = eye;
  return m;
}

PedPointDesc point(const Point3 &pos, float radius, std::vector<int32_t> links = {})
{
  PedPointDesc p;
  p.pos = pos;
  p.radius = radius;
  p.links = std::move(links);
  return p;
}

class PedestriansTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ped_config = PedConfig();
    set_pedestrian_density(1);
    random_seed = 1;
    ped_trace = &no_walls;
    ped_on_road = &no_roads;
  }
  void TearDown() override
  {
    delete pedestrians();
    ped_trace = savedTrace;
    ped_on_road = savedRoad;
  }

  // A manager with the points and a configuration text (one character kind without a resource).
  Pedestrians &load(const std::vector<PedPointDesc> &points, const std::string &cfg = "maxCharactersCount:i=100")
  {
    std::vector<uint8_t> bytes;
    put_tagged_block(bytes, road_tag("pdpt"), pedestrian_points_block(points));
    DataBlock blk;
    const std::string text = cfg + "\nwalker{ resource:t=\"\" }\n";
    EXPECT_TRUE(blk.loadTextCopy(text.data(), int(text.size()), "pedestrians.blk"));
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    auto *m = new Pedestrians;
    EXPECT_TRUE(m->loadConfig(s, blk));
    m->createCharacters();
    return *m;
  }

  // A walker placed by hand on a point of the manager.
  Pedestrian &walker(Pedestrians &m, int pointIndex, const Point3 &pos, const Point3 &dir)
  {
    PedCharacterSlot &slot = m.characterSlots.at(size_t(m.characterSlots.size() - size_t(m.freeSlots)));
    auto *p = new Pedestrian(0, 1);
    slot.owner = p;
    m.freeSlots--;
    PedPoint *pt = m.getPoint(pointIndex);
    p->currentPoint = pt;
    p->inside = true;
    p->pos = p->targetPos = pos;
    p->dir = dir;
    p->state = 1;
    pt->pedestrians.push_back(p);
    return *p;
  }

  bool (*savedTrace)(const Point3 &, const Point3 &, float &, Point3 &) = ped_trace;
  bool (*savedRoad)(const Point3 &) = ped_on_road;
};
} // namespace

TEST_F(PedestriansTest, PointsComeFromTheBlockWithTheirLinksAndDerivedFields)
{
  Pedestrians &m = load({point({0, 0, 0}, 2, {1}), point({10, 0, 0}, 3, {0, 1})});
  ASSERT_EQ(m.points.size(), 2u);
  const PedPoint &a = m.points[0];
  EXPECT_FLOAT_EQ(a.innerSq, 1.7f * 1.7f);
  EXPECT_FLOAT_EQ(a.frontSq, 102.f * 102.f);
  EXPECT_FLOAT_EQ(a.rearSq, 22.f * 22.f);
  EXPECT_NEAR(a.cosLimit, std::cos(std::atan(2.f / 20.f)), 1e-6f);
  EXPECT_EQ(a.maxPedestrians, 44); // trunc(4 / 0.09)
  EXPECT_FLOAT_EQ(a.lighting[0], 0.5f);
  ASSERT_EQ(m.points[1].links.size(), 2u);
  EXPECT_EQ(m.points[1].links[0], &m.points[0]);
  EXPECT_EQ(m.points[1].links[1], &m.points[1]);
  EXPECT_EQ(m.characterSlots.size(), 100u);
  EXPECT_EQ(m.freeSlots, 100);
  EXPECT_EQ(m.characterSlots[0].character, nullptr); // a kind without a resource draws nothing
}

TEST_F(PedestriansTest, BadPointIndicesAreTheFatalError)
{
  auto ends = [](const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(ends(mvu::fatal_text_of([&] { load({point({0, 0, 0}, 2, {5}), point({9, 0, 0}, 2)}); }),
    "invalid pedPoint(5). total count=2"));
  delete pedestrians();
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  EXPECT_TRUE(ends(mvu::fatal_text_of([&] { m.getPoint(-1); }), "invalid pedPoint(-1). total count=1"));
  EXPECT_TRUE(ends(mvu::fatal_text_of([&] { m.getPoint(1); }), "invalid pedPoint(1). total count=1"));
}

TEST_F(PedestriansTest, NoPointsAndNoKindsRunWithoutPedestrians)
{
  std::vector<uint8_t> bytes;
  put_tagged_block(bytes, road_tag("pdpt"), pedestrian_points_block({}));
  DataBlock blk;
  const char *text = "maxCharactersCount:i=3";
  ASSERT_TRUE(blk.loadTextCopy(text, int(strlen(text)), "pedestrians.blk"));
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  auto *m = new Pedestrians;
  ASSERT_TRUE(m->loadConfig(s, blk));
  m->createCharacters();
  EXPECT_EQ(m->grid.columns, 0);
  EXPECT_EQ(m->characterSlots.size(), 3u);
  m->viewers = {viewer_at({0, 0, 0}, {0, 0, 1})};
  for (int i = 0; i < 30; i++)
    m->act(0.01f);
  EXPECT_EQ(m->freeSlots, 3);
}

// A character count past any city's would take all the memory: the slots stop at their bound and
// standard error names the file.
TEST_F(PedestriansTest, TheSlotsAreBoundedWhateverTheFileAsks)
{
  testing::internal::CaptureStderr();
  Pedestrians &m = load({}, "maxCharactersCount:i=2000000000");
  EXPECT_EQ(m.characterSlots.size(), 1024u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
    "config/pedestrians.blk: maxCharactersCount 2000000000 is more than the pedestrians can hold: 1024 are made\n");
}

TEST_F(PedestriansTest, SpawningAtHalfDensityWantsAQuarterOfTheCapacity)
{
  set_pedestrian_density(0.5f);
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  m.viewers = {viewer_at({0, 1, 0}, {0, 0, 1})};
  EXPECT_EQ(m.points[0].wants(0.5f), 11); // trunc(44 * 0.25)
  EXPECT_EQ(m.points[0].wants(1), 44);
  m.act(0.01f);
  // Spots are drawn at random 0.9 m apart: the disc may be full before all eleven have one.
  const size_t n = m.points[0].pedestrians.size();
  EXPECT_GE(n, 9u);
  EXPECT_LE(n, 11u);
  EXPECT_EQ(m.freeSlots, 100 - int(n));
  for (const Pedestrian *p : m.points[0].pedestrians)
    EXPECT_LT(len_sq(p->pos - m.points[0].pos), 1.7f * 1.7f + 1e-4f);
}

TEST_F(PedestriansTest, APoolSmallerThanTheDeficitsStillFillsPointsOneByOne)
{
  // 64 slots over ten points that want 44 each: every share rounds to 0 (64 / 440 * 44 + 0.5 < 1).
  std::vector<PedPointDesc> pts;
  for (int i = 0; i < 10; i++)
    pts.push_back(point({10.f * float(i), 0, 0}, 2));
  Pedestrians &m = load(pts, "maxCharactersCount:i=5\nrearVisibleDistance:r=200");
  m.viewers = {viewer_at({45, 1, 0}, {0, 0, 1})};
  m.act(0.01f);
  EXPECT_EQ(m.freeSlots, 0);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(m.points[size_t(i)].pedestrians.size(), 1u) << i;
}

TEST_F(PedestriansTest, WithoutCharactersNobodyAppears)
{
  Pedestrians &m = load({point({0, 0, 0}, 2)}, "maxCharactersCount:i=0");
  m.viewers = {viewer_at({0, 1, 0}, {0, 0, 1})};
  for (int i = 0; i < 30; i++)
    m.act(0.01f);
  EXPECT_TRUE(m.points[0].pedestrians.empty());
  EXPECT_TRUE(m.farPedestrians.empty());
}

TEST_F(PedestriansTest, ZonesAroundTheViewer)
{
  struct Case
  {
    const char *name;
    Point3 centre;
    bool near, visible, fullRate;
  };
  const float off10 = 10 * pi / 180;
  const Case cases[] = {
    {"15 m behind", {0, 0, -15}, true, true, true},
    {"60 m ahead", {0, 0, 60}, true, true, false},
    {"60 m, 10 degrees off", {60 * std::sin(off10), 0, 60 * std::cos(off10)}, false, true, false},
    {"110 m ahead", {0, 0, 110}, false, false, false},
  };
  for (const Case &c : cases)
  {
    Pedestrians &m = load({point(c.centre, 2)});
    m.viewers = {viewer_at({0, 0, 0}, {0, 0, 1})};
    m.zonePass();
    const PedPoint &p = m.points[0];
    EXPECT_EQ(p.inZone[PED_NEAR], c.near) << c.name;
    EXPECT_EQ(p.inZone[PED_VISIBLE], c.visible) << c.name;
    EXPECT_EQ(p.inZone[PED_FULL_RATE], c.fullRate) << c.name;
    delete pedestrians();
  }
}

TEST_F(PedestriansTest, APointOutOfSightLosesItsPedestriansAndTheirSlots)
{
  Pedestrians &m = load({point({0, 0, 0}, 2)}, "maxCharactersCount:i=5");
  m.viewers = {viewer_at({0, 1, 0}, {0, 0, 1})};
  m.act(0.01f);
  ASSERT_GT(m.points[0].pedestrians.size(), 0u);
  m.viewers = {viewer_at({0, 1, 500}, {0, 0, 1})};
  for (int i = 0; i < 10; i++)
    m.act(0.01f);
  EXPECT_TRUE(m.points[0].pedestrians.empty());
  EXPECT_TRUE(m.farPedestrians.empty());
  EXPECT_EQ(m.freeSlots, 5);
}

TEST_F(PedestriansTest, ACarOnThePavementMarksThePointAndItsPlayer)
{
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  m.viewers = {viewer_at({0, 1, -10}, {0, 0, 1})};
  bool onSidewalk = false;
  PedCar car;
  car.pos = Point3(2.5f, 0, 0);
  car.halfWidth = 1; // a car 2 m wide: (1 + 2)^2 > 6.25
  car.onSidewalk = &onSidewalk;
  m.cars = {car};
  m.zonePass();
  EXPECT_TRUE(m.points[0].carOnPoint);
  EXPECT_TRUE(onSidewalk);
  m.cars[0].pos = Point3(3.1f, 0, 0);
  m.zonePass();
  EXPECT_FALSE(m.points[0].carOnPoint);
  EXPECT_FALSE(onSidewalk);
}

TEST_F(PedestriansTest, ATargetFarToTheSideIsTurnedToInPlaceFirst)
{
  Pedestrians &m = load({point({0, 0, 0}, 2), point({0, 0, 20}, 2), point({20, 0, 11.547f}, 2)});
  Pedestrian &p = walker(m, 0, {0, 0, 0}, {1, 0, 0});
  p.setTarget(&m.points[1], Point3(0, 0, 20));
  EXPECT_EQ(p.state, 2);
  EXPECT_NEAR(p.turnLeft, pi / 2, 1e-4f);
  int steps = 0;
  while (p.state == 2 && steps < 1000)
  {
    p.update(0.01f);
    steps++;
  }
  EXPECT_NEAR(float(steps) * 0.01f, (pi / 2) / 2.6f, 0.011f);
  EXPECT_NEAR(p.dir.z, 1, 1e-3f);
  EXPECT_LT(p.pos.length(), 0.0161f); // it turned on the spot, then made its first step

  Pedestrian &q = walker(m, 0, {0, 0, 0}, {1, 0, 0});
  q.setTarget(&m.points[2], Point3(20, 0, 11.547f)); // 30 degrees off
  EXPECT_EQ(q.state, 1);
  q.update(0.01f);
  EXPECT_EQ(q.state, 1);
  EXPECT_NEAR(q.pos.length(), 0.016f, 1e-4f); // walking while it turns
  EXPECT_GT(q.dir.z, 0);
}

// Arriving, the pedestrian is handed over to the point it reached, and lingers there or walks on.
TEST_F(PedestriansTest, ArrivalHandsThePedestrianOverThenItLingersOrWalksOn)
{
  for (float probability : {1.f, 0.f})
  {
    ped_config.pedWaitProbability = probability;
    Pedestrians &m = load({point({0, 0, 0}, 2, {1}), point({0, 0, 3}, 2, {0})});
    m.points[1].inZone[PED_VISIBLE] = true;
    Pedestrian &p = walker(m, 0, {0, 0, 1.4f}, {0, 0, 1});
    p.setTarget(&m.points[1], Point3(0, 0, 4));
    p.update(0.01f); // now 1.6 m from the target point's centre: inside its inner circle
    EXPECT_EQ(p.currentPoint, &m.points[1]) << probability;
    EXPECT_EQ(p.previousPoint, &m.points[0]) << probability;
    EXPECT_EQ(p.targetPoint, nullptr) << probability;
    EXPECT_EQ(m.points[1].pedestrians.size(), 1u) << probability;
    EXPECT_TRUE(m.points[0].pedestrians.empty()) << probability;
    EXPECT_EQ(p.state, probability == 1 ? 0 : 1) << probability;
    EXPECT_FLOAT_EQ(p.waitTimer, probability == 1 ? ped_config.pedWaitTime : 0) << probability;
    delete pedestrians();
  }
}

// A corner: 0 - 1 - 2 with the way on from 1 to 2 at a right angle. Lingering at 1 after the walk
// from 0, the pedestrian walks on to 2, not back along a link of the point it came from.
TEST_F(PedestriansTest, AfterLingeringThePedestrianWalksOnFromThePointItReached)
{
  ped_config.pedWaitProbability = 1;
  Pedestrians &m = load({point({0, 0, 0}, 2, {1}), point({0, 0, 9}, 2, {0, 2}), point({9, 0, 9}, 2, {1})});
  for (PedPoint &pt : m.points)
    pt.inZone[PED_VISIBLE] = true;
  Pedestrian &p = walker(m, 0, {0, 0, 7.5f}, {0, 0, 1});
  p.setTarget(&m.points[1], Point3(0, 0, 9));
  p.update(0.01f);
  ASSERT_EQ(p.state, 0);
  for (int i = 0; i < 600 && p.state == 0; i++)
    p.update(0.01f);
  EXPECT_EQ(p.currentPoint, &m.points[1]);
  EXPECT_EQ(p.targetPoint, &m.points[2]);
}

// Keeping apart aims again every step at the way past the other pedestrian; once already heading
// that way, the turn back to the target that the pedestrian has under way is kept.
TEST_F(PedestriansTest, KeepingApartKeepsTheTurnBackToTheTarget)
{
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  Pedestrian &a = walker(m, 0, {0, 0, 0}, {0, 0, 1});
  Pedestrian &b = walker(m, 0, {0.8995f, 0, 1}, {0, 0, 1}); // passing it 3w to the side is straight on
  a.state = 1;
  a.turnLeft = 0.3f;
  ped_avoid(a, b);
  EXPECT_FLOAT_EQ(a.turnLeft, 0.3f);
  b.pos = Point3(0.5f, 0, 1); // farther across the way: a turns to pass it
  ped_avoid(a, b);
  EXPECT_NEAR(a.turnLeft, std::atan(0.4f), 1e-4f); // towards (-0.4, 0, 1), 3w left of b
}

// Ten minutes on a pavement of points 9 m apart with corners, crowded: every pedestrian stays within
// its point's radius (and the room passing others takes) of the line from its point to the point it
// walks to. Before, they walked on from points they had left, or straight on past others, 15 m off.
TEST_F(PedestriansTest, WalkersKeepToTheirPathsOverALongRun)
{
  ped_config.pedWaitProbability = 0.2f;
  ped_config.pedWaitTime = 3;
  ped_config.pedSpeed = 1.4f;
  ped_config.pedRotationSpeed = 2;
  ped_config.pedSpeedDisperse = Point2(0.8f, 1.2f);
  Pedestrians &m = load({point({0, 0, 0}, 2, {1}), point({0, 0, 9}, 2, {0, 2}), point({0, 0, 18}, 2, {1, 3, 5}),
                          point({18, 0, 18}, 2, {2, 4}), point({18, 0, 27}, 2, {3}), point({9, 0, 9}, 2, {2})},
    "maxCharactersCount:i=12\nmaxDensity:r=0.3\nrearVisibleDistance:r=60");
  m.viewers = {viewer_at({9, 2, 12}, {0, 0, 1})};
  random_seed = 7;
  float worst = 0;
  int walking = 0;
  for (int step = 0; step < 60000; step++)
  {
    m.act(0.01f);
    if (step % 10)
      continue;
    for (const PedCharacterSlot &slot : m.characterSlots)
      if (const Pedestrian *p = slot.owner; p && p->currentPoint && p->state < 4)
      {
        const PedPoint &c = *p->currentPoint, &t = p->targetPoint ? *p->targetPoint : c;
        const float off = distance_to_segment(c.pos, t.pos, p->pos) - std::max(c.radius, t.radius);
        worst = std::max(worst, off);
        walking += p->state == 1;
      }
  }
  EXPECT_GT(walking, 10000);
  EXPECT_LT(worst, 2.f); // passing others in the crowds at the points
}

TEST_F(PedestriansTest, PedestriansTooCloseStepApart)
{
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  Pedestrian &a = walker(m, 0, {0, 0, 0}, {0, 0, 1});
  Pedestrian &b = walker(m, 0, {0.4f, 0, 0}, {0, 0, 1});
  ped_avoid(a, b);
  EXPECT_NEAR(b.pos.x - a.pos.x, 0.5f, 1e-5f);
  ped_avoid(b, a);
  EXPECT_NEAR(b.pos.x - a.pos.x, 0.55f, 1e-5f);
  a.state = 4; // jumping pedestrians are not pushed
  b.pos = Point3(0.2f, 0, 0);
  a.pos = Point3(0, 0, 0);
  ped_avoid(a, b);
  EXPECT_FLOAT_EQ(a.pos.x, 0);
}

TEST_F(PedestriansTest, APlayerCarComingStraightOnMakesThePedestrianJump)
{
  struct Case
  {
    float distance;
    bool (*onRoad)(const Point3 &);
    bool dodges;
  };
  const Case cases[] = {{8, &no_roads, true}, {12, &no_roads, false}, {8, &roads_everywhere, false}};
  for (const Case &c : cases)
  {
    ped_on_road = c.onRoad;
    Pedestrians &m = load({point({0, 0, 0}, 2)});
    m.viewers = {viewer_at({0, 1, -5}, {0, 0, 1})};
    Pedestrian &p = walker(m, 0, {0, 0, 0}, {0, 0, 1});
    p.state = 0;
    p.waitTimer = 100;
    PedCar car;
    car.player = true;
    car.pos = Point3(0, 0, -c.distance);
    car.velocity = Point3(0, 0, 20);
    car.capsuleStart = car.capsuleEnd = car.pos;
    car.capsuleRadius = 1;
    m.cars = {car};
    m.act(0.01f);
    EXPECT_EQ(p.state == 4, c.dodges) << c.distance;
    delete pedestrians();
  }
}

TEST_F(PedestriansTest, AWallCloseByMakesABackwardJumpThatStopsShortOfIt)
{
  ped_trace = &wall_at_2m;
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  Pedestrian &p = walker(m, 0, {0, 0, 0}, {0, 0, 1});
  p.dodge(Point3(0, 0, -5), Point3(0, 0, 20));
  ASSERT_EQ(p.state, 4);
  ASSERT_NE(p.wallNormal, nullptr);
  const Point3 jump = p.dir;
  EXPECT_NEAR((p.targetPos - p.pos).length(), 1.7f, 1e-4f); // 2 - 0.3
  const Point3 start = p.pos;
  for (int i = 0; i < 100 && p.state == 4; i++)
    p.update(0.01f);
  EXPECT_EQ(p.state, 5);
  EXPECT_NEAR((p.pos - start).length(), 1.7f, 0.061f); // within one step of 6 m/s
  EXPECT_NEAR(p.dir * jump, -1, 1e-5f);                // facing away from the wall
  const Point3 rest = p.pos;
  p.update(0.01f);
  EXPECT_FLOAT_EQ(p.pos.x, rest.x);
}

TEST_F(PedestriansTest, AForwardJumpWithoutWallsEndsJumped)
{
  Pedestrians &m = load({point({0, 0, 0}, 2)});
  Pedestrian &p = walker(m, 0, {0, 0, 0}, {0, 0, 1});
  p.dodge(Point3(0, 0, -5), Point3(0, 0, 20));
  ASSERT_EQ(p.state, 4);
  EXPECT_EQ(p.wallNormal, nullptr);
  EXPECT_NEAR((p.targetPos - p.pos).length(), 5, 1e-4f);
  for (int i = 0; i < 100 && p.state == 4; i++)
    p.update(0.01f);
  EXPECT_EQ(p.state, 8);
}

TEST_F(PedestriansTest, PedestriansOnACrossingHoldTheLightsAndItsGreenSendsTheWaitingOver)
{
  Pedestrians &m = load({point({0, 0, 0}, 2, {1}), point({0, 0, 12}, 2, {0})});
  m.points[1].inZone[PED_VISIBLE] = true;
  TrafficCrossRoad cross;
  for (int k = 0; k < 2; k++)
  {
    auto phase = std::make_unique<CrossRoadPhase>();
    phase->road = &cross;
    phase->duration = 5;
    if (k == 1)
      phase->crossings = {{0, 1}}; // the pedestrians' green
    cross.phases.push_back(std::move(phase));
  }
  Pedestrian &p = walker(m, 0, {0, 0, 0}, {0, 0, 1});
  p.state = 0;
  p.waitTimer = 100;
  cross.act(6); // the cars' phase is over: the crossing opens and sends the waiting pedestrian
  EXPECT_EQ(cross.activePhase, 1);
  EXPECT_EQ(p.targetPoint, &m.points[1]);
  cross.act(5); // the crossing's time is up, but it is in use
  EXPECT_EQ(cross.currentPhase, 0);
  EXPECT_EQ(cross.activePhase, 1);
  p.targetPoint = nullptr; // over the street
  cross.act(0.1f);
  EXPECT_EQ(cross.activePhase, 0);
}
