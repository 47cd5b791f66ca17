#include "trafficFixture.h"

namespace
{
DataBlock config(const char *text)
{
  DataBlock b;
  b.loadTextCopy(text, int(strlen(text)), "traffic.blk");
  return b;
}

TMatrix viewer_at_origin_along_z()
{
  TMatrix v = TMatrix::IDENT;
  v.col[3] = Point3(0, 0, 0);
  return v;
}
} // namespace

class TrafficManagerTest : public TrafficTest
{
protected:
  std::vector<std::string> bodyTypes() const
  {
    std::vector<std::string> out;
    for (const auto &b : manager->bodies)
      out.push_back(b->type->name);
    return out;
  }
  // A second road, out of every zone, after a rail of the visible road.
  void farRoadAfter(TrafficRail &before)
  {
    auto r = std::make_unique<TrafficRail>();
    r->entry = before.exit;
    r->exit = manager->getJoint(7);
    r->length = 100;
    r->road = &farRoad;
    farRail = r.get();
    farRoad.ownRails.push_back(std::move(r));
    before.linkJoints();
    farRail->linkJoints();
  }
  TrafficRoad farRoad;
  TrafficRail *farRail = nullptr;
};

TEST_F(TrafficManagerTest, BodiesAreDrawnByPrevalenceFromTheSharedGenerator)
{
  random_seed = 1; // 16838, 5758, 10113, 17515: r = value / 32768 * 2
  manager->loadConfig(config("maxCarsCount:i=4\na{\n}\nb{\n}"), 0);
  EXPECT_EQ(bodyTypes(), (std::vector<std::string>{"b", "a", "a", "b"}));
  EXPECT_FLOAT_EQ(traffic_settings.averageCarLength, 4.f);
  manager->loadConfig(config("maxCarsCount:i=9\nc{\n}"), 0); // once per manager
  EXPECT_EQ(manager->bodies.size(), 4u);
  EXPECT_EQ(manager->carTypes.size(), 2u);
}

TEST_F(TrafficManagerTest, BodyCreationEndsWhenNoTypeCanBeChosen)
{
  struct Case
  {
    const char *text;
    int police;
    size_t bodies;
  };
  const Case cases[] = {
    {"", 0, 0},                                              // no types, the default count of 150
    {"maxCarsCount:i=10\na{\nmaxCount:i=2\n}\nb{\nmaxCount:i=1\n}", 0, 3}, // every limit spent
    {"p{\npolice:b=yes\n}", 0, 0},                               // police only on request
    {"p{\npolice:b=yes\n}", 2, 2},
    {"z{\nprevalence:r=0\n}", 0, 0},
  };
  for (const Case &k : cases)
  {
    delete manager;
    manager = new TrafficManager;
    manager->loadConfig(config(k.text), k.police);
    EXPECT_EQ(manager->bodies.size(), k.bodies) << k.text;
  }
  EXPECT_EQ(traffic_settings.averageCarLength, 0.f); // an empty pool
  TrafficRail &r = rail(-1, -1, 100);
  r.populate(1); // no division by an average of 0
  EXPECT_TRUE(r.cars.empty());
}

// Counts and trailers from the file are outside input: a pool past any city's would take all the
// memory, so it stops at its bound and standard error names the file.
TEST_F(TrafficManagerTest, ThePoolIsBoundedWhateverTheFileAsks)
{
  testing::internal::CaptureStderr();
  manager->loadConfig(config("maxCarsCount:i=2000000000\na{\nmaxCount:i=2000000000\n}"), 0);
  EXPECT_EQ(manager->bodies.size(), 1024u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
    "config/traffic.blk: maxCarsCount 2000000000 is more than the traffic can hold: 1024 bodies are made\n");
  delete manager;
  manager = new TrafficManager;
  manager->loadConfig(config("maxCarsCount:i=2\na{\ntrailer:t=b\n}\nb{\ntrailer:t=a\nprevalence:r=0\n}"), 0);
  ASSERT_EQ(manager->bodies.size(), 2u);
  int chain = 0;
  for (TrafficBody *b = manager->bodies[0].get(); b->trailer; b = b->trailer.get())
    chain++;
  EXPECT_EQ(chain, 2); // a loop of two types chains as long as there are types
}

TEST_F(TrafficManagerTest, ChooseCarTypeEndsForAPoolOfSpecificTypes)
{
  manager->loadConfig(config("maxCarsCount:i=3\nbus{\nspecific:b=yes\n}"), 0);
  EXPECT_EQ(manager->chooseCarType(""), nullptr);
  ASSERT_NE(manager->chooseCarType("bus"), nullptr);
  EXPECT_EQ(manager->chooseCarType("van"), nullptr);
}

TEST_F(TrafficManagerTest, RailsPopulateAndEmptyThroughTheManager)
{
  manager->loadConfig(config("maxCarsCount:i=3\na{\n}"), 0);
  TrafficRail &r = rail(0, 1, 100);
  r.populate(0.3f); // int(100 * 0.3 / 4) = 7 wanted
  EXPECT_GT(r.cars.size(), 0u);
  EXPECT_LE(r.cars.size(), 7u);
  EXPECT_EQ(manager->virtualCars.size(), r.cars.size());
  for (size_t i = 1; i < r.cars.size(); i++)
    EXPECT_GE(r.cars[i]->rearPosition() - r.cars[i - 1]->position, traffic_settings.minCarsDistance);
  r.populate(0);
  EXPECT_TRUE(r.cars.empty());
  EXPECT_TRUE(manager->virtualCars.empty());
}

TEST_F(TrafficManagerTest, ACarRemovedInItsOwnActGoesAfterTheWalk)
{
  TrafficCarType &t = type();
  TrafficRail &a = rail(0, 1, 100);
  farRoadAfter(a);

  // A bound car, acted every step.
  manager->bodies.push_back(std::make_unique<TrafficBody>(&t));
  TrafficBody &body = *manager->bodies.back();
  body.car = std::make_unique<TrafficCar>(&t, nullptr);
  body.car->placeOnRail(&a, 99.9f);
  body.car->speed = t.maxSpeed;
  a.cars.push_back(body.car.get());
  traffic_settings.actCounter = 0;
  for (int i = 0; i < 8 && body.car; i++)
    manager->act(0.05f);
  EXPECT_EQ(body.car, nullptr);
  EXPECT_TRUE(a.cars.empty() && farRail->cars.empty());
  EXPECT_EQ(body.tm.col[3].y, -1000.f); // parked in the pool

  // A virtual car, acted on the tenth step with ten times the step.
  manager->virtualCars.push_back(std::make_unique<TrafficCar>(&t, nullptr));
  TrafficCar &v = *manager->virtualCars.back();
  v.placeOnRail(&a, 99.9f);
  v.speed = t.maxSpeed;
  a.cars.push_back(&v);
  traffic_settings.actCounter = 9;
  manager->act(0.05f);
  EXPECT_TRUE(manager->virtualCars.empty());
  EXPECT_TRUE(a.cars.empty() && farRail->cars.empty());
}

TEST_F(TrafficManagerTest, RemoveCarsAroundIsStrict)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100);
  manager->virtualCars.push_back(std::make_unique<TrafficCar>(&t, nullptr));
  TrafficCar &c = *manager->virtualCars.back();
  ASSERT_TRUE(r.insertCarRandomly(&c));
  const Point3 centre = c.centrePoint();
  manager->removeCarsAround(centre, 0);
  EXPECT_EQ(manager->virtualCars.size(), 1u);
  manager->removeCarsAround(centre + Point3(0.5f, 0, 0), 1);
  EXPECT_TRUE(manager->virtualCars.empty());
  EXPECT_TRUE(r.cars.empty());
}

TEST_F(TrafficManagerTest, TheCrashedCapReleasesTheBodyFarthestBehindOnePerPass)
{
  TrafficCarType &t = type();
  manager->viewers = {viewer_at_origin_along_z()};
  for (int i = 1; i <= 9; i++)
  {
    manager->bodies.push_back(std::make_unique<TrafficBody>(&t));
    TrafficBody &b = *manager->bodies.back();
    b.car = std::make_unique<TrafficCar>(&t, nullptr);
    b.car->crash();
    b.tm.col[3] = Point3(0, 0, -10.f * float(i));
  }
  EXPECT_EQ(traffic_settings.crashedActiveCount, 9);
  manager->releaseHiddenBodies();
  EXPECT_EQ(traffic_settings.crashedActiveCount, 8);
  EXPECT_EQ(manager->bodies[8]->car, nullptr); // 90 m behind
  EXPECT_EQ(manager->virtualCars.size(), 1u);
  manager->releaseHiddenBodies(); // at the cap: nothing more
  EXPECT_EQ(manager->virtualCars.size(), 1u);

  manager->viewers.clear(); // nobody sees anything, and there is no viewer 0 to ask
  manager->releaseHiddenBodies();
  EXPECT_EQ(traffic_settings.crashedActiveCount, 0);
  EXPECT_EQ(manager->virtualCars.size(), 9u);
}

TEST_F(TrafficManagerTest, TheFirstPassDeletesCarsInViewThenCarsTakeFreeBodies)
{
  manager->loadConfig(config("maxCarsCount:i=1\na{\n}"), 0);
  manager->viewers = {viewer_at_origin_along_z()};
  TrafficRail &r = rail(0, 1, 100);
  auto add = [&] {
    manager->virtualCars.push_back(std::make_unique<TrafficCar>(manager->carTypes[0].get(), nullptr));
    return r.insertCarRandomly(manager->virtualCars.back().get());
  };
  ASSERT_TRUE(add());
  manager->activateVisibleCars();
  EXPECT_TRUE(manager->virtualCars.empty());
  EXPECT_EQ(manager->bodies[0]->car, nullptr);
  ASSERT_TRUE(add());
  ASSERT_TRUE(add());
  manager->activateVisibleCars(); // one body: the second car in view has none and goes
  EXPECT_NE(manager->bodies[0]->car, nullptr);
  EXPECT_TRUE(manager->virtualCars.empty());
  EXPECT_EQ(r.cars.size(), 1u);
}
