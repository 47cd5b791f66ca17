// The script classes of the cars and their players. Every method is bound to the interface's own
// operation, so a call reaches whatever implementation stands behind the pointer. Cars, drive lines
// and deformers reach scripts as instances that are cut off when their car goes.
#include "animatedCamera.h"
#include "carCamera.h"
#include "carControl.h"
#include "carPaint.h"
#include "carPlayer.h"
#include "vehicleAttachments.h"
#include "vehicleAttachmentsScript.h"
#include <vehiclePhys/mvu_modelDeformer.h>

using SqPlus::SQClassDef;

namespace
{
// A part of the car (its drive line, its deformer), cut off together with the car.
template <class T>
SQInteger push_car_part(HSQUIRRELVM v, T *part, IPhysCar *car)
{
  // Each branch that goes on leaves one value on the stack, which the returned 1 hands to the
  // script. The new reference sits at -1 and is tracked under the car, not under the part, because
  // it is the car's going that has to cut it off.
  if (!part)
    sq_pushnull(v);
  else if (!SqPlus::PushReference(v, part))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
  else
    SqPlus::track_native_ref(v, -1, car);
  return 1;
}

// Turns the returned matrix into an out argument: the script passes a matrix of its own and the
// call fills it.
void target_tm(ICameraTarget &t, TMatrix &out) { out = t.getTm(); }
void render_tm(IPhysCar &car, TMatrix &out) { out = car.getRenderTm(); }
// A car without a drive line gives the script null, so scripts have to test the result before
// using it; the deformer below follows the same rule.
SQInteger get_machinery(HSQUIRRELVM v, IPhysCar &car) { return push_car_part(v, car.getMachinery(), &car); }
SQInteger get_deformer(HSQUIRRELVM v, IPhysCar &car) { return push_car_part(v, car.getDeformer(), &car); }

// The methods written against the player model: another value is the fetch's fatal error, a car that
// has gone a script error.
IPhysCar *car_of_first_argument(HSQUIRRELVM v)
{
  // Slot 1 holds the object the method is called on. The tag is tested before the pointer is
  // taken, so that a null result is left to mean a car that has gone, and each caller turns that
  // null into a script error.
  if (!SqPlus::instance_has_tag(v, 1, SqPlus::ClassType<IPhysCar>::tag()))
    SqPlus::sq_plus_fatal("GetInstance: Invalid argument type");
  return static_cast<IPhysCar *>(SqPlus::instance_up(v, 1, SqPlus::ClassType<IPhysCar>::tag()));
}

// The state is a template argument because the script binding takes a plain function of the VM:
// each instantiation is a separate function that can be bound under its own name, without the
// script passing a number.
template <int State>
SQInteger set_phys_state(HSQUIRRELVM v)
{
  IPhysCar *car = car_of_first_argument(v);
  if (!car)
    return sq_throwerror(v, "Invalid Instance Type");
  car->setPhysState(State);
  // 0 tells the VM that the call leaves no result, while the getters below return 1 for the value
  // they have pushed.
  return 0;
}

SQInteger setup_for_local_player(HSQUIRRELVM v)
{
  IPhysCar *car = car_of_first_argument(v);
  if (!car)
    return sq_throwerror(v, "Invalid Instance Type");
  // A car without an attachment set is passed over quietly; for the script the call succeeds all
  // the same.
  if (VehicleAttachments *set = VehicleAttachments::of(car))
    set->setupForLocalPlayer();
  return 0;
}

SQInteger get_player(HSQUIRRELVM v)
{
  IPhysCar *car = car_of_first_argument(v);
  if (!car)
    return sq_throwerror(v, "Invalid Instance Type");
  // of() gives null both for a car without a driver and for a driver that is no BaseCarPlayer, so
  // the script can't tell these two cases apart.
  push_script_player(v, BaseCarPlayer::of(car->getPlayer()));
  return 1;
}

SQInteger get_attachments(HSQUIRRELVM v)
{
  IPhysCar *car = car_of_first_argument(v);
  if (!car)
    return sq_throwerror(v, "Invalid Instance Type");
  if (!push_vehicle_attachments(v, car))
    sq_pushnull(v); // no attachment set, or its class is not there to hold it
  return 1;
}

void register_camera_target()
{
  // IPhysCar names this class as its base, so it has to be registered first; cars then take over
  // these five methods and do not bind them again.
  SQClassDef<ICameraTarget>("ICameraTarget")
    .func(&ICameraTarget::getPos, "getPos")
    .func(&ICameraTarget::getDirection, "getDirection")
    .func(&ICameraTarget::getSpeed, "getSpeed")
    .func(&ICameraTarget::getAngularVelocity, "getAngularVelocity")
    .func(&target_tm, "getTm");
}

void register_phys_car()
{
  // Three kinds of binding are mixed here. func converts arguments and result by the method's
  // signature; funcVarArgs hands over the VM and the object, and the function pushes its own
  // result; staticFuncVarArgs hands over the VM alone, so those functions fetch the car from slot
  // 1 and check it themselves.
  SQClassDef<IPhysCar, ICameraTarget> c("IPhysCar", "ICameraTarget");
  c.func(&IPhysCar::setPlayer, "setPlayer")
    .func(&IPhysCar::addImpulse, "addImpulse")
    .func(&IPhysCar::getMassCenter, "getMassCenter")
    .func(&IPhysCar::getDirectSpeed, "getDirectSpeed")
    .func(&IPhysCar::setAngularVelocity, "setAngularVelocity")
    .func(&render_tm, "getRenderTm")
    .func(&IPhysCar::getMass, "getMass")
    .func(&IPhysCar::getWidth, "getWidth")
    .func(&IPhysCar::wheelsCount, "wheelsCount")
    .func(&IPhysCar::wheelsOnGround, "wheelsOnGround")
    .func(&IPhysCar::wheelsSlide, "wheelsSlide")
    .funcVarArgs(&get_machinery, "getMachinery")
    .funcVarArgs(&get_deformer, "getDeformer")
    .func(&IPhysCar::setTm, "setTm")
    .func(&IPhysCar::setWheelsModel, "setWheelsModel")
    .func(&IPhysCar::setDeformer, "setDeformer")
    .func(&IPhysCar::getBoundBox, "getBoundBox")
    .func(&IPhysCar::postReset, "postReset")
    .func(&IPhysCar::beforeRender, "beforeRender")
    .func(&IPhysCar::hasBodyContact, "hasBodyContact")
    .func(&IPhysCar::getWheelLocalPos, "getWheelLocalPos")
    .func(&IPhysCar::setLightingK, "setLightingK")
    .func(&IPhysCar::setWheelParamsPreset, "setWheelParamsPreset")
    .staticFuncVarArgs(&set_phys_state<CAR_PHYS_GHOST>, "physGhost")
    .staticFuncVarArgs(&set_phys_state<CAR_PHYS_DISABLED>, "physDisable")
    .staticFuncVarArgs(&set_phys_state<CAR_PHYS_ACTIVE>, "physActive")
    .staticFuncVarArgs(&setup_for_local_player, "setupForLocalPlayer")
    .staticFuncVarArgs(&get_player, "getPlayer")
    .staticFuncVarArgs(&get_attachments, "getAttachments");
}

// Takes the setter's place for isDamaged, so an assignment in a script ends in an error and does
// not write through the field's offset.
SQInteger deformer_reject_set(HSQUIRRELVM v, SQInteger, void *) { return sq_throwerror(v, "isDamaged is read-only"); }

void register_car_faces()
{
  SQClassDef<ICarDriver>("ICarDriver").func(&ICarDriver::getController, "getController").func(&ICarDriver::onDamage, "onDamage");
  SQClassDef<ICarMachinery>("ICarMachinery")
    .func(&ICarMachinery::setAutomaticGearBox, "setAutomaticGearBox")
    .func(&ICarMachinery::getEngineRPM, "getEngineRPM")
    .func(&ICarMachinery::getGearStep, "getGearStep")
    .func(&ICarMachinery::setNitro, "setNitro");
  SQClassDef<ModelDeformer> d("ModelDeformer");
  d.func(&ModelDeformer::repairStart, "repairStart")
    .func(&ModelDeformer::repairStop, "repairStop")
    .func(&ModelDeformer::fullRepair, "fullRepair")
    .func(&ModelDeformer::totalDestroy, "totalDestroy");
  // Bound by hand because the setter has to be replaced. The getter reads the bool at its offset
  // inside the live ModelDeformer, so a script sees the present value and not a copy made at
  // registration.
  SqPlus::add_member_var(d.GetClassObject(), SqPlus::ClassType<ModelDeformer>::tag(), "isDamaged",
    offsetof(ModelDeformer, isDamaged), &SqPlus::VarAccess<bool>::get, &deformer_reject_set);
  SQClassDef<ICarController>("ICarController")
    .func(&ICarController::update, "update")
    .func(&ICarController::getSteeringAngle, "getSteeringAngle")
    .func(&ICarController::getGasFactor, "getGasFactor")
    .func(&ICarController::getBrakeFactor, "getBrakeFactor")
    .func(&ICarController::getHandbrakeState, "getHandbrakeState")
    .func(&ICarController::disable, "disable");
}

SQInteger player_get_car(HSQUIRRELVM v, BaseCarPlayer &p)
{
  push_script_car(v, p.getCar());
  return 1;
}

void player_set_car(BaseCarPlayer &p, IPhysCar *car) { p.setCar(car); }

// The controller's own script instance is kept with it.
SQInteger player_set_controller(HSQUIRRELVM v, BaseCarPlayer &p)
{
  // Slot 1 is the player and slot 2 the controller. The match comes before the get further down,
  // so a wrong type ends as a script error before anything in the player has changed.
  if (sq_gettop(v) < 2 || !SqPlus::ArgTraits<ICarController *>::match(v, 2))
    return sq_throwerror(v, "Incorrect function argument");
  SquirrelObject script;
  // For null the handle stays empty, and the player is given no script instance to hold. Otherwise
  // the handle must refer to the same object as the native pointer passed next to it, since it is
  // what keeps that controller alive.
  if (sq_gettype(v, 2) != OT_NULL)
    script.AttachToStackObject(2);
  p.setController(SqPlus::ArgTraits<ICarController *>::get(v, 2), script);
  return 0;
}

bool player_is_local(BaseCarPlayer &p) { return p.isLocal(); }
// The plain negation of isLocal: there is no third answer for a player that is neither.
bool player_is_ai(BaseCarPlayer &p) { return !p.isLocal(); }
bool player_on_sidewalk(BaseCarPlayer &p) { return p.onSidewalk; }
// Compares the native addresses, so two script instances that stand for one player count as equal,
// and null is equal to no player.
bool player_is_equal(BaseCarPlayer &p, BaseCarPlayer *other) { return &p == other; }

void register_base_car_player()
{
  // isHuman and isLocal are the same function under two names. onSidewalk is bound as a method,
  // not as a field, so scripts call it and can't set the flag.
  SQClassDef<BaseCarPlayer, ICarDriver>("BaseCarPlayer", "ICarDriver")
    .staticFuncVarArgs(&BaseCarPlayer::construct, "constructor")
    .funcVarArgs(&player_get_car, "getCar")
    .func(&player_set_car, "setCar")
    .funcVarArgs(&player_set_controller, "setController")
    .func(&player_is_local, "isHuman")
    .func(&player_is_local, "isLocal")
    .func(&player_is_ai, "isAI")
    .func(&player_on_sidewalk, "onSidewalk")
    .func(&player_is_equal, "isEqual");
}
} // namespace

void register_car_player_classes()
{
  // Keep base classes ahead of those that name them: ICameraTarget before IPhysCar, and
  // ICarDriver, which register_car_faces adds, before BaseCarPlayer.
  register_car_cameras();
  register_camera_target();
  register_phys_car();
  register_car_faces();
  register_vehicle_attachments();
  register_base_car_player();
  register_car_control_functions();
  register_animated_camera();
  register_car_paint();
}
