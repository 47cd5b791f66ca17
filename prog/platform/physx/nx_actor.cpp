// Actors: a dynamic actor is one Bullet rigid body over a compound of its shapes, with its centre of
// mass at the actor's origin; a static actor is one Bullet object per shape.
#include "nx_local.h"

namespace nx
{
namespace
{
// Gives the volume that turns a density into a mass. The type tag picks the static_cast, so it
// must match the real descriptor. Box dimensions are half extents: 0.5 on each axis gives 8 *
// 0.125 = 1. A capsule's height leaves out its caps: radius 0.5 and height 1 give 0.524 + 0.785 =
// 1.309. Other types count as 0 and add no mass.
NxReal shape_volume(const NxShapeDesc &d)
{
  switch (d.type)
  {
    case NX_SHAPE_BOX:
    {
      const NxVec3 &e = static_cast<const NxBoxShapeDesc &>(d).dimensions;
      return 8 * e.x * e.y * e.z;
    }
    case NX_SHAPE_SPHERE:
    {
      NxReal r = static_cast<const NxSphereShapeDesc &>(d).radius;
      return 4.18879f * r * r * r;
    }
    case NX_SHAPE_CAPSULE:
    {
      const auto &c = static_cast<const NxCapsuleShapeDesc &>(d);
      return 4.18879f * c.radius * c.radius * c.radius + 3.14159265f * c.radius * c.radius * c.height;
    }
    default: return 0;
  }
}

// Speeds below which a body counts as at rest, from a kinetic energy per unit mass.
NxReal rest_speed(NxReal energy) { return std::sqrt(2 * (energy < 0 ? 0.005f : energy)); }

// The SDK's damping is a rate (dv/dt = -c v); Bullet's is the fraction of the speed lost per second.
btScalar bullet_damping(NxReal rate) { return rate > 0 ? btScalar(1 - std::exp(-double(rate))) : 0; }
} // namespace

ActorImpl::ActorImpl(SceneImpl &s, const NxActorDesc &d, NxU32 id)
  : scene(s), id(id), dynamic(d.body != nullptr), actorFlags(d.flags), actorGroup(d.group)
{
  userData = d.userData;
  staticPose = d.globalPose;
  if (dynamic)
  {
    const NxBodyDesc &b = *d.body;
    NxReal density = d.density > 0 ? d.density : 1;
    mass = b.mass;
    // A positive body mass wins over the shapes. Otherwise each shape adds its own mass, or its
    // density times the actor's times its volume: a unit box with densities 2 and 3 adds 6. If
    // nothing adds up, the mass falls back to 1, as Bullet takes 0 to mean static.
    if (mass <= 0)
      for (const NxShapeDesc *sd : d.shapes)
        mass += sd->mass > 0 ? sd->mass : sd->density * density * shape_volume(*sd);
    if (mass <= 0)
      mass = 1;
    placeholder = std::make_unique<btSphereShape>(1e-4f);
    placeholder->setUserPointer(&placeholder_mark);
    compound = std::make_unique<btCompoundShape>();
    // There is no motion state, so the pose lives in the body's world transform and is read and
    // written there directly.
    body = std::make_unique<btRigidBody>(mass, nullptr, compound.get());
    body->setUserPointer(this);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    body->setWorldTransform(bt(d.globalPose));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    for (const NxShapeDesc *sd : d.shapes)
      if (ShapeImpl *shape = ShapeImpl::create(*this, *sd))
        shapes.push_back(shape);
    inertia = b.massSpaceInertia;
    // An inertia with at least one positive component is taken as given. Otherwise it is worked
    // out from the shapes, which must be in the compound first, hence the early rebuild. An actor
    // without shapes keeps (1, 1, 1).
    if (inertia.x <= 0 && inertia.y <= 0 && inertia.z <= 0)
    {
      btVector3 i(1, 1, 1);
      if (!shapes.empty())
      {
        rebuildCollision();
        compound->calculateLocalInertia(mass, i);
      }
      inertia = nxv(i);
    }
    linearDamping = b.linearDamping;
    angularDamping = b.angularDamping;
    maxAngularVelocity = b.maxAngularVelocity;
    applyDamping();
    body->setLinearVelocity(bt(b.linearVelocity));
    body->setAngularVelocity(bt(b.angularVelocity));
    // Puts the body in the world even when the inertia was given and no rebuild has run yet;
    // setBodyFlags below expects to find it there.
    rebuildCollision();
    // Starting from 0 makes setBodyFlags see a requested kinematic flag as a change and do the
    // full switch, which also clears the velocities set above.
    bodyFlags = 0;
    setBodyFlags(b.flags);
    applyMass();
    setSleepEnergyThreshold(b.sleepEnergyThreshold);
    // Explicit sleep speeds replace the ones derived from the energy, each on its own, so this has
    // to follow setSleepEnergyThreshold, which writes both.
    if (b.sleepLinearVelocity > 0 || b.sleepAngularVelocity > 0)
      body->setSleepingThresholds(b.sleepLinearVelocity > 0 ? b.sleepLinearVelocity : body->getLinearSleepingThreshold(),
        b.sleepAngularVelocity > 0 ? b.sleepAngularVelocity : body->getAngularSleepingThreshold());
    wakeUp(b.wakeUpCounter);
  }
  else
    for (const NxShapeDesc *sd : d.shapes)
      if (ShapeImpl *shape = ShapeImpl::create(*this, *sd))
      {
        shapes.push_back(shape);
        addStatic(*shape);
      }
  for (NxShape *sh : shapes)
    if (impl(sh)->wheel)
      wheels.push_back(impl(sh));
}

ActorImpl::~ActorImpl()
{
  // Bodies leave the world before anything is freed, since the world holds plain pointers to them
  // and they hold plain pointers to the collision shapes. The actor owns its shapes and deletes
  // them last.
  if (body)
    scene.world.removeRigidBody(body.get());
  for (auto &o : statics)
    scene.world.removeRigidBody(o.get());
  for (NxShape *s : shapes)
    delete impl(s);
}

ShapeImpl *ActorImpl::impl(NxShape *s) const { return static_cast<ShapeImpl *>(s); }

NxScene &ActorImpl::getScene() const { return scene; }

// Mass 0 makes the Bullet body static. Its pose is the actor's pose times the shape's local one,
// so setGlobalPose has to place each object again. A shape without a collision shape gets no
// object.
void ActorImpl::addStatic(ShapeImpl &shape)
{
  if (!shape.shape)
    return;
  auto o = std::make_unique<btRigidBody>(0, nullptr, shape.shape);
  o->setUserPointer(this);
  o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  o->setWorldTransform(bt(staticPose * shape.local));
  scene.world.addRigidBody(o.get());
  statics.push_back(std::move(o));
}

// Finds the object by its collision shape pointer, so it must run before the shape is deleted. A
// shape that never got an object matches nothing.
void ActorImpl::removeStatic(ShapeImpl &shape)
{
  for (size_t i = 0; i < statics.size(); i++)
    if (statics[i]->getCollisionShape() == shape.shape)
    {
      scene.world.removeRigidBody(statics[i].get());
      statics.erase(statics.begin() + i);
      return;
    }
}

void ActorImpl::rebuildCollision()
{
  // A new compound and a fresh broadphase entry: Bullet's cached pairs hold the old children.
  auto fresh = std::make_unique<btCompoundShape>();
  ShapeImpl *only = nullptr;
  for (NxShape *s : shapes)
    if (ShapeImpl *si = impl(s); si->shape)
    {
      fresh->addChildShape(bt(si->local), si->shape);
      only = si;
    }
  // With no collision shapes, the tiny placeholder sphere keeps the compound from being empty.
  if (!fresh->getNumChildShapes())
    fresh->addChildShape(btTransform::getIdentity(), placeholder.get());
  // The body has to be out of the world before the next line frees the compound it may still be
  // using. On the first call it is not in the world yet.
  if (body->isInWorld())
    scene.world.removeRigidBody(body.get());
  compound = std::move(fresh);
  // One shape at the actor's origin needs no compound: Bullet's compound pairs cost much more.
  const bool direct = compound->getNumChildShapes() == 1 && only && only->local == NxMat34();
  body->setCollisionShape(direct ? only->shape : compound.get());
  scene.world.addRigidBody(body.get());
}

// A kinematic body must keep Bullet's mass of 0, so new values just stay in the fields until
// setBodyFlags clears the flag and calls this again.
void ActorImpl::applyMass()
{
  if (kinematic())
    return;
  body->setMassProps(mass, bt(inertia));
  body->updateInertiaTensor();
}

void ActorImpl::setBodyFlags(NxU32 flags)
{
  if (!dynamic)
    return;
  NxU32 changed = flags ^ bodyFlags;
  bodyFlags = flags;
  if (changed & NX_BF_KINEMATIC)
  {
    // Bullet sorts a body into its static or dynamic lists and filter groups when it is added, so
    // the switch is made while the body is out of the world.
    scene.world.removeRigidBody(body.get());
    if (flags & NX_BF_KINEMATIC)
    {
      body->setMassProps(0, btVector3(0, 0, 0));
      body->updateInertiaTensor();
      // A zero mass makes Bullet's body static too; kinematic and static are not the same to it.
      body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
        ~btCollisionObject::CF_STATIC_OBJECT);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    }
    else
    {
      body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      applyMass();
      // The kinematic state set DISABLE_DEACTIVATION, which a plain setActivationState does not
      // leave; it has to be forced.
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0);
    }
    scene.world.addRigidBody(body.get());
    // Bullet skips sleeping bodies when it works out kinematic velocities, so a kinematic one is
    // kept from ever falling asleep.
    if (flags & NX_BF_KINEMATIC)
      body->forceActivationState(DISABLE_DEACTIVATION);
  }
  auto free_axis = [&](NxU32 bit) { return (flags & bit) ? 0.0f : 1.0f; };
  body->setAngularFactor(btVector3(free_axis(NX_BF_FROZEN_ROT_X), free_axis(NX_BF_FROZEN_ROT_Y), free_axis(NX_BF_FROZEN_ROT_Z)));
  body->setLinearFactor(btVector3(free_axis(NX_BF_FROZEN_POS_X), free_axis(NX_BF_FROZEN_POS_Y), free_axis(NX_BF_FROZEN_POS_Z)));
  // The flag stops the world from giving the body its gravity again, for instance when
  // rebuildCollision re-adds it. The gravity already stored in the body has to be cleared or
  // restored separately.
  if (flags & NX_BF_DISABLE_GRAVITY)
  {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  else
  {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(scene.world.getGravity());
  }
}

void ActorImpl::setGlobalPose(const NxMat34 &pose)
{
  if (!pose.isFinite())
  {
    NX_ERROR("setGlobalPose: the pose is not finite");
    return;
  }
  if (!dynamic)
  {
    staticPose = pose;
    for (auto &o : statics)
    {
      ShapeImpl *s = layer_shape(o->getCollisionShape());
      o->setWorldTransform(bt(pose * s->local));
      scene.world.updateSingleAabb(o.get());
    }
    return;
  }
  body->setWorldTransform(bt(pose));
  // Bullet derives a kinematic body's velocity from the gap between these two transforms. Setting
  // both makes this a jump with no velocity.
  body->setInterpolationWorldTransform(body->getWorldTransform());
  // Drops a pending moveGlobalPose target, which would otherwise undo this pose at the next step.
  hasTarget = false;
  scene.world.updateSingleAabb(body.get());
}

void ActorImpl::setGlobalPosition(const NxVec3 &pos)
{
  NxMat34 p = getGlobalPose();
  p.t = pos;
  setGlobalPose(p);
}

// Only records the target; beforeStep applies it, and getGlobalPose returns the old pose until
// then. Of several calls before a step, the last wins.
void ActorImpl::moveGlobalPose(const NxMat34 &pose)
{
  if (!pose.isFinite())
  {
    NX_ERROR("moveGlobalPose: the pose is not finite");
    return;
  }
  if (!kinematic())
  {
    NX_ERROR("moveGlobalPose: the actor is not kinematic");
    return;
  }
  target = pose;
  hasTarget = true;
}

// For a dynamic actor the Bullet body holds the current pose; staticPose keeps just the one from
// creation.
NxMat34 ActorImpl::getGlobalPose() const { return dynamic ? nxm(body->getWorldTransform()) : staticPose; }

void ActorImpl::setLinearVelocity(const NxVec3 &v)
{
  if (!v.isFinite())
    return NX_ERROR("setLinearVelocity: the velocity is not finite");
  if (dynamic && !kinematic())
    body->setLinearVelocity(bt(v));
}

void ActorImpl::setAngularVelocity(const NxVec3 &v)
{
  if (!v.isFinite())
    return NX_ERROR("setAngularVelocity: the velocity is not finite");
  if (dynamic && !kinematic())
    body->setAngularVelocity(bt(v));
}

NxVec3 ActorImpl::getLinearVelocity() const { return dynamic ? nxv(body->getLinearVelocity()) : NxVec3(); }
NxVec3 ActorImpl::getAngularVelocity() const { return dynamic ? nxv(body->getAngularVelocity()) : NxVec3(); }

// Takes a world point. Bullet wants the offset from the centre of mass in world axes and returns v
// + w x r: at rest but spinning at (0, 0, 2), the offset (1, 0, 0) moves at (0, 2, 0).
NxVec3 ActorImpl::getPointVelocity(const NxVec3 &p) const
{
  return dynamic ? nxv(body->getVelocityInLocalPoint(bt(p) - body->getWorldTransform().getOrigin())) : NxVec3();
}

NxVec3 ActorImpl::getLocalPointVelocity(const NxVec3 &p) const { return getPointVelocity(getGlobalPose() * p); }

void ActorImpl::setMass(NxReal m)
{
  // Written as !(m > 0) so that NaN is refused too. The inertia is not rescaled with the mass.
  if (!(m > 0) || !std::isfinite(m))
    return NX_ERROR("setMass: the mass must be above 0");
  if (!dynamic)
    return;
  mass = m;
  applyMass();
}

void ActorImpl::setMassSpaceInertiaTensor(const NxVec3 &i)
{
  // A zero component is allowed: Bullet turns it into a zero inverse inertia, so torque cannot
  // turn the body about that axis.
  if (!i.isFinite() || i.x < 0 || i.y < 0 || i.z < 0)
    return NX_ERROR("setMassSpaceInertiaTensor: bad inertia");
  if (!dynamic)
    return;
  inertia = i;
  applyMass();
}

void ActorImpl::applyDamping()
{
  if (dynamic)
    body->setDamping(bullet_damping(linearDamping), bullet_damping(angularDamping));
}

void ActorImpl::setLinearDamping(NxReal v)
{
  linearDamping = v;
  applyDamping();
}

void ActorImpl::setAngularDamping(NxReal v)
{
  angularDamping = v;
  applyDamping();
}

// One speed serves as both the linear and the angular limit. A negative threshold means 0.005,
// giving sqrt(0.01) = 0.1. With 0 no speed is below the limit, so the body does not fall asleep by
// itself. This overwrites any sleep speeds set at creation.
void ActorImpl::setSleepEnergyThreshold(NxReal threshold)
{
  sleepEnergy = threshold;
  if (dynamic)
    body->setSleepingThresholds(rest_speed(threshold), rest_speed(threshold));
}

bool ActorImpl::isSleeping() const { return dynamic && !kinematic() && body->getActivationState() == ISLAND_SLEEPING; }

void ActorImpl::wakeUp(NxReal counter)
{
  if (!dynamic || kinematic())
    return;
  body->activate(true);
  // Bullet counts this time up while the body is slow and lets it sleep past gDeactivationTime.
  // With a limit of 2, a counter of 0.4 starts it at 1.6 and leaves 0.4 seconds; larger counters
  // than the limit are cut to it. It must follow activate, which resets the time to 0.
  body->setDeactivationTime(std::max(0.0f, gDeactivationTime - counter));
}

void ActorImpl::putToSleep()
{
  if (!dynamic || kinematic())
    return;
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setActivationState(ISLAND_SLEEPING);
}

void ActorImpl::addForce(const NxVec3 &f, NxForceMode mode, bool wakeup) { addForceAtPos(f, getGlobalPosition(), mode, wakeup); }

void ActorImpl::addForceAtPos(const NxVec3 &f, const NxVec3 &pos, NxForceMode mode, bool wakeup)
{
  if (!f.isFinite() || !pos.isFinite())
    return NX_ERROR("addForceAtPos: the force or position is not finite");
  if (!dynamic || kinematic())
    return;
  if (isSleeping())
  {
    // Without wakeup, a force on a sleeping body is dropped, not kept for later.
    if (!wakeup)
      return;
    wakeUp(0.4f);
  }
  btVector3 rel = bt(pos) - body->getWorldTransform().getOrigin();
  // Forces add up until the step, while impulses change the velocity at once. The modes that
  // ignore mass are multiplied by it because Bullet divides by it: an acceleration of 3 on mass 2
  // becomes a force of 6. The smooth modes act like the plain ones.
  switch (mode)
  {
    case NX_FORCE: body->applyForce(bt(f), rel); break;
    case NX_ACCELERATION: body->applyForce(bt(f) * mass, rel); break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE: body->applyImpulse(bt(f), rel); break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE: body->applyImpulse(bt(f) * mass, rel); break;
  }
}

void ActorImpl::addForceAtLocalPos(const NxVec3 &f, const NxVec3 &localPos, NxForceMode mode, bool wakeup)
{
  addForceAtPos(f, getGlobalPose() * localPos, mode, wakeup);
}

void ActorImpl::addLocalForceAtLocalPos(const NxVec3 &f, const NxVec3 &localPos, NxForceMode mode, bool wakeup)
{
  NxMat34 pose = getGlobalPose();
  // The force is a direction and is only rotated; the position takes the full pose.
  addForceAtPos(pose.M * f, pose * localPos, mode, wakeup);
}

void ActorImpl::addTorque(const NxVec3 &t, NxForceMode mode, bool wakeup)
{
  if (!t.isFinite())
    return NX_ERROR("addTorque: the torque is not finite");
  if (!dynamic || kinematic())
    return;
  if (isSleeping())
  {
    if (!wakeup)
      return;
    wakeUp(0.4f);
  }
  if (mode == NX_FORCE || mode == NX_ACCELERATION)
    body->applyTorque(bt(t));
  else
    body->applyTorqueImpulse(bt(t));
}

NxShape *ActorImpl::createShape(const NxShapeDesc &d)
{
  if (!dynamic ? false : (d.type == NX_SHAPE_MESH || d.type == NX_SHAPE_HEIGHTFIELD))
  {
    NX_ERROR("createShape: a dynamic actor cannot have a triangle mesh or heightfield shape");
    return nullptr;
  }
  ShapeImpl *s = ShapeImpl::create(*this, d);
  if (!s)
    return nullptr;
  // The shape must be in the list before rebuildCollision, which builds the compound from it.
  // Wheels get no collision update here and act through stepWheel instead. The actor's mass and
  // inertia stay as they were.
  shapes.push_back(s);
  if (s->wheel)
    wheels.push_back(s);
  else if (dynamic)
    rebuildCollision();
  else
    addStatic(*s);
  return s;
}

void ActorImpl::releaseShape(NxShape &shape)
{
  ShapeImpl *s = impl(&shape);
  // The shape leaves the lists first so that the rebuilt compound omits it, and is deleted last,
  // once no Bullet object uses its collision shape.
  std::erase(shapes, &shape);
  std::erase(wheels, s);
  if (!dynamic)
    removeStatic(*s);
  else if (s->shape)
    rebuildCollision();
  delete s;
}

void ActorImpl::beforeStep(NxReal dt)
{
  if (!dynamic)
    return;
  if (kinematic())
  {
    // Only the world transform is written, unlike in setGlobalPose, so Bullet sees the move as
    // motion and gives the body a matching velocity that can push others.
    if (hasTarget)
      body->setWorldTransform(bt(target));
    hasTarget = false;
    return;
  }
  if (isSleeping())
    return;
  // The actor's own limit comes first, then the SDK's; a cap of 0 or less means no limit. The spin
  // keeps its axis: 30 with a cap of 10 is scaled by 1/3.
  NxReal cap = maxAngularVelocity > 0 ? maxAngularVelocity : sdk_parameter(NX_MAX_ANGULAR_VELOCITY);
  btVector3 w = body->getAngularVelocity();
  if (cap > 0 && w.length2() > cap * cap)
    body->setAngularVelocity(w * (cap / w.length()));
  // Reached only by awake, non-kinematic actors, so wheels do nothing while their actor sleeps.
  for (ShapeImpl *wheel : wheels)
    wheel->stepWheel(dt);
}
} // namespace nx
