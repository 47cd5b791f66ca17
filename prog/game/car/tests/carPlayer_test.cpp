// Car players: linking cars and controllers, merged damage, the registry's obstacle queries, the cars'
// script classes and their handles once a car has gone.
#include "carTestVm.h"
#include <vehiclePhys/mvu_modelDeformer.h>

namespace
{
struct NullController final : ICarController
{
  void update(IPhysCar *, float) override {}
  float getSteeringAngle() override { return 0.25f; }
  float getGasFactor() override { return 1; }
  float getBrakeFactor() override { return 0; }
  bool getHandbrakeState() override { return false; }
  void disable(bool) override {}
};
NullController local_controller, ai_controller;
ICarController *the_local_controller() { return &local_controller; }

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
  EXPECT_TRUE(run("return carA.getPlayer().isEqual(p1) && p1.getCar().getPlayer() == p1").ToBool());
  EXPECT_TRUE(run("return carC.getPlayer() == null").ToBool());

  // A car handed to another player: the old player's leaving does not take it.
  run("p2.setCar(carA)");
  EXPECT_EQ(carA.player, p2);
  EXPECT_EQ(carB.player, nullptr) << "p2 let go of its old car";
  run("p1.setCar(null)");
  EXPECT_EQ(carA.player, p2);
  run("p2 = null; p1 = null");
  EXPECT_EQ(carA.player, nullptr) << "a player that goes lets its car go";
}

TEST_F(CarPlayerTest, DamageIsMergedPerOtherPlayer)
{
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
  for (const Case &c : cases)
  {
    run(std::string("p1.setController(") + c.controller + ")");
    EXPECT_EQ(run("return p1.isLocal()").ToBool(), c.local) << c.controller;
    EXPECT_EQ(run("return p1.isHuman()").ToBool(), c.local) << c.controller;
    EXPECT_EQ(run("return p1.isAI()").ToBool(), !c.local) << c.controller;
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
  EXPECT_EQ(space.players.size(), 0);
  float t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), nullptr) << "empty registry";
  EXPECT_EQ(t, 100);

  CarPlayerSpace::add(p1);
  CarPlayerSpace::add(p1);
  EXPECT_EQ(space.players.size(), 1) << "no duplicates";
  // carA's capsule runs along the ray: the first estimate is its point at 0.5.
  carA.tm = at(Point3(0, 0, 10));
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p1);
  EXPECT_FLOAT_EQ(t, 10.5f);

  // carB lies across the ray behind its start: tested at the start.
  carB.tm = at(Point3(-1.5f, 0, -0.5f));
  carB.tm.col[0] = Point3(0, 0, -1);
  carB.tm.col[2] = Point3(1, 0, 0);
  CarPlayerSpace::add(p2);
  t = 100;
  EXPECT_EQ(space.traceObstacle(Point3(), Point3(0, 0, 1), nullptr, t), p2) << "the last one that passes";
  EXPECT_FLOAT_EQ(t, 0);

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

TEST_F(CarPlayerTest, ScriptsLoseCarsThatHaveGone)
{
  run("held <- p1.getCar(); gears <- held.getMachinery()");
  EXPECT_FLOAT_EQ(run("return held.getMass()").ToFloat(), 1200);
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
  EXPECT_TRUE(run("local m = TMatrix(); local r = carA.getTm(m); return r == null && m[3].x == 1 && m[3].z == 3").ToBool());
  EXPECT_EQ(error_of("carA.getTm(Point3(0, 0, 0))"), "Incorrect function argument");
  EXPECT_EQ(error_of("carA.setLightingK(1)"), "ok");
  EXPECT_EQ(error_of("carA.setLightingK(1.0)"), "ok");
  EXPECT_TRUE(run("return carA.getMachinery() != carA.getMachinery()").ToBool()) << "a new instance each time";
  EXPECT_EQ(error_of("carA.getMachinery().setAutomaticGearBox(1)"), "Incorrect function argument");
  EXPECT_EQ(run("return carA.getMachinery().getGearStep()").ToInteger(), 1);
  struct Case
  {
    const char *method;
    int state;
  } states[] = {{"physGhost", CAR_PHYS_GHOST}, {"physDisable", CAR_PHYS_DISABLED}, {"physActive", CAR_PHYS_ACTIVE}};
  for (const Case &c : states)
  {
    run(std::string("carA.") + c.method + "()");
    EXPECT_EQ(carA.physState, c.state) << c.method;
  }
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
  deformer.isDamaged = true;
  EXPECT_TRUE(run("return deformer.isDamaged").ToBool());
  EXPECT_NE(error_of("deformer.isDamaged = false"), "ok");
  EXPECT_TRUE(deformer.isDamaged);
  run("deformer.repairStart(2)");
  EXPECT_EQ(deformer.repairSpeed, 2);
  run("deformer.repairStop()");
  EXPECT_EQ(deformer.repairSpeed, 0);
}
