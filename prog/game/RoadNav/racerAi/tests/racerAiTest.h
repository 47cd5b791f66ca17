// The racer AI tests' script machine: the car classes and the racer AI over fake cars, with a player
// for each of two cars (made players are in the obstacle space).
#pragma once
#include <carTestVm.h>
#include <racerAi.h>

class RacerAiTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    register_ai_script_api();
    set_global("ownCar", static_cast<IPhysCar *>(&own));
    set_global("otherCar", static_cast<IPhysCar *>(&other));
    run("class Player extends BaseCarPlayer {}; ::me <- Player(); ::me.setCar(::ownCar); ::them <- Player();"
        " ::them.setCar(::otherCar); ::ai <- AIController();");
    me = native_of<BaseCarPlayer>("me");
    them = native_of<BaseCarPlayer>("them");
    ai = native_of<AIController>("ai");
  }
  FakeCar own, other;
  BaseCarPlayer *me = nullptr, *them = nullptr;
  AIController *ai = nullptr;
};
