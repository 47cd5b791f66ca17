// An AI racer drives one lap of the demo level's road loop: the demo car in a physical world on flat
// ground at the level's height, driven by a LapRacer script through its car player, with the demo's
// road map loaded as the level loads it and another player's car parked on the loop's north side. It
// must come round to its start without its centre leaving the roads and without touching the parked
// car.
#include <carTestWorld.h>
#include <racerAi.h>
#include <roadMap.h>
#include <roadsScriptApi.h>

#include <bindSquirrel/mvu_sqBind.h>
#include <ioSys/mvu_memIo.h>
#include <levelEnvironment.h>
#include <vehiclePhys/mvu_physCar.h>
#include <testing/mvu_fileText.h>

#include <string>

namespace
{
using mvu::file_text;
SquirrelObject run(const std::string &text) { return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "lap")); }

template <class T>
T *native_of(const char *global)
{
  return static_cast<T *>(SquirrelVM::GetRootTable().GetValue(global).GetInstanceUP(SqPlus::ClassType<T>::tag()));
}

class AiLapTest : public CarTest
{
protected:
  void SetUp() override
  {
    CarTest::SetUp();
    const std::string roads = file_text(MVU_DEMO_ROAD_MAP);
    ASSERT_FALSE(roads.empty());
    MemoryLoadStream s(roads.data(), int(roads.size()));
    load_roadmap_block(s, "city");
    init_math3d();
    init_squirrel_vm();
    register_math_api();
    register_car_player_classes();
    register_roads_script_api();
    register_ai_script_api();
    run(file_text(MVU_LAP_RACER));
  }
  void TearDown() override
  {
    shutdown_squirrel_vm();
    delete_road_map();
    CarTest::TearDown();
  }
};
} // namespace

TEST_F(AiLapTest, OneLapAroundTheBlockPastAParkedCar)
{
  RoadMap *map = road_map();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->roads.size(), 8u) << "four corners and four sides";

  makeCar("demo_car", {0, 0.1f, -54});
  IPhysCar *racerCar = cars.back();
  TMatrix parkedTm = at({27, 0.1f, -2}); // on the north side, facing east, south of its middle
  parkedTm.col[0] = Point3(0, 0, -1);
  parkedTm.col[2] = Point3(1, 0, 0);
  makeCar("demo_car", parkedTm.col[3]);
  IPhysCar *parkedCar = cars.back();
  parkedCar->setTm(parkedTm);
  SquirrelVM::GetRootTable().SetValue("racerCar", racerCar);
  SquirrelVM::GetRootTable().SetValue("parkedCar", parkedCar);
  run(R"(
class Driver extends BaseCarPlayer {}
class Parked extends BaseCarPlayer {
  hits = 0
  function onDamage(other, amount) { hits++ }
}
::me <- Driver(); ::me.setCar(::racerCar);
::parked <- Parked(); ::parked.setCar(::parkedCar);
::racer <- LapRacer(::me, [::Point3(0, 0, 0), ::Point3(54, 0, 0), ::Point3(54, 0, -54), ::Point3(0, 0, -54)]);
::me.setController(::racer);
)");
  BaseCarPlayer *me = native_of<BaseCarPlayer>("me"), *parked = native_of<BaseCarPlayer>("parked");
  AIController *racer = native_of<AIController>("racer");
  ASSERT_TRUE(me && parked && racer);
  step(100); // both settle on their wheels
  const Point3 parkedAt = parkedCar->getPos();

  int steps = 0;
  float nearest = 1e9f;
  const int limit = 9000; // 90 s
  for (; steps < limit && run("return ::racer.passed").ToInteger() < 4; steps++)
  {
    static_cast<ICarController *>(racer)->update(racerCar, 0.01f);
    step(1);
    parked->flushDamage();
    const Point3 p = racerCar->getPos();
    ASSERT_NE(map->findRoad(p), nullptr) << "left the roads at " << p.x << ", " << p.z << " after " << steps << " steps";
    const float d = (p - parkedAt).length();
    nearest = d < nearest ? d : nearest;
  }
  EXPECT_LT(steps, limit) << "the lap is not done: " << run("return ::racer.passed").ToInteger() << " corners passed";
  EXPECT_EQ(run("return ::parked.hits").ToInteger(), 0) << "the parked car was hit";
  EXPECT_LT((parkedCar->getPos() - parkedAt).length(), 0.2f) << "the parked car was pushed";
  EXPECT_LT(nearest, 10.f) << "the racer went past the parked car";
  EXPECT_GT(nearest, 2.f) << "beside it, not through it";
  EXPECT_LT((racerCar->getPos() - Point3(0, racerCar->getPos().y, -54)).length(), 8.f) << "back at the start";
}

TEST_F(AiLapTest, TheRacerFollowsOnlyRaysWithRoomForTheCar)
{
  // The racer's choice over a fan of 11 rays whose angles are their index - 5, with two free rays
  // needed on each side, asked of a stand-in that answers the obstacle queries.
  run(R"(
::fan <- {
  room = 2
  times = []
  function obstacleCount() { return times.len() }
  function getObstacleTime(i) { return times[i] }
  function getObstacleAngle(i) { return i - 5.0 }
}
::pick <- function(blocked, wanted) {
  ::fan.times = array(11, 0.0)
  foreach (i in blocked)
    ::fan.times[i] = -1.0
  return LapRacer.roomyRay.call(::fan, wanted)
}
)");
  struct Case
  {
    const char *what, *blocked, *wanted;
    int ray;
  } cases[] = {
    {"all free: the wanted one", "[]", "0.4", 5},
    {"a blocked ray takes the room of the two beside it on each side", "[6]", "0", 3},
    {"the fan's ends have no room on their outer side", "[]", "-5", 2},
    {"a free ray between blocked ones is no way through", "[4, 6]", "0", -1},
    {"of two as near, the earlier", "[5]", "0", 2},
    {"everything blocked", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", "0", -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run(std::string("return ::pick(") + c.blocked + ", " + c.wanted + ")").ToInteger(), c.ray) << c.what;
}

TEST_F(AiLapTest, ACarLeftOnItsSideIsPutBackOnItsWheelsByItsPlayer)
{
  // Laid on its flank on the loop's south side; its player's resetToRoad stands it up where it lies.
  makeCar("demo_car", {20, 0.1f, -54});
  IPhysCar *racerCar = cars.back();
  TMatrix flank = at({20, 1.2f, -54});
  flank.col[0] = Point3(0, 1, 0);
  flank.col[1] = Point3(-1, 0, 0);
  flank.col[2] = Point3(0, 0, 1);
  racerCar->setTm(flank);
  SquirrelVM::GetRootTable().SetValue("racerCar", racerCar);
  run(R"(
class Driver extends BaseCarPlayer {
  resets = 0
  function resetToRoad() {
    resets++
    local tm = TMatrix()
    getCar().getTm(tm)
    local up = TMatrix()
    up[3] = ::Point3(tm[3].x, tm[3].y + 1.0, tm[3].z)
    getCar().setTm(up)
  }
}
::me <- Driver(); ::me.setCar(::racerCar);
::racer <- LapRacer(::me, [::Point3(54, 0, -54)]);
)");
  AIController *racer = native_of<AIController>("racer");
  ASSERT_NE(racer, nullptr);
  step(100); // it comes to rest on its side
  int steps = 0;
  for (; steps < 400 && run("return ::me.resets").ToInteger() == 0; steps++)
  {
    static_cast<ICarController *>(racer)->update(racerCar, 0.01f);
    step(1);
  }
  EXPECT_EQ(run("return ::me.resets").ToInteger(), 1) << "not put back within 4 s";
  EXPECT_GE(steps, 195) << "put back before it lay still two seconds";
  step(100);
  EXPECT_GT(racerCar->getTm().col[1].y, 0.9f) << "not on its wheels";
}
