/*
 * Ties each wheel shape on a car's actor to a record that answers the physics engine's contact and
 * tyre callbacks, and advances the axle speeds. A contact leaves the wheel centre, slide, ground
 * friction, longitudinal force and tyre torque in the record. The next step reads them: it asks
 * the drive callback for axle accelerations, covers the remaining wheels with the set's own rule,
 * then updates speed, force and rotation wheel by wheel. Suspension must be set before springs,
 * because the spring scale depends on the travel.
 */
#include "physWheelSet.h"
#include <phys/mvu_physBody.h>
#include <scene/mvu_physMat.h>
#include <algorithm>
#include <cmath>

namespace
{
// The first set creates the shared material and the last one to go releases it, so this count may
// change only in the constructor and destructor.
int live_sets = 0;
NxMaterial *wheel_material = nullptr;

NxVec3 unit(NxVec3 v)
{
  v.normalize();
  return v;
}

NxVec3 rotate(const NxVec3 &v, const NxVec3 &axis, float angle)
{
  // Rodrigues' rotation, which holds only for an axis of unit length.
  float c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1 - c));
}

// A frame whose y axis is the given unit vector.
NxMat33 frame_with_y(const NxVec3 &y)
{
  // The helper axis must not be nearly parallel to y, or the cross product shrinks towards zero; y
  // = (1, 0, 0) therefore takes the z axis.
  NxVec3 x = std::fabs(y.x) < 0.9f ? NxVec3{1, 0, 0} : NxVec3{0, 0, 1};
  NxVec3 z = unit(x.cross(y));
  x = y.cross(z);
  NxMat33 m;
  m.col[0] = x, m.col[1] = y, m.col[2] = z;
  return m;
}

// The steered axle and rolling direction of a wheel in world space.
void wheel_axes(const NxWheelShape &shape, NxVec3 &axle, NxVec3 &roll, NxVec3 &up)
{
  NxMat34 pose = shape.getGlobalPose();
  up = unit(pose.M.col[1]);
  axle = unit(rotate(pose.M.col[0], up, shape.getSteerAngle()));
  roll = unit(axle.cross(up));
}
} // namespace

// ---- the wheel's contact interface ----

bool PhysWheel::onWheelContact(NxWheelShape *wheel, NxVec3 &point, NxVec3 &normal, NxReal &, NxReal &force, NxShape *other,
  NxMaterialIndex &otherMaterial, NxU32)
{
  NxActor &actor = wheel->getActor();
  const NxMat34 body = actor.getGlobalPose(), inv = body.rigidInverse();
  const NxMat34 local = wheel->getLocalPose();
  // The contact point, taken into body space, is raised by one radius along the wheel's y axis.
  // This must precede the overwriting of point below.
  centre = to_point3(inv * point + local.M.col[1] * wheel->getRadius());
  normalForce = force;
  (void)other;
  int ground = PhysMat::findByPhysId(otherMaterial);
  NxVec3 v = actor.getLinearVelocity();
  // At a speed of 0.1 or less, or without a receiver, the slides keep their previous values. The
  // limit also keeps unit(v) away from a zero vector.
  if (receiver && v.magnitudeSquared() > 0.01f)
  {
    NxVec3 axle, roll, up;
    wheel_axes(*wheel, axle, roll, up);
    // Ground speed minus rim speed: at 20 m/s, with 50 rad/s on a 0.3 m radius, 20 - 15 leaves a
    // slide of 5 along roll.
    NxVec3 slideV = actor.getPointVelocity(point) - roll * (wheel->getAxleSpeed() * wheel->getRadius());
    lngSlide = slideV.dot(roll);
    latSlide = slideV.dot(axle);
    NxVec3 n = unit(normal);
    NxVec3 tangential = slideV - n * slideV.dot(n);
    receiver->onWheelContact(index, ground, to_point3(point), to_point3(normal), to_point3(unit(v)), to_point3(roll), tangential.magnitude());
  }
  // The load is scaled by the cosine between the contact normal and the wheel's up axis, while
  // normalForce keeps the unscaled value.
  force = force * normal.dot(unit(wheel->getGlobalPose().M.col[1]));
  // The engine gets renderPos as the contact point, the same place where updateWheel applies the
  // longitudinal force.
  point = body * to_nx(renderPos);
  groundFriction = PhysMat::getInteractProps(material, ground).fk;
  return true;
}

void PhysWheel::tyreForces(NxWheelShape *wheel, NxU32 feature, NxReal N, const NxMat33 &cf, const NxVec3 &, const NxMat33 &wf,
  const NxVec3 &velocity, NxReal &lateralForce, NxReal &longitudinalForce, NxReal &axleTorque)
{
  Point3 lat, lng;
  float torque = 0;
  provider->computeTyreForces(index, int(feature), N, Point3(), wheel->getRadius(), to_point3(cf.col[0]), to_point3(cf.col[1]),
    wheel->getAxleSpeed(), to_point3(velocity), to_point3(wf.col[2]), groundFriction, &lat, &lng, torque);
  lngForce = lng;
  tyreTorque = torque;
  // Capped at zero so that the effective inertia, inertia - dt * slope, can only grow.
  tyreSlope = std::min(provider->tyreTorqueSlope(index), 0.0f);
  axleTorque = torque;
  lateralForce = lat * to_point3(wf.col[1]);
  // The longitudinal part waits in lngForce for updateWheel to apply; returning it here as well
  // would count it twice.
  longitudinalForce = 0;
}

// ---- the set ----

PhysWheelSet *PhysWheelSet::createWheelSet(PhysBody *body)
{
  if (!body || !body->getActor())
    return nullptr;
  return new PhysWheelSet(body->getActor());
}

PhysWheelSet::PhysWheelSet(NxActor *a) : actor(a), drive(this)
{
  // The speed drag is added in step, so the engine's own linear damping is switched off.
  actor->setLinearDamping(0);
  actor->setAngularDamping(0.5f);
  if (live_sets++ == 0)
  {
    NxMaterialDesc d;
    d.flags = NX_MF_DISABLE_FRICTION;
    wheel_material = actor->getScene().createMaterial(d);
  }
}

PhysWheelSet::~PhysWheelSet()
{
  if (--live_sets == 0 && wheel_material)
  {
    wheel_material->getScene().releaseMaterial(*wheel_material);
    wheel_material = nullptr;
  }
}

int PhysWheelSet::addWheel(float radius, const Point3 &axle, int wheelMaterial)
{
  auto w = std::make_unique<PhysWheel>();
  w->index = int(wheels.size());
  w->material = wheelMaterial;
  NxWheelShapeDesc d;
  d.radius = radius;
  // The axle must not be parallel to y, since z comes from their cross product.
  NxVec3 x = unit(to_nx(axle)), y{0, 1, 0};
  NxVec3 z = unit(x.cross(y));
  d.localPose.M.col[0] = x, d.localPose.M.col[1] = z.cross(x), d.localPose.M.col[2] = z;
  d.longitudalTireForceFunction = {1.0f, 0.02f, 2.0f, 0.005f, 10000};
  d.lateralTireForceFunction = {1.0f, 0.02f, 2.0f, 0.001f, 20000};
  d.inverseWheelMass = 0.02f;
  d.materialIndex = wheel_material ? wheel_material->getMaterialIndex() : 0;
  d.wheelContactModify = w.get();
  d.groupsMask.bits0 = 0xFFFFFFFF;
  w->shape = actor->createShape(d)->isWheel();
  wheels.push_back(std::move(w));
  // The records sit behind unique_ptr, so the pointers held by the shapes stay valid when the
  // vector grows.
  for (auto &r : wheels)
    r->shape->setUserWheelContactModify(r.get()), r->shape->userData = r.get();
  return int(wheels.size()) - 1;
}

void PhysWheelSet::setSuspension(int i, const Point3 &attach, const Point3 &axis, float minimum, float maximum, float third,
  float renderPos, float centreOffset)
{
  PhysWheel &w = *wheels[i];
  const float travel = maximum - minimum, radius = w.shape->getRadius();
  NxSpringDesc s = w.shape->getSuspension();
  // With minimum -0.1, maximum 0.2, third 0.1 and radius 0.3, the travel is 0.3 and the target is
  // -0.2 * 0.3 / 0.6 = -0.1.
  s.targetValue = -(travel - third) * travel / (radius + travel);
  w.shape->setSuspension(s);
  w.shape->setSuspensionTravel(travel);
  NxMat34 pose;
  // The axis points towards full droop, so the shape's y is its opposite. This frame replaces the
  // one addWheel built from the axle.
  pose.M = frame_with_y(unit(to_nx(-axis)));
  pose.t = to_nx(attach + axis * minimum);
  w.shape->setLocalPose(pose);
  w.centre = attach + axis * ((minimum + maximum) / 2);
  w.renderPos = attach + axis * (renderPos == -1 ? minimum + 0.15f * travel : renderPos);
  // Measured from minimum, because the pose's origin already lies there; resetWheels subtracts it
  // along y.
  w.centreOffset = (centreOffset == -1 ? (minimum + maximum) / 2 : centreOffset) - minimum;
}

void PhysWheelSet::setSpring(int i, float spring, float damping)
{
  NxWheelShape &shape = *wheels[i]->shape;
  // The travel must already be set by setSuspension. With travel 0.3 and radius 0.3, k is 2 and
  // both spring and damping are halved.
  const float travel = shape.getSuspensionTravel();
  // Callers validate the travel; a zero one would scale the spring to nothing.
  const float k = travel > 0 ? (travel + shape.getRadius()) / travel : 1;
  NxSpringDesc s = shape.getSuspension();
  s.spring = spring / k;
  s.damper = damping / k;
  shape.setSuspension(s);
}

void PhysWheelSet::setWheelMass(int i, float mass)
{
  // The negated comparison rejects NaN too; a refused call leaves mass and inertia as they were.
  if (i < 0 || i >= int(wheels.size()) || !(mass > 0))
    return;
  PhysWheel &w = *wheels[i];
  w.shape->setInverseWheelMass(1 / mass);
  float r = w.shape->getRadius();
  w.inertia = 0.5f * r * r * mass;
}

void PhysWheelSet::resetWheels()
{
  for (auto &w : wheels)
  {
    NxMat34 local = w->shape->getLocalPose();
    w->centre = to_point3(local.t - local.M.col[1] * w->centreOffset);
    w->shape->setAxleSpeed(0);
  }
}

void PhysWheelSet::setTyreForceProvider(unsigned mask, ITyreForceProvider *provider)
{
  for (auto &w : wheels)
  {
    // Shifting by 32 or more is undefined, so wheels from index 32 on are left alone.
    if (w->index >= 32 || !(mask & (1u << w->index)))
      continue;
    NxTireFunctionDesc f = w->shape->getLongitudalTireForceFunction();
    w->shape->setWheelFlags(provider ? w->baseFlags | NX_WF_AXLE_SPEED_OVERRIDE : w->baseFlags);
    // The 10000 repeats the stiffness given in addWheel, so the two must change together.
    f.stiffnessFactor = provider ? 0 : 10000;
    w->shape->setLongitudalTireForceFunction(f);
    w->provider = provider;
  }
}

void PhysWheelSet::setMotorTorque(int i, float t)
{
  wheels[i]->shape->setMotorTorque(t);
  // A zero torque does not wake the actor, so setting it repeatedly lets a resting car stay
  // asleep.
  if (!(std::fabs(t) < 0x1p-64f))
    actor->wakeUp(0.4f);
}

void PhysWheelSet::setSteerAngle(int i, float degrees)
{
  if (std::fabs(degrees) > 1e-6f)
  {
    wheels[i]->shape->setSteerAngle(-degrees * float(M_PI) / 180);
    actor->wakeUp(0.4f);
  }
  else
    wheels[i]->shape->setSteerAngle(0);
}

float PhysWheelSet::getSteerAngle(int i) const { return -wheels[i]->shape->getSteerAngle() * 180 / float(M_PI); }

bool PhysWheelSet::getSlide(int i, float &lng, float &lat) const
{
  // The outputs are written only when the result is true.
  if (actor->isSleeping())
    return false;
  const PhysWheel &w = *wheels[i];
  if (std::fabs(w.lngSlide) > 5 || std::fabs(w.latSlide) > 3)
  {
    lng = w.lngSlide, lat = w.latSlide;
    return true;
  }
  return false;
}

bool PhysWheelSet::touching(const PhysWheel &w) const
{
  NxWheelContactData data;
  return w.shape->getContact(data) && data.contactPosition > -1000;
}

void PhysWheelSet::step(float dt)
{
  if (!(dt > 0))
    return;
  const int count = int(wheels.size());
  float acc[32] = {};
  // Four wheels give 0xF; 32 need their own case because a shift by the full width is undefined.
  const int mask = count >= 32 ? -1 : int((1u << count) - 1);
  int handled = count ? drive->computeAxleAcceleration(acc, std::min(count, 32), mask, dt, this) : 0;
  // Wheels handled by the callback or a provider need the override flag, or updateWheel would
  // ignore their acceleration.
  if (handled != lastHandled && drive != this)
  {
    for (auto &w : wheels)
      w->shape->setWheelFlags((handled & (1 << w->index)) || w->provider ? w->baseFlags | NX_WF_AXLE_SPEED_OVERRIDE : w->baseFlags);
    lastHandled = handled;
  }
  if (int rest = mask & ~handled; rest && count)
    computeAxleAcceleration(acc, std::min(count, 32), rest, dt, this);
  for (int i = 0; i < count && i < 32; i++)
    updateWheel(*wheels[i], dt, acc[i]);
  if (!actor->readBodyFlag(NX_BF_KINEMATIC))
  {
    NxVec3 v = actor->getLinearVelocity();
    // With drag 0.3 at 20 m/s the force is 20 * (9 + 6) = 300 against the motion.
    NxVec3 f = v * -(30 * drag + v.magnitude() * drag);
    actor->addForceAtPos(f, actor->getCMassGlobalPosition(), NX_FORCE, false);
  }
}

void PhysWheelSet::updateWheel(PhysWheel &w, float dt, float acc)
{
  w.contact = touching(w);
  if (!w.contact)
  {
    NxMat34 local = w.shape->getLocalPose();
    // A wheel in the air hangs at full travel, below the pose's origin.
    w.centre = to_point3(local.t - local.M.col[1] * w.shape->getSuspensionTravel());
    w.normalForce = w.lngSlide = w.latSlide = 0;
  }
  if (w.shape->getWheelFlags() & NX_WF_AXLE_SPEED_OVERRIDE)
  {
    w.shape->setAxleSpeed(std::clamp(w.shape->getAxleSpeed() + acc * dt, -1000.0f, 1000.0f));
    if (w.contact && w.provider && !actor->readBodyFlag(NX_BF_KINEMATIC))
      actor->addForceAtLocalPos(to_nx(w.lngForce), to_nx(w.renderPos), NX_FORCE, false);
  }
  if (!w.contact || !w.provider)
    w.tyreSlope = 0;
  if (w.provider)
    w.tyreTorque = w.contact ? w.tyreTorque : 0;
  else if (w.contact)
  {
    NxWheelContactData data;
    w.shape->getContact(data);
    w.tyreTorque = -data.longitudalSlip * w.shape->getLongitudalTireForceFunction().stiffnessFactor * w.shape->getRadius();
  }
  else
    w.tyreTorque = 0;
  w.rotation += w.shape->getAxleSpeed() * dt;
}

int PhysWheelSet::computeAxleAcceleration(float *acc, int count, int mask, float dt, PhysWheelSet *)
{
  for (int i = 0; i < count; i++)
  {
    if (!(mask & (1 << i)))
      continue;
    PhysWheel &w = *wheels[i];
    // The tyre's slope adds to the inertia: the step is implicit in the tyre torque.
    const float I = (w.inertia > 0 ? w.inertia : 1) - dt * w.tyreSlope, omega = w.shape->getAxleSpeed();
    const float Tb = w.shape->getBrakeTorque();
    float w1 = (w.shape->getMotorTorque() + w.tyreTorque) * dt / I + omega;
    // The torque that would stop the wheel within this step. With I = 1, dt = 0.01 and w1 = 10 it
    // is -1000: a brake of 200 leaves 8, one of 1500 holds the wheel at 0.
    float stop = -I * w1 / dt, w2;
    if (std::fabs(stop) >= Tb)
      w2 = w1 + std::copysign(1.0f, stop) * dt * Tb / I;
    else
      w2 = 0;
    // A wheel that would reverse rests at zero for one step first.
    if (std::fabs(omega) > 1e-6f && w2 * omega < 0)
      w2 = 0;
    float w3 = w2;
    if (!w.contact)
      w3 -= dt * w3;
    // Guards the air decay above: a dt over 1 would flip the sign.
    if (std::fabs(w2) > 1e-6f && w3 * w2 < 0)
      w3 = 0;
    // Chosen so that updateWheel's omega + acc * dt lands exactly on w3.
    acc[i] = (w3 - omega) / dt;
    w.contact = touching(w);
  }
  return mask;
}

void PhysWheelSet::spinAll(float dt, float speed)
{
  for (auto &w : wheels)
  {
    w->tyreTorque = w->tyreSlope = 0;
    w->shape->setAxleSpeed(speed / w->shape->getRadius());
    w->rotation += w->shape->getAxleSpeed() * dt;
    w->lngSlide = w->latSlide = 0;
  }
}
