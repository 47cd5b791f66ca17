// Bodies: one dynamic SDK actor each, its shapes, mass, material, groups mask and contact pairs.
#include <phys/mvu_physBody.h>
#include <scene/mvu_physMat.h>
#include <cmath>

namespace
{
const float TINY = 5.421011e-20f; // 2^-64

// A component whose exponent lies below that of 2^-64 (zero and denormals too) counts as missing.
bool missing(float v) { return std::fabs(v) < TINY; }

// A mass of -1 leaves the shape's mass to its density, and a skin width of -1 selects the SDK's
// global default. Group and material are only starting values; PhysBody::setShapes sets the body's
// own after creating the shape.
void common_shape_settings(NxShapeDesc &d, const TMatrix &tm)
{
  d.localPose = to_nx(tm);
  d.shapeFlags = NX_SF_VISUALIZATION;
  d.group = 0;
  d.materialIndex = 0;
  d.density = 1;
  d.mass = -1;
  d.skinWidth = -1;
  d.userData = nullptr;
  d.name = nullptr;
  d.groupsMask = NxGroupsMask();
}
} // namespace

PhysBoxShape::PhysBoxShape(float x, float y, float z, const TMatrix &tm)
{
  common_shape_settings(desc, tm);
  // The SDK takes half extents, and a negative size counts by its magnitude: (2, -4, 6) becomes
  // (1, 2, 3).
  desc.dimensions = {std::fabs(x) / 2, std::fabs(y) / 2, std::fabs(z) / 2};
}

PhysSphereShape::PhysSphereShape(float radius, const TMatrix &tm)
{
  common_shape_settings(desc, tm);
  desc.radius = radius;
}

// The SDK's capsule height is the distance between the centres of its two caps. Radius 0.5 and
// length 2 give height 1; length 1 gives 0, and so the shape becomes a sphere.
PhysCapsuleShape::PhysCapsuleShape(float radius, float length, const TMatrix &tm) : isSphere(length - 2 * radius <= 0.001f)
{
  // The SDK capsule lies along its local y: turn the given x axis onto it.
  TMatrix turned = tm;
  // Negating one of the swapped axes keeps the matrix a rotation; a plain swap would mirror it.
  turned.col[0] = -tm.col[1];
  turned.col[1] = tm.col[0];
  common_shape_settings(capsule, turned);
  capsule.radius = radius;
  capsule.height = length - 2 * radius;
  common_shape_settings(sphere, tm);
  sphere.radius = radius;
}

// The result refers to a member, so the shape object must live until the SDK has created its shape
// from it.
const NxShapeDesc &PhysCapsuleShape::getShapeDesc()
{
  if (isSphere)
    return sphere;
  return capsule;
}

PhysBody::PhysBody(PhysWorld *w) : world(w)
{
  NxBodyDesc body;
  body.mass = 1;
  body.massSpaceInertia = {0, 0, 0};
  body.wakeUpCounter = 0.4f;
  body.linearDamping = 0;
  body.angularDamping = 0.05f;
  body.maxAngularVelocity = -1;
  body.CCDMotionThreshold = 0;
  body.flags = 2304;
  body.sleepLinearVelocity = body.sleepAngularVelocity = -1;
  body.solverIterationCount = 4;
  body.sleepEnergyThreshold = -1;
  body.sleepDamping = 0;
  // The actor has mass 1 but zero inertia, which the SDK then derives from the shapes, so at least
  // one shape must exist at creation. This tiny sphere fills that place until setShapes releases
  // it.
  NxSphereShapeDesc placeholder;
  placeholder.radius = 1e-6f;
  placeholder.shapeFlags = NX_SF_VISUALIZATION;
  placeholder.density = 1;
  NxActorDesc actorDesc;
  actorDesc.body = &body;
  actorDesc.density = 0;
  actorDesc.flags = 128;
  actorDesc.group = 0;
  actorDesc.shapes.pushBack(&placeholder);
  actor = world->getScene()->createActor(actorDesc);
  // setContactListener casts this pointer back to a PhysBody, so an actor's user data must be
  // either its body or null.
  actor->userData = this;
  sdkMaterial = PhysMat::getPhysId(0);
  // These calls replace the damping values given in the body descriptor.
  actor->setLinearDamping(0.2f);
  actor->setAngularDamping(0.2f);
}

// The body releases its actor through the world, so the world and its scene must outlive it.
PhysBody::~PhysBody() { world->getScene()->releaseActor(*actor); }

void PhysBody::setTm(const TMatrix &tm)
{
  // A kinematic actor is moved to its target during the next simulation step, so it pushes what it
  // meets. Other actors are placed at the new pose at once.
  if (isKinematic())
    actor->moveGlobalPose(to_nx(tm));
  else
    actor->setGlobalPose(to_nx(tm));
}

TMatrix PhysBody::getTm() const { return to_tmatrix(actor->getGlobalPose()); }

void PhysBody::setLinearVelocity(const Point3 &v)
{
  if (!isKinematic())
    actor->setLinearVelocity(to_nx(v));
}

void PhysBody::setAngularVelocity(const Point3 &v)
{
  if (!isKinematic())
    actor->setAngularVelocity(to_nx(v));
}

void PhysBody::setMassAndInertia(float mass, float ix, float iy, float iz)
{
  // A mass of zero or less makes the body kinematic and ignores the inertia arguments; the actor
  // keeps the mass and tensor it had.
  if (mass <= 0)
  {
    actor->raiseBodyFlag(NX_BF_KINEMATIC);
    return;
  }
  actor->setMass(mass);
  actor->clearBodyFlag(NX_BF_KINEMATIC);
  float in[3] = {ix, iy, iz};
  const NxBodyFlag frozen[3] = {NX_BF_FROZEN_ROT_X, NX_BF_FROZEN_ROT_Y, NX_BF_FROZEN_ROT_Z};
  if (!missing(ix) && !missing(iy) && !missing(iz))
    for (NxBodyFlag f : frozen)
      actor->clearBodyFlag(f);
  else
    for (int i = 0; i < 3; i++)
      if (missing(in[i]))
      {
        // A missing component gets inertia 1 and its rotation axis is frozen, so the tensor holds
        // no zero. For example (0, 2, 3) is stored as (1, 2, 3) with rotation about x locked.
        in[i] = 1.0f;
        actor->raiseBodyFlag(frozen[i]);
      }
  actor->setMassSpaceInertiaTensor({in[0], in[1], in[2]});
}

void PhysBody::getMassAndInertia(float &mass, float &ix, float &iy, float &iz) const
{
  // Zeros describe a kinematic body in the same form that setMassAndInertia accepts, so passing
  // them back keeps it kinematic. A frozen axis of a dynamic body reads back as 1, not as the zero
  // first given.
  if (isKinematic())
  {
    mass = ix = iy = iz = 0;
    return;
  }
  mass = actor->getMass();
  NxVec3 i = actor->getMassSpaceInertiaTensor();
  ix = i.x, iy = i.y, iz = i.z;
}

void PhysBody::setShapes(PhysShape *const *shapes, int count)
{
  // Releasing from the end and asking for the count and the array again on each pass avoids
  // relying on an array that the release has just changed.
  while (actor->getNbShapes())
    actor->releaseShape(*actor->getShapes()[actor->getNbShapes() - 1]);
  // When no engine material uses this SDK material the index is negative, and the new shapes keep
  // group 0 from their descriptors.
  const int owner = PhysMat::findByPhysId(sdkMaterial);
  for (int i = 0; i < count; i++)
  {
    if (!shapes[i])
      continue;
    NxShape *s = actor->createShape(shapes[i]->getShapeDesc());
    // Null entries and shapes refused by the SDK are skipped, so the body can end up with fewer
    // shapes than count.
    if (!s)
      continue;
    s->userData = this;
    s->setMaterial(NxMaterialIndex(sdkMaterial));
    NxGroupsMask m;
    // The mask comes from the member, so one set before the shapes existed still reaches them.
    m.bits0 = groupsMask;
    s->setGroupsMask(m);
    if (owner >= 0)
      s->setGroup(NxCollisionGroup(PhysMat::getMaterial(owner).bfClass));
  }
}

void PhysBody::setMaterial(int sdk_material)
{
  // Stored as well as applied, since setShapes gives this material to shapes created later.
  sdkMaterial = sdk_material;
  const int cls = PhysMat::getMaterial(PhysMat::findByPhysId(sdk_material)).bfClass;
  for (NxU32 i = 0; i < actor->getNbShapes(); i++)
  {
    actor->getShapes()[i]->setMaterial(NxMaterialIndex(sdk_material));
    actor->getShapes()[i]->setGroup(NxCollisionGroup(cls));
  }
}

void PhysBody::setGroupsMask(uint32_t mask)
{
  groupsMask = mask;
  NxGroupsMask m;
  m.bits0 = mask;
  for (NxU32 i = 0; i < actor->getNbShapes(); i++)
    actor->getShapes()[i]->setGroupsMask(m);
}

void PhysBody::addForceAtPos(const Point3 &pos, const Point3 &force, bool wake_up)
{
  // The force is multiplied by 100 on its way to the SDK: a given 2 arrives as 200. A kinematic
  // body ignores the call.
  if (!isKinematic())
    actor->addForceAtPos(to_nx(force * 100), to_nx(pos), NX_FORCE, wake_up);
}

void PhysBody::setContactListener(PhysContactListener *listener)
{
  contactListener = listener;
  NxScene &scene = *world->getScene();
  const NxU32 n = scene.getNbActors();
  NxActor **actors = scene.getActors();
  auto listens = [](NxActor *a) {
    PhysBody *b = static_cast<PhysBody *>(a->userData);
    // Level actors carry null user data, so the pointer is tested before the body behind it is
    // read.
    return b && b->contactListener;
  };
  // Starting j at i + 1 visits each unordered pair once: four actors make six pairs. Only actors
  // that are in the scene and have shapes at the time of this call are covered.
  for (NxU32 i = 0; i < n; i++)
    for (NxU32 j = i + 1; j < n; j++)
      if (actors[i]->getNbShapes() && actors[j]->getNbShapes() && (listens(actors[i]) || listens(actors[j])))
        scene.setActorPairFlags(*actors[i], *actors[j], NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
}

// The joint may be null when the SDK could not create it; both the constructor and the destructor
// allow for that.
PhysJoint::PhysJoint(PhysWorld *w, NxJoint *j) : world(w), joint(j)
{
  if (joint)
    joint->userData = this;
}

PhysJoint::~PhysJoint()
{
  if (joint)
    world->getScene()->releaseJoint(*joint);
}

namespace
{
void set_joint_frame(PhysBody *a, PhysBody *b, NxJointDesc &d, const Point3 &anchor, const Point3 &axis, float sleep_energy)
{
  a->getActor()->setSleepEnergyThreshold(sleep_energy);
  b->getActor()->setSleepEnergyThreshold(sleep_energy);
  // Both actors must be set before the anchor and axis, because the helpers convert the
  // world-space values into each actor's local frame.
  d.actor[0] = a->getActor();
  d.actor[1] = b->getActor();
  d.jointFlags = NX_JF_COLLISION_DISABLED;
  NxGetUtilLib()->NxJointDesc_SetGlobalAnchor(d, to_nx(anchor));
  NxGetUtilLib()->NxJointDesc_SetGlobalAxis(d, to_nx(axis));
}

NxJoint *ball_joint(PhysBody *a, PhysBody *b, const TMatrix &tm, const Point3 &lower, const Point3 &upper, float swing_damping,
  float twist_damping, float sleep_energy)
{
  NxSphericalJointDesc d;
  set_joint_frame(a, b, d, tm.col[3], tm.col[0], sleep_energy);
  d.twistLimit.low.value = lower.x;
  d.twistLimit.high.value = upper.x;
  // The swing limit is one cone angle, so the wider of the y and z limits is used: 0.3 and 0.5
  // give 0.5. Twist has separate low and high limits taken from x.
  d.swingLimit.value = std::max(upper.y, upper.z);
  d.twistSpring.spring = 0;
  d.twistSpring.damper = twist_damping;
  // With no spring force the damper only resists swinging and does not pull the joint back to a
  // rest pose; the twist spring works likewise.
  d.swingSpring.spring = 0;
  d.swingSpring.damper = swing_damping;
  d.flags |= NX_SJF_TWIST_LIMIT_ENABLED | NX_SJF_SWING_LIMIT_ENABLED | NX_SJF_TWIST_SPRING_ENABLED | NX_SJF_SWING_SPRING_ENABLED;
  return a->getWorld()->getScene()->createJoint(d);
}

} // namespace

PhysBallJoint::PhysBallJoint(PhysBody *a, PhysBody *b, const TMatrix &tm, const Point3 &lower, const Point3 &upper, float swing_damping,
  float twist_damping, float sleep_energy)
  : PhysJoint(a->getWorld(), ball_joint(a, b, tm, lower, upper, swing_damping, twist_damping, sleep_energy))
{
}

namespace
{
NxJoint *hinge_joint(PhysBody *a, PhysBody *b, const Point3 &anchor, const Point3 &axis, float damping, float sleep_energy)
{
  NxRevoluteJointDesc d;
  set_joint_frame(a, b, d, anchor, axis, sleep_energy);
  // The limits are constants shared by each hinge made here, and a caller cannot change them
  // through the constructor.
  d.limit.low.value = -0.0174533f;
  d.limit.high.value = 0.349066f;
  d.spring.spring = 0;
  d.spring.damper = damping;
  d.flags |= NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED;
  return a->getWorld()->getScene()->createJoint(d);
}

} // namespace

PhysHingeJoint::PhysHingeJoint(PhysBody *a, PhysBody *b, const Point3 &anchor, const Point3 &axis, const Point3 &, const Point3 &, float,
  float damping, float sleep_energy)
  : PhysJoint(a->getWorld(), hinge_joint(a, b, anchor, axis, damping, sleep_energy))
{
}
