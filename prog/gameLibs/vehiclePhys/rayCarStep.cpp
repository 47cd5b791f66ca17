// The ray car's physics step, its contacts, impulses and drawing.
#include "rayCar.h"
#include <scene/mvu_physMat.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_shaders.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <vehiclePhys/mvu_physCar.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float GRAVITY = 9.81f;

// A null body or one without an actor counts as standing still, so contact with such an object
// yields the car's own velocity as the relative one.
Point3 point_velocity(PhysBody *body, const Point3 &p)
{
  return body && body->getActor() ? to_point3(body->getActor()->getPointVelocity(to_nx(p))) : Point3();
}

// Turns each basis vector by Rodrigues' formula, which holds only for an axis of unit length. The
// translation column stays zero, so the result can be multiplied with other rotations freely.
TMatrix rotation(const Point3 &axis, float angle)
{
  TMatrix m = TMatrix::IDENT;
  float c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 3; i++)
  {
    Point3 v = m.col[i];
    m.col[i] = v * c + (axis % v) * s + axis * ((axis * v) * (1 - c));
  }
  return m;
}
// The length of v without its component along the unit direction d.
float across(const Point3 &v, const Point3 &d) { return (v - d * (v * d)).length(); }
} // namespace

// Belongs before the simulation step: bodyContact is cleared here and set again by onContact, so
// afterwards hasBodyContact speaks of the latest step only. The clutch timer may stop slightly
// below zero, for example 0.005 less a dt of 0.01 leaves -0.005, so expiry means zero or less.
void RayCar::updateTimers(float dt)
{
  if (clutchReleaseTimer > 0)
    clutchReleaseTimer -= dt;
  bodyContact = false;
}

// The handbrake replaces the pedal's torque on wheels not marked front, it does not add to it. The
// pedal value is the one update stored, after any exchange of gas and brake in reverse; a brake of
// 0.5 with the default 3000 gives 1500.
float RayCar::wheelBrakeTorque(int i) const
{
  ICarController *c = controller();
  if (c && !wheels[i].front && c->getHandbrakeState())
    return handbrakeTorque;
  return brake * brakeTorque;
}

// Parking needs a controller with both pedals released, a calm engine, hardly any motion and a
// nearly level body. The motion limits are squared: 0.2777778 means about 0.53 m/s and 0.1 about
// 0.32 rad/s. The up axis must stay within 15 degrees of vertical, and one wheel off the ground is
// enough to refuse.
bool RayCar::decideParked()
{
  ICarController *c = controller();
  if (!c || c->getGasFactor() > 0.001f || c->getBrakeFactor() > 0.001f || line->engine.getRPM() > 1500)
    return false;
  Point3 v = getSpeed(), w = getAngularVelocity();
  if (v * v > 0.2777778f || w * w > 0.1f || carTm.col[1].y < std::cos(15 * float(M_PI) / 180))
    return false;
  float load = 0;
  for (int i = 0; i < int(wheels.size()); i++)
  {
    if (!wheelSet_->hasContact(i))
      return false;
    load += wheels[i].slip.normalLoad;
  }
  // The wheels must carry the whole weight, to within 4 kg, so a car still bouncing or resting
  // partly on something else is not parked. For 1000 kg, a summed load of 9790 N gives about 998
  // kg and passes; 9700 N gives about 989 kg and fails.
  return std::fabs(totalMass - load / GRAVITY) < 4;
}

// The pose is refreshed first because the parking test and the speeds along the car's axes read
// carTm. Then come the wheel step, the driver's input and the handling of the current state. The
// automatic shift runs last, on the engine and wheel values this update has left.
void RayCar::update(float dt)
{
  refreshCarTm();
  if (physState == CAR_PHYS_DISABLED)
    return;
  NxActor *actor = mainBody()->getActor();
  if (physState != CAR_PHYS_ACTIVE)
    parked = false;
  else
  {
    if (!parked)
      wheelSet_->step(dt);
    parked = decideParked();
    // A parked car skipped the wheel step above. When it stops being parked while its actor
    // sleeps, the actor is woken and the wheels are stepped here, so the car reacts in this update
    // and not the next.
    if (!parked && actor->isSleeping())
    {
      actor->wakeUp(0.4f);
      wheelSet_->step(dt);
    }
  }

  if (physState == CAR_PHYS_ACTIVE)
  {
    // The pedals are read afresh on each update, so the exchange below never acts on values
    // already exchanged. Without a controller only the throttle is cut; gas, brake and steer keep
    // their last values.
    if (ICarController *c = controller())
    {
      gas = c->getGasFactor();
      brake = c->getBrakeFactor();
      Point3 v = getSpeed();
      bool sliding = false;
      for (int i = 0; i < int(wheels.size()) && !sliding; i++)
      {
        float lng, lat;
        sliding = wheelSet_->getSlide(i, lng, lat);
      }
      // Below 1 m/s with no wheel sliding, the gearbox's standstill rule decides. Otherwise
      // reverse gear exchanges the pedals: a brake pedal at 0.6 becomes gas 0.6, and the gas pedal
      // brakes. This must precede the throttle and brake torque lines, which use the result.
      if (v * v < 1 && !sliding)
        line->gearbox.standstillRule(line->engine, gas, brake);
      else if (line->gearbox.gear == CAR_GEAR_INDEX_REVERSE)
        std::swap(gas, brake);
      // The engine takes its throttle in thousandths, so gas 0.5 is passed as 500.
      line->engine.setThrottleInput(int(gas * 1000));
      steer = std::clamp(c->getSteeringAngle(), -maxSteer, maxSteer);
      for (int i = 0; i < int(wheels.size()); i++)
      {
        // The wheel set wants steering in degrees and with the opposite sign: a steer of 0.1 rad
        // goes in as about -5.7.
        wheelSet_->setBrakeTorque(i, wheelBrakeTorque(i));
        if (wheels[i].steerable)
          wheelSet_->setSteerAngle(i, -steer * 180 / float(M_PI));
        // A wheel in the air loses its slip state, so on landing its contact time counts from zero
        // again.
        if (wheelSet_->hasContact(i))
          wheels[i].slip.contactTime += dt;
        else
          wheels[i].slip.reset();
      }
    }
    else
      line->engine.setThrottleInput(0);
  }

  if (physState == CAR_PHYS_SLEEPING || physState == CAR_PHYS_GHOST)
  {
    // In these states the wheels follow the body instead of driving it. Each drive line wheel gets
    // the spin of pure rolling, speed over radius: 10 m/s on a 0.4 m wheel is 25 rad/s.
    const float speed = getDirectSpeed();
    wheelSet_->spinAll(dt, speed);
    for (int i = 0; i < line->wheelCount(); i++)
      line->wheel(i).omega = speed / line->wheel(i).radius;
  }
  else if (parked)
  {
    // Settling is done once, and again only if something has woken the actor. Body, drive line,
    // slips and wheel spin are all brought to rest before the actor is put to sleep, so no
    // leftover motion is there when it wakes.
    if (!actor->isSleeping())
    {
      mainBody()->setLinearVelocity(Point3());
      mainBody()->setAngularVelocity(Point3());
      resetDriveLineWheels();
      resetSlips();
      wheelSet_->spinAll(dt, 0);
      actor->putToSleep();
    }
  }
  else
  {
    Point3 w = getAngularVelocity();
    float len = w.length();
    // Spin is limited to 10 rad/s by scaling the whole vector, which keeps its axis: a length of
    // 20 is multiplied by 0.5.
    if (len > 10)
      mainBody()->setAngularVelocity(w * (10 / len));
    if (lightProbe)
      lightProbe->setPos(carTm.col[3], false);
  }
  if (attachment)
    attachment->act(dt, this);
  if (deformer)
    deformer->update(dt);
  line->autoShift();
}

// Fills acc for the wheels whose bits are in mask and returns the bits it answered. A wheel
// without a differential keeps its bit clear and its acc untouched. In a state other than active
// every requested wheel gets zero and the drive line is not stepped.
int RayCar::computeAxleAcceleration(float *acc, int count, int mask, float dt, PhysWheelSet *set)
{
  if (physState != CAR_PHYS_ACTIVE)
  {
    for (int i = 0; i < count; i++)
      if (mask & (1 << i))
        acc[i] = 0;
    return mask;
  }
  const int n = std::min(count, line->wheelCount());
  for (int i = 0; i < n; i++)
  {
    DriveWheel &d = line->wheel(i);
    d.omega = set->getAxleSpeed(i);
    float b = wheelBrakeTorque(i);
    d.tyreTorque = set->getTyreTorque(i);
    d.tyreSlope = set->getTyreTorqueSlope(i);
    // The brake torque opposes the spin: a wheel at +30 rad/s gets -b, one at -30 gets +b, and one
    // at rest counts as turning forward.
    d.brakeTorque = d.omega >= 0 ? -b : b;
  }
  // The drive line is stepped once for all wheels, whatever the mask. The loop above must have
  // stored each wheel's spin and torques by then, and outAlpha is read only afterwards.
  line->step(dt);
  int handled = 0;
  for (int i = 0; i < count; i++)
  {
    if (!(mask & (1 << i)))
      continue;
    if (parked)
      acc[i] = 0, handled |= 1 << i;
    else if (i < n && line->wheel(i).diff)
      acc[i] = line->wheel(i).diff->outAlpha[line->wheel(i).side], handled |= 1 << i;
  }
  return handled;
}

// An index outside the wheels leaves all outputs as the caller set them. The wheel's slip state
// carries over from one call to the next, and the slope found here is what tyreTorqueSlope hands
// out.
void RayCar::computeTyreForces(int i, int, float N, const Point3 &, float radius, const Point3 &lng, const Point3 &lat, float omega,
  const Point3 &velocity, const Point3 &up, float friction, Point3 *latOut, Point3 *lngOut, float &torque)
{
  if (i < 0 || i >= int(wheels.size()))
    return;
  ICarController *c = controller();
  TyreInput in{N, radius, omega, friction, lng, lat, up, velocity, totalMass * GRAVITY, clutchReleaseTimer, brakeForceAdjustK,
    c && c->getGasFactor() < 0.1f && (c->getBrakeFactor() > 0.8f || c->getHandbrakeState())};
  TyreOutput out;
  // If the car has more wheels than the drive line, the extra ones use the preset of the drive
  // line's last wheel.
  const PacejkaParams &preset = line->wheel(std::min(i, line->wheelCount() - 1)).pacejka;
  // Copied before the first evaluation, so both evaluations start from the same slip state and the
  // second leaves the wheel's own state alone.
  TyreSlip probe = wheels[i].slip;
  compute_tyre_forces(preset, wheels[i].slip, in, out);
  // The same evaluation a little faster gives the torque's slope against the spin.
  const float delta = 0.05f;
  TyreInput faster = in;
  faster.axleSpeed += delta;
  TyreOutput probed;
  compute_tyre_forces(preset, probe, faster, probed);
  // A torque going from -100 to -103 over 0.05 rad/s gives a slope of -60. A rising torque is
  // stored as 0, so the slope is never positive.
  wheels[i].tyreSlope = std::min((probed.axleTorque - out.axleTorque) / delta, 0.0f);
  if (latOut)
    *latOut = out.lateral;
  if (lngOut)
  {
    *lngOut = out.longitudinal;
    // The torque belongs to the longitudinal force: a caller that asks only for the lateral one
    // gets axleTorque back unchanged.
    torque = out.axleTorque;
  }
}

void RayCar::onContact(PhysBody *other, const Point3 &point, const Point3 &normal, int ownMaterial, int otherMaterial,
  const Point3 &normalImpulse, const Point3 &frictionImpulse, const Point3 &, const Point3 &)
{
  bodyContact = true;
  if (deformer)
  {
    // The deformer works in the car's model space, so the point is transformed with translation
    // and the impulses as directions only.
    const TMatrix toModel = inverse(carTm);
    const Point3 relative = point_velocity(mainBody(), point) - point_velocity(other, point);
    deformer->addImpact(toModel * point, toModel.transformDir(normalImpulse), toModel.transformDir(frictionImpulse),
      across(relative, normal.normalized()));
  }
  if (collisionCb || driver)
  {
    // The other car is null when the body hit is no car's main body; the callback and the driver
    // are still told. The magnitude is the length of the summed impulses, so 3 along the normal
    // and 4 of friction give 5.
    IPhysCar *otherCar = find_by_body(other);
    float magnitude = (normalImpulse + frictionImpulse).length();
    if (collisionCb)
      collisionCb->onCarCollision(this, otherCar, magnitude);
    if (driver)
      driver->onDamage(otherCar, magnitude);
  }
  if (contactListener)
  {
    // The listener gets the car's own point velocity, split into a signed speed along the normal
    // and a tangent part. Contacts with both under 0.01 are dropped, and wheel index -1 marks the
    // body.
    Point3 v = point_velocity(mainBody(), point);
    float ns = v * normal;
    Point3 tangent = v - normal * ns;
    float ts = tangent.length();
    if (std::fabs(ns) > 0.01f || ts > 0.01f)
      contactListener->onCarContact(this, -1, point, normal, tangent, ts, ns, ownMaterial, otherMaterial);
  }
}

void RayCar::onWheelContact(int wheel, int ground, const Point3 &point, const Point3 &normal, const Point3 &unitVelocity,
  const Point3 &rollDir, float slide)
{
  if (wheel < 0 || wheel >= int(wheels.size()) || !wheels[wheel].track)
    return;
  static const uint32_t FRIC = SimplePBlock::makeId("fric"), TID = SimplePBlock::makeId("tid");
  // A ground's tyre effect applies only while its "fric" is below the global friction multiplier:
  // at 1, an entry of 0.8 leaves a track and one of 1.2 does not. An absent "fric" reads as -1 and
  // so passes for any multiplier from zero up.
  for (const CollisionFxEntry *fx : PhysMat::getInteractProps(ground, wheelMaterial).fx)
    if (fx->type == CollisionFxEntry::TIRES && fx->params.getReal(FRIC, -1) < getGlobCarWheelFrictMul())
      wheels[wheel].track->addPoint(normal, point, unitVelocity, rollDir, Color3{lighting[0], lighting[1], lighting[2]}, slide,
        fx->params.getInt(TID, 0));
  if (contactListener)
  {
    const Point3 v = point_velocity(mainBody(), point);
    const float ns = v * normal;
    contactListener->onCarContact(this, wheel, point, normal, v - normal * ns, slide, ns, wheelMaterial, ground);
  }
}

// Makes the car active first, so a sleeping or ghost car responds to the push. Deformation, the
// collision callback and the driver's damage follow only when another car is named; its body 0
// supplies the velocity for the relative speed.
void RayCar::addImpulse(const Point3 &pos, const Point3 &impulse, IPhysCar *other)
{
  setPhysState(CAR_PHYS_ACTIVE);
  mainBody()->addForceAtPos(pos, impulse, true);
  if (!other)
    return;
  if (deformer)
  {
    const TMatrix toModel = inverse(carTm);
    const Point3 relative = point_velocity(mainBody(), pos) - point_velocity(other->getBody(0), pos);
    deformer->addImpact(toModel * pos, toModel.transformDir(impulse), Point3(), across(relative, impulse.normalized()));
  }
  float magnitude = impulse.length();
  if (collisionCb)
    collisionCb->onCarCollision(this, other, magnitude);
  if (driver)
    driver->onDamage(other, magnitude);
}

// ---- drawing ----

TMatrix RayCar::wheelMatrix(int i, const TMatrix &pose) const
{
  const PhysWheel *w = wheelSet_->getWheel(i);
  // The right factor acts first: the wheel spins about its model's Z axis, then a quarter turn
  // about Y lays that axis along X.
  TMatrix m = rotation({0, 1, 0}, float(M_PI) / 2) * rotation({0, 0, 1}, w->getRotationAngle());
  // Negating two columns is a half turn and keeps the handedness; negating column 0 alone, further
  // down, mirrors the model.
  if (!wheels[i].side)
    m.col[1] = -m.col[1], m.col[2] = -m.col[2];
  if (wheels[i].steerable)
    m = rotation({0, 1, 0}, wheelSet_->getSteerAngle(i) * float(M_PI) / 180) * m;
  m.col[0] = -m.col[0];
  TMatrix b2m = bodyToModel;
  // Only the rotation of bodyToModel is used. Its translation gives way to the wheel's centre,
  // which is therefore taken in body space before the pose is applied.
  b2m.col[3] = w->getWheelCentre();
  return pose * b2m * m;
}

void RayCar::placeWheelModels(const TMatrix &pose)
{
  PhysRenderInstance *body = object->partCount() ? object->getPart(0) : nullptr;
  bool bodyNodes = false;
  for (int i = 0; i < int(wheels.size()); i++)
    if (PhysRenderInstance *model = wheels[i].model)
    {
      const TMatrix world = wheelMatrix(i, pose);
      for (int node = 0; node < 2 && node < model->nodeCount(); node++)
        model->setNodeTm(node, world);
      model->finishNodeUpdate();
    }
    else if (body && wheels[i].bodyNode >= 0)
    {
      body->setNodeTm(wheels[i].bodyNode, wheelMatrix(i, pose));
      bodyNodes = true;
    }
  // Several wheels may be nodes of the one body model, so its update is finished once, after the
  // last of them is placed.
  if (bodyNodes)
    body->finishNodeUpdate();
}

void RayCar::beforeRender()
{
  if (physState == CAR_PHYS_DISABLED)
    return;
  if (attachment)
    attachment->setTm(carTm);
  const SceneVisibility *scene = get_scene_visibility();
  // Without a scene visibility the car counts as visible. The result is kept for the drawing
  // methods, so beforeRender has to run ahead of them in a frame.
  visible = !scene || scene->isVisible(this);
  if (!visible)
    return;
  if (lightProbe)
  {
    // The probe's values are copied, scaled by lightingK; without a probe the array keeps its
    // earlier contents.
    const float *l = lightProbe->getLighting();
    for (int i = 0; i < 27; i++)
      lighting[i] = lightingK != 1 ? l[i] * lightingK : l[i];
  }
  // A ghost's body goes where it was placed, and the drawn parts are read from the body like anyone
  // else's: placing only the wheels left the body's own nodes where they were last drawn.
  if (physState == CAR_PHYS_GHOST)
    mainBody()->setTm(ghostTm * invBodyToModel);
  // The parts take their poses from the physics before the wheels are placed, so that wheel nodes
  // inside the body model are written last.
  object->updateRenderInstance();
  if (attachment)
    attachment->beforeRender(lighting);
  placeWheelModels(mainBody()->getTm());
  for (int i = 0; i < object->partCount(); i++)
    if (PhysRenderInstance *part = object->getPart(i))
      part->setLighting(lighting);
  object->beforeRender();
  for (Wheel &w : wheels)
    if (w.model)
      w.model->setLighting(lighting), w.model->beforeRender();
}

void RayCar::render()
{
  if (!visible)
    return;
  // Looked up once for all cars.
  static const int modelColorVar = get_shader_variable_id("model_color"), sidesDamageVar = get_shader_variable_id("sides_damage");
  if (modelColorVar >= 0)
    set_shader_global_color4(modelColorVar, modelColor);
  if (sidesDamageVar >= 0)
    set_shader_global_color4(sidesDamageVar, sidesDamage);
  // Paint and damage are shader globals, shared by whatever is drawn next. They are set for the
  // body and put back to white and zero before the wheels and the attachment are drawn.
  object->render();
  if (modelColorVar >= 0)
    set_shader_global_color4(modelColorVar, Color4{1, 1, 1, 1});
  if (sidesDamageVar >= 0)
    set_shader_global_color4(sidesDamageVar, Color4{0, 0, 0, 0});
  for (Wheel &w : wheels)
    if (w.model)
      w.model->render();
  if (attachment)
    attachment->render();
}

void RayCar::renderTrans()
{
  if (!visible)
    return;
  object->renderTrans();
  for (Wheel &w : wheels)
    if (w.model)
      w.model->renderTrans();
  if (attachment)
    attachment->renderTrans();
}

void RayCar::renderLowDetail()
{
  if (!visible)
    return;
  // Every part at its coarsest level of detail for this draw only; then each is back at its own level.
  std::vector<int> levels(size_t(object->partCount()), -1);
  for (int i = 0; i < object->partCount(); i++)
    if (DynamicRenderableSceneInstance *m = model_instance(object->getPart(i)); m && m->getLods() && !m->getLods()->lods.empty())
    {
      const auto &lods = m->getLods()->lods;
      // Finds the level now shown by comparing scenes; it stays -1 if none matches.
      for (int l = 0; l < int(lods.size()); l++)
        if (lods[l].scene.get() == m->getCurrentScene())
          levels[size_t(i)] = l;
      m->forcedLod = int(lods.size()) - 1, m->chooseLod();
    }
  object->render();
  for (int i = 0; i < object->partCount(); i++)
    if (DynamicRenderableSceneInstance *m = model_instance(object->getPart(i)))
    {
      // With four levels and level 1 showing, the part was forced to 3. Forcing 1 and choosing
      // brings the old scene back, and -1 then ends the forcing for later choices.
      m->forcedLod = levels[size_t(i)], m->chooseLod();
      m->forcedLod = -1;
    }
  // Wheels with models of their own are drawn at their current level; only the object's parts were
  // coarsened.
  for (Wheel &w : wheels)
    if (w.model)
      w.model->render();
  if (attachment)
    attachment->renderLowDetail();
}
