/*
 * Runs a script-driven car controller: update lets the script set the controls and then shifts
 * gear to match, while updateObstacleMap refills the results that resultOf and getBestRay read.
 * getBestRay may also overwrite the angle of the ray it picks.
 */
#include "racerAi.h"
#include <debugRender.h>
#include <cmath>

AIController::AIController(HSQUIRRELVM v) : ScriptLink(v), updateFn(getMember("update"))
{
  if (DebugRenderRegistry *registry = get_debug_render_registry())
    registry->add(&obstacleMap);
}

AIController::~AIController()
{
  if (DebugRenderRegistry *registry = get_debug_render_registry())
    registry->remove(&obstacleMap);
}

SQInteger AIController::construct(HSQUIRRELVM v)
{
  AIController *self = new AIController(v);
  bind(v, self);
  self->callPostConstruct();
  return 0;
}

void AIController::update(IPhysCar *car, float dt)
{
  if (!updateFn.IsNull())
    call(updateFn, false, car, dt);
  ICarMachinery *m = car ? car->getMachinery() : nullptr;
  if (!m)
    return;
  // Gas takes the car out of neutral or reverse into first; braking in a forward gear drops to neutral.
  if (gasBrake > 0.1f && m->getGearStep() < CAR_GEAR_STEP_FIRST)
    m->requestGear(CAR_GEAR_STEP_FIRST);
  else if (gasBrake < -0.1f && m->getGearStep() >= CAR_GEAR_STEP_FIRST)
    m->requestGear(CAR_GEAR_STEP_NEUTRAL);
}

void AIController::updateObstacleMap(IObstacleRaysGenerator *gen, BaseRoad *road, BaseCarPlayer *player, BaseCarPlayer *ignore)
{
  IPhysCar *car = player ? player->getCar() : nullptr;
  if (!gen || !car)
  {
    results.clear();
    return;
  }
  // The own car is hidden from the car space only for this update, and the generator needs the
  // car's matrix before the map asks it for nodes.
  CarPlayerSpace::setIgnoredPlayer(player);
  gen->init(car->getTm(), car->getSpeed());
  obstacleMap.update(*gen, road, ignore);
  CarPlayerSpace::setIgnoredPlayer(nullptr);
  obstacleMap.evaluate(car->getDirectSpeed(), results);
}

float AIController::resultOf(int i, float ObstacleInfo::*field) const
{
  if (results.empty())
    return 0;
  i = i < 0 ? 0 : i < int(results.size()) ? i : int(results.size()) - 1;
  return results[size_t(i)].*field;
}

int AIController::getBestRay(float a, float maxMass)
{
  const int n = int(results.size());
  auto nearest = [&](auto fits) {
    int best = -1;
    for (int i = 0; i < n; i++)
      if (fits(results[size_t(i)]) &&
          (best < 0 || std::fabs(results[size_t(i)].angle - a) < std::fabs(results[size_t(best)].angle - a)))
        best = i;
    return best;
  };
  // Time 0 counts as free, as that is what a ray that met nothing gives. On equal distance the
  // lower index wins.
  int r = nearest([](const ObstacleInfo &o) { return o.time >= 0; });
  if (r < 0)
    r = nearest([maxMass](const ObstacleInfo &o) { return o.mass <= maxMass; });
  // With a free neighbour on each side and the wanted angle between them, that angle is taken
  // exactly: for 0.1 between rays at -0.25 and 0.25, the ray at 0 is stored as 0.1. The end rays
  // lack a neighbour and keep theirs.
  if (r > 0 && r < n - 1 && results[size_t(r - 1)].time >= 0 && results[size_t(r + 1)].time >= 0 &&
      results[size_t(r - 1)].angle < a && a < results[size_t(r + 1)].angle)
    results[size_t(r)].angle = a;
  return r;
}
