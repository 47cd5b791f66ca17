// Car players: linking cars and controllers, merged damage, the registry's obstacle queries, the cars'
// script classes and their handles once a car has gone.
#include "carTestVm.h"
#include <vehiclePhys/mvu_modelDeformer.h>
#include <utility>
#include <vector>

namespace
{
// Both steer a quarter and give full gas.
FakeController steering_on_gas()
{
  FakeController c;
  c.steer = 0.25f;
  c.gas = 1;
  return c;
}
// The two controllers give the same output, so only their addresses tell the local one from the
// other.
FakeController local_controller = steering_on_gas(), ai_controller = steering_on_gas();
ICarController *the_local_controller() { return &local_controller; }

// The log is made in the constructor because an array given as a Squirrel member's default would
// be shared by the instances, and the base constructor has to be called by hand. Silent has no
// onDamage, for the case without a handler.
const char *player_class = R"(
class Player extends BaseCarPlayer {
  log = null
  constructor() { BaseCarPlayer.constructor.call(this); log = [] }
  function onDamage(other, amount) { log.append([other, amount]) }
}
class Silent extends BaseCarPlayer {}
)";
} // namespace

class CarPlayerTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    car_player_hooks.localCarController = the_local_controller;
    set_global("carA", static_cast<IPhysCar *>(&carA));
    set_global("carB", static_cast<IPhysCar *>(&carB));
    set_global("carC", static_cast<IPhysCar *>(&carC));
    run(player_class);
    run("p1 <- Player(); p1.setCar(carA); p2 <- Player(); p2.setCar(carB)");
    // The scripts own the players; these pointers only borrow them and dangle once a test sets p1
    // or p2 to null.
    p1 = native_of<BaseCarPlayer>("p1");
    p2 = native_of<BaseCarPlayer>("p2");
  }
  void TearDown() override
  {
    CarScriptTest::TearDown();
    car_player_hooks = {};
  }
  FakeCar carA, carB, carC;
  BaseCarPlayer *p1 = nullptr, *p2 = nullptr;
};

TEST_F(CarPlayerTest, CarsPointBackToTheirPlayers)
{
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(carA.player, p1);
  EXPECT_EQ(BaseCarPlayer::of(carA.getPlayer()), p1);
  // Comparing Squirrel instances with == tests identity, so getPlayer must hand back p1's own
  // instance and not a new wrapper of the same player.
  EXPECT_TRUE(run("return carA.getPlayer().isEqual(p1) && p1.getCar().getPlayer() == p1").ToBool());
  EXPECT_TRUE(run("return carC.getPlayer() == null").ToBool());

  // A car handed to another player: the old player's leaving does not take it.
  run("p2.setCar(carA)");
  EXPECT_EQ(carA.player, p2);
  EXPECT_EQ(carB.player, nullptr) << "p2 let go of its old car";
  // A player may clear a car's back pointer only while it still points to that player; carA is
  // p2's by now and must stay so.
  run("p1.setCar(null)");
  EXPECT_EQ(carA.player, p2);
  run("p2 = null; p1 = null");
  EXPECT_EQ(carA.player, nullptr) << "a player that goes lets its car go";
}

TEST_F(CarPlayerTest, DamageIsMergedPerOtherPlayer)
{
  // Entries are kept per player of the other car and come out in the order first reported. p2
  // collects 10 + 5 and 1 from the impulse below, 16 in all; the entry without a player gets 3 + 2
  // = 5. The 0 and the -4 add nothing.
  p1->onDamage(&carB, 10);
  p1->onDamage(nullptr, 3);
  p1->onDamage(&carB, 5);
  p1->onDamage(&carC, 2); // a car without player counts as none
  p1->onDamage(&carB, 0);
  p1->onDamage(nullptr, -4);
  carA.addImpulse(Point3(), Point3(0, 0, 1), &carB); // through the car's own report
  p1->flushDamage();
  EXPECT_TRUE(run("return p1.log.len() == 2 && p1.log[0][0] == p2 && p1.log[1][0] == null").ToBool());
  EXPECT_FLOAT_EQ(run("return p1.log[0][1]").ToFloat(), 16);
  EXPECT_FLOAT_EQ(run("return p1.log[1][1]").ToFloat(), 5);
  p1->flushDamage();
  EXPECT_EQ(run("return p1.log.len()").ToInteger(), 2) << "the queue was emptied";

  run("s <- Silent(); s.setCar(carC)");
  BaseCarPlayer *s = native_of<BaseCarPlayer>("s");
  s->onDamage(&carA, 1);
  s->flushDamage(); // no onDamage: nothing is called, the queue empties
  s->flushDamage();
}

TEST_F(CarPlayerTest, LocalAndAiControllers)
{
  set_global("localCtl", static_cast<ICarController *>(&local_controller));
  set_global("aiCtl", static_cast<ICarController *>(&ai_controller));
  struct Case
  {
    const char *controller;
    bool local;
  } cases[] = {{"localCtl", true}, {"aiCtl", false}, {"null", false}};
  // Local and human go together and AI is their opposite, so a player with no controller at all
  // counts as AI.
  for (const Case &c : cases)
  {
    run(std::string("p1.setController(") + c.controller + ")");
    EXPECT_EQ(run("return p1.isLocal()").ToBool(), c.local) << c.controller;
    EXPECT_EQ(run("return p1.isHuman()").ToBool(), c.local) << c.controller;
    EXPECT_EQ(run("return p1.isAI()").ToBool(), !c.local) << c.controller;
    // The answer depends on the current controller, so it changes when the controller does: the
    // first id holds with the local one, the second with another one or none.
    EXPECT_EQ(p1->isSubOf(0x375BC089), c.local);
    EXPECT_EQ(p1->isSubOf(0x9E4895AE), !c.local);
  }
  EXPECT_TRUE(p1->isSubOf(BaseCarPlayer::CLASS_ID));
  EXPECT_FALSE(p1->isSubOf(0x12345678));
  run("p1.setController(aiCtl)");
  EXPECT_EQ(p1->getController(), &ai_controller);
  EXPECT_FLOAT_EQ(run("return p1.getController().getSteeringAngle()").ToFloat(), 0.25f);
  EXPECT_EQ(error_of("p1.setController(5)"), "Incorrect function argument");
  EXPECT_EQ(error_of("p1.setCar(Point3(0, 0, 0))"), "Incorrect function argument");
  EXPECT_EQ(error_of("BaseCarPlayer.isLocal.call(Point3(0, 0, 0))"), "Invalid Instance Type");
  EXPECT_FALSE(run("return p1.onSidewalk()").ToBool());
}

TEST_F(CarPlayerTest, ObstacleQueriesSeeThePlayersCars)
{
  CarPlayerSpace &space = CarPlayerSpace::get();
  ASSERT_EQ(space.players.size(), 2) << "players join when they are made";
  EXPECT_EQ(space.players[0], p1);
  CarPlayerSpace::add(p1);
  EXPECT_EQ(space.players.size(), 2) << "no duplicates";
  carA.tm = at(Point3(0, 0, 10));
  carB.tm = at(Point3(50, 0, 0));
  // t is the ray's length on the way in and the hit distance on the way out; a miss leaves it as
  // it was.
  float t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(-20, 0, 0), Point3(0, 0, 1), nullptr, t), nullptr) << "nothing in the way";
  EXPECT_EQ(t, 100);

  // carA's capsule runs along the ray: the first estimate is its point at 0.5.
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p1);
  EXPECT_FLOAT_EQ(t, 10.5f);

  // carB lies across the ray behind its start: tested at the start.
  carB.tm = at(Point3(-1.5f, 0, -0.5f));
  // These columns turn the car a quarter about y, so that its length runs along world x.
  carB.tm.col[0] = Point3(0, 0, -1);
  carB.tm.col[2] = Point3(1, 0, 0);
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p2) << "the last one that passes";
  EXPECT_FLOAT_EQ(t, 0);

  // The ignored player is static state and not an argument of the trace. With p2 left out, carA's
  // 10.5 comes back. It has to be reset below, or it would go on affecting later traces.
  CarPlayerSpace::setIgnoredPlayer(p2);
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p1);
  EXPECT_FLOAT_EQ(t, 10.5f);
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(3, 0, 0), Point3(0, 0, 1), nullptr, t), nullptr) << "passes beside carA";
  EXPECT_EQ(t, 100);
  CarPlayerSpace::setIgnoredPlayer(nullptr);

  carB.speed = Point3(1, 2, 3);
  EXPECT_EQ(space.getObstacleVelocity(p2), Point3(1, 2, 3));
  EXPECT_EQ(space.getObstacleMass(p2), 1200.f);
  run("p2 = null");
  EXPECT_EQ(space.players.size(), 1) << "a player that goes leaves the registry";
}

// Within one map's traces the capsules are those taken at its start: the same answers as traces
// outside, a car that moves meanwhile is seen where it was, and a player that goes is no longer seen.
TEST_F(CarPlayerTest, TracesOfOneMapTakeTheCapsulesOnce)
{
  CarPlayerSpace &space = CarPlayerSpace::get();
  // Both lie across the ray, p2's car west of p1's: p1 (first in the registry) stops the ray at 10,
  // then p2's capsule, 0.5 m on, holds that point too, so p2 is the hit, wherever the cars are.
  carA.tm = at(Point3(-1, 0, 10));
  carB.tm = at(Point3(-2, 0, 10.5f));
  for (FakeCar *car : {&carA, &carB})
  {
    car->tm.col[0] = Point3(0, 0, -1);
    car->tm.col[2] = Point3(1, 0, 0);
  }
  // The first pass traces against the cars' present matrices, the second against what beginTraces
  // stored. The cars do not move between them, so the answers must agree.
  for (bool within : {false, true})
  {
    if (within)
      space.beginTraces();
    float t = 100;
    EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p2) << (within ? "within traces" : "outside");
    EXPECT_FLOAT_EQ(t, 10) << (within ? "within traces" : "outside");
  }
  space.endTraces();

  carA.tm = at(Point3(0, 0, 10));
  carB.tm = at(Point3(4, 0, 20));
  carB.tm.col[0] = Point3(0, 0, -1);
  carB.tm.col[2] = Point3(1, 0, 0);
  // The rays try the limits: 0.8, 1.3 and 5 beside carA's axis, a length of 9 that ends before
  // carA's origin at z = 10, carB met on its axis and 0.7 beside it, and one ray running
  // backwards.
  struct Ray
  {
    Point3 from, dir;
    float distance;
  } rays[] = {{Point3(), Point3(0, 0, 1), 100}, {Point3(0.8f, 0, 0), Point3(0, 0, 1), 100},
    {Point3(1.3f, 0, 0), Point3(0, 0, 1), 100}, {Point3(0, 0, 0), Point3(0, 0, 1), 9}, {Point3(5, 0, 0), Point3(0, 0, 1), 100},
    {Point3(-10, 0, 20), Point3(1, 0, 0), 100}, {Point3(-10, 0, 19.3f), Point3(1, 0, 0), 100}, {Point3(20, 0, 40), Point3(0, 0, -1), 30}};
  std::vector<std::pair<void *, float>> outside;
  for (const Ray &r : rays)
  {
    float t = r.distance;
    void *hit = space.traceObstacle(r.from, r.dir, nullptr, t);
    outside.emplace_back(hit, t);
  }
  space.beginTraces();
  for (size_t i = 0; i < outside.size(); i++)
  {
    float t = rays[i].distance;
    EXPECT_EQ(space.traceObstacle(rays[i].from, rays[i].dir, nullptr, t), outside[i].first) << "ray " << i;
    EXPECT_EQ(t, outside[i].second) << "ray " << i;
  }
  carA.tm = at(Point3(0, 0, 50));
  float t = 100;
  // From carA's new place at z = 50 the answer would be 50.5; the stored capsule still gives 10.5.
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p1) << "where it was at the start";
  EXPECT_FLOAT_EQ(t, 10.5f);
  // The capsules were stored while the player lived, so its entry has to drop out with it, or the
  // trace would return a pointer to a freed player.
  run("p1 = null");
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), nullptr) << "a player that went";
  space.endTraces();
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(-10, 0, 20), Point3(1, 0, 0), nullptr, t), p2) << "outside traces: where it is now";
}

TEST_F(CarPlayerTest, ScriptsLoseCarsThatHaveGone)
{
  run("held <- p1.getCar(); gears <- held.getMachinery()");
  EXPECT_FLOAT_EQ(run("return held.getMass()").ToFloat(), 1200);
  // The car object itself still exists here; this call is what cuts the script's handles,
  // including the machinery got from the car earlier. A late call through them then raises a
  // script error instead of reaching a car that is gone.
  release_car_player(&carA);
  EXPECT_EQ(carA.player, nullptr) << "the player let go";
  EXPECT_TRUE(run("return p1.getCar() == null").ToBool());
  EXPECT_EQ(error_of("held.getMass()"), "Invalid Instance Type");
  EXPECT_EQ(error_of("gears.getGearStep()"), "Invalid Instance Type");
  EXPECT_EQ(error_of("held.physGhost()"), "Invalid Instance Type");
}

TEST_F(CarPlayerTest, CarScriptMethods)
{
  carA.tm = at(Point3(1, 2, 3));
  // getTm fills the matrix it is given and returns null; column 3 holds the position.
  EXPECT_TRUE(run("local m = TMatrix(); local r = carA.getTm(m); return r == null && m[3].x == 1 && m[3].z == 3").ToBool());
  EXPECT_EQ(error_of("carA.getTm(Point3(0, 0, 0))"), "Incorrect function argument");
  EXPECT_EQ(error_of("carA.setLightingK(1)"), "ok");
  // An integer and a float are both accepted here, whereas setAutomaticGearBox below refuses the
  // integer 1.
  EXPECT_EQ(error_of("carA.setLightingK(1.0)"), "ok");
  EXPECT_TRUE(run("return carA.getMachinery() != carA.getMachinery()").ToBool()) << "a new instance each time";
  EXPECT_EQ(error_of("carA.getMachinery().setAutomaticGearBox(1)"), "Incorrect function argument");
  EXPECT_EQ(run("return carA.getMachinery().getGearStep()").ToInteger(), 1);
  struct Case
  {
    const char *method;
    int state;
  } states[] = {{"physGhost", CAR_PHYS_GHOST}, {"physDisable", CAR_PHYS_DISABLED}, {"physActive", CAR_PHYS_ACTIVE}};
  // physActive comes last, when the state is disabled, so that its check cannot pass on a value
  // left from before.
  for (const Case &c : states)
  {
    run(std::string("carA.") + c.method + "()");
    EXPECT_EQ(carA.physState, c.state) << c.method;
  }
  // A "this" of another class is fatal for this method, where the handle of a released car gives a
  // script error; hence fatal_text_of and not error_of.
  EXPECT_THAT(mvu::fatal_text_of([] { run("carA.physGhost.call(Point3(0, 0, 0))"); }),
    ::testing::HasSubstr("GetInstance: Invalid argument type"));
  EXPECT_TRUE(run("return carA.getAttachments() == null").ToBool());
  EXPECT_TRUE(run("return carA.getDeformer() == null").ToBool());
}

TEST_F(CarPlayerTest, DeformerFlagIsReadOnly)
{
  ModelDeformer deformer(nullptr);
  set_global("deformer", &deformer);
  EXPECT_FALSE(run("return deformer.isDamaged").ToBool());
  // The flag is set from C++ and the script sees it at once: the property reads the live object,
  // not a copy taken by set_global.
  deformer.isDamaged = true;
  EXPECT_TRUE(run("return deformer.isDamaged").ToBool());
  EXPECT_NE(error_of("deformer.isDamaged = false"), "ok");
  EXPECT_TRUE(deformer.isDamaged);
  run("deformer.repairStart(2)");
  EXPECT_EQ(deformer.repairSpeed, 2);
  run("deformer.repairStop()");
  EXPECT_EQ(deformer.repairSpeed, 0);
}
