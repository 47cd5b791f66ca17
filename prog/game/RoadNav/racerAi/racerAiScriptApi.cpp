/*
 * Binds the AI classes to Squirrel, so that scripts can derive from AIController and
 * ObstacleMapGenerator or ask a controller for a native rose generator.
 */
#include "racerAi.h"

using SqPlus::SQClassDef;

namespace
{
// The generator belongs to its script instance: it goes when the script lets go of it.
SQInteger native_rose_generator(HSQUIRRELVM v, AIController &)
{
  // Slot 1 is the controller itself, so the ray count and the node count make a stack of at least
  // 3.
  if (sq_gettop(v) < 3 || !SqPlus::Arg<int>::match(v, 2) || !SqPlus::Arg<int>::match(v, 3))
    return sq_throwerror(v, "Incorrect function argument");
  if (!SqPlus::push_new_instance(v, SqPlus::ClassType<IObstacleRaysGenerator>::name))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  // Held as a pointer to the interface because the instance stores it untyped and the release hook
  // is the interface's; the virtual destructor then ends the RoseRaysGenerator.
  IObstacleRaysGenerator *gen = new RoseRaysGenerator(SqPlus::Arg<int>::get(v, 2), SqPlus::Arg<int>::get(v, 3));
  sq_setinstanceup(v, -1, gen);
  sq_setreleasehook(v, -1, SqPlus::release_hook_of<IObstacleRaysGenerator>);
  return 1;
}
} // namespace

void register_ai_script_api()
{
  // The base goes first, since the next class names it as its parent.
  SQClassDef<IObstacleRaysGenerator>("IObstacleRaysGenerator");
  SQClassDef<ScriptRaysGenerator, IObstacleRaysGenerator>("ObstacleMapGenerator", "IObstacleRaysGenerator")
    .staticFuncVarArgs(&ScriptRaysGenerator::construct, "constructor");
  SQClassDef<AIController, ICarController>("AIController", "ICarController")
    .staticFuncVarArgs(&AIController::construct, "constructor")
    .var(&AIController::steeringAngle, "steeringAngle")
    .var(&AIController::gasBrake, "gasBrake")
    .var(&AIController::handbrakeState, "handbrakeState")
    .func(&AIController::updateObstacleMap, "updateObstacleMap")
    .func(&AIController::obstacleCount, "obstacleCount")
    .func(&AIController::getObstacleTime, "getObstacleTime")
    .func(&AIController::getObstacleMass, "getObstacleMass")
    .func(&AIController::getObstacleAngle, "getObstacleAngle")
    .func(&AIController::getBestRay, "getBestRay")
    .funcVarArgs(&native_rose_generator, "nativeRoseRaysGenerator")
    .func(&AIController::disable, "disable");
}
