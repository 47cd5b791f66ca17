// The pool's car players: given by the game mode's createTrafficPlayer (fresh instances the script
// keeps nowhere live as long as their bodies), shown while a car drives the body and hidden when it
// goes, and told of their queued damage while their body is a wreck.
#include "trafficBodiesFixture.h"
#include <bindSquirrel/mvu_sqBind.h>
#include <carPlayer.h>
#include <gameMode.h>
#include <sqplus/mvu_sqplus.h>
#include <algorithm>
#include <string>

namespace
{
const char *const script = R"(
events <- []
made <- []
class Player extends BaseCarPlayer {
  id = 0
  constructor(i) { BaseCarPlayer.constructor.call(this); id = i }
  function setVisible(v) { ::events.append((v ? "shown " : "hidden ") + id) }
  function onDamage(other, amount) { ::events.append("damage " + id + " " + amount.tointeger()) }
}
class Traffic extends GameMode {
  count = 0
  function createTrafficPlayer(current, police, fragility) {
    local p = Player(count++)
    ::made.append(p.weakref())
    return p
  }
}
mode <- Traffic()
)";

SquirrelObject run(const char *text) { return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text, "test")); }
} // namespace

class TrafficPlayersTest : public TrafficBodiesTest
{
protected:
  void SetUp() override
  {
    TrafficBodiesTest::SetUp();
    init_math3d();
    init_squirrel_vm();
    register_math_api();
    register_car_player_classes();
    register_game_mode_classes();
    run(script);
    current_game_mode =
      static_cast<GameMode *>(SquirrelVM::GetRootTable().GetValue("mode").GetInstanceUP(SqPlus::ClassType<GameMode>::tag()));
    ASSERT_NE(current_game_mode, nullptr);
  }
  void TearDown() override
  {
    delete current_game_mode;
    current_game_mode = nullptr;
    TrafficBodiesTest::TearDown(); // the bodies release their players while the machine runs
    shutdown_squirrel_vm();
  }
  // What the players logged since the last call, space-separated.
  static std::string events()
  {
    SquirrelObject s = run("local s = \"\"; foreach (e in events) s += e + \" \"; events.clear(); return s");
    return s.ToString();
  }
  static int playersAlive()
  {
    return run("collectgarbage(); local n = 0; foreach (w in made) n += w != null ? 1 : 0; return n").ToInteger();
  }
  BaseCarPlayer *player(int i) { return BaseCarPlayer::of(fake(i).getPlayer()); }
  int indexOf(const TrafficBody &b)
  {
    for (size_t i = 0; i < manager->bodies.size(); i++)
      if (manager->bodies[i].get() == &b)
        return int(i);
    return -1;
  }
};

TEST_F(TrafficPlayersTest, FreshPlayersOfTheModeLiveAsLongAsTheirBodies)
{
  manager->assignTrafficPlayers();
  EXPECT_EQ(playersAlive(), 3);
  for (int i = 0; i < 3; i++)
  {
    ASSERT_NE(player(i), nullptr) << i;
    EXPECT_EQ(player(i)->getCar(), &fake(i)) << i;
  }
  EXPECT_EQ(events(), "hidden 0 hidden 1 hidden 2 "); // no car drives a body yet

  manager->assignTrafficPlayers(); // new players: the old ones drop their cars and go
  EXPECT_EQ(playersAlive(), 3);
  EXPECT_EQ(run("return made[0] == null && made[3].getCar() != null").ToBool(), true);

  delete manager;
  manager = nullptr;
  EXPECT_EQ(playersAlive(), 0);
  for (const std::unique_ptr<FakeCar> &car : cars3d)
    EXPECT_EQ(car->getPlayer(), nullptr);
}

TEST_F(TrafficPlayersTest, BindingAndReleasingABodyShowsAndHidesItsPlayer)
{
  manager->assignTrafficPlayers();
  events();
  TrafficBody &b = boundBody();
  const std::string id = std::to_string(indexOf(b));
  EXPECT_EQ(events(), "shown " + id + " ");

  manager->viewers = {TMatrix::IDENT};
  manager->viewers[0].col[3] = Point3(0, 0, 5000); // out of every range
  manager->releaseHiddenBodies();
  EXPECT_EQ(b.car, nullptr);
  EXPECT_EQ(events(), "hidden " + id + " ");

  manager->viewers = {TMatrix::IDENT};
  manager->activateVisibleCars(); // the car, back on its rail in view, takes a body again
  const auto driven = std::find_if(manager->bodies.begin(), manager->bodies.end(), [](const auto &p) { return p->car != nullptr; });
  ASSERT_NE(driven, manager->bodies.end());
  const std::string again = std::to_string(indexOf(**driven));
  EXPECT_EQ(events(), "shown " + again + " ");
  manager->removeCar((*driven)->car.get());
  EXPECT_EQ(events(), "hidden " + again + " ");
}

TEST_F(TrafficPlayersTest, QueuedDamageReachesThePlayersOfWrecksOnly)
{
  manager->assignTrafficPlayers();
  TrafficBody &bound = boundBody();
  const int b = indexOf(bound), free = (b + 1) % 3;
  events();
  player(b)->onDamage(nullptr, 5);
  player(free)->onDamage(nullptr, 3);
  manager->act(0.01f);
  EXPECT_EQ(events(), "") << "driven and free bodies keep their players' damage queued";

  bound.car->crash();
  manager->act(0.01f);
  EXPECT_EQ(events(), "damage " + std::to_string(b) + " 5 ");

  manager->lockCar(&fake(free), true);
  manager->act(0.01f);
  EXPECT_EQ(events(), "damage " + std::to_string(free) + " 3 ");
  player(free)->onDamage(nullptr, 2);
  manager->act(0.01f);
  EXPECT_EQ(events(), "damage " + std::to_string(free) + " 2 ");
}
