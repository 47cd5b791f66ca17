// Spherical and revolute joints as Bullet 6-dof constraints: the joint frame's x axis is the twist or
// hinge axis, its y axis the joint normal; linear motion is locked and angles are limited as asked.
// The dampers are the layer's own: Bullet's spring dampers barely brake a swinging body.
#include "nx_local.h"

namespace nx
{
namespace
{
btTransform joint_frame(const NxVec3 &anchor, NxVec3 axis, NxVec3 normal)
{
  axis.normalize();
  normal = normal - axis * normal.dot(axis);
  if (normal.normalize() < 1e-6f)
  {
    normal = std::fabs(axis.x) < 0.9f ? NxVec3(1, 0, 0).cross(axis) : NxVec3(0, 1, 0).cross(axis);
    normal.normalize();
  }
  NxVec3 third = axis.cross(normal);
  NxMat34 m;
  m.M.col[0] = axis, m.M.col[1] = normal, m.M.col[2] = third, m.t = anchor;
  return bt(m);
}

btRigidBody &body_of(NxActor *a)
{
  if (!a)
    return btTypedConstraint::getFixedBody();
  ActorImpl *impl = static_cast<ActorImpl *>(a);
  return impl->dynamic ? *impl->body : btTypedConstraint::getFixedBody();
}

// Angles are of actor 1 against actor 0, right-handed about the frame's axes; Bullet measures the
// other way round.
void set_angle_limit(btGeneric6DofSpring2Constraint &c, int axis, bool limited, NxReal low, NxReal high)
{
  if (limited)
    c.setLimit(3 + axis, -high, -low);
  else
    c.setLimit(3 + axis, 1, -1); // free
}

void set_spring(JointImpl &j, int axis, bool on, const NxSpringDesc &s)
{
  if (!on)
    return;
  j.dampers[axis] = std::max(0.0f, s.damper);
  if (s.spring == 0)
    return;
  j.constraint->enableSpring(3 + axis, true);
  j.constraint->setStiffness(3 + axis, s.spring);
  j.constraint->setDamping(3 + axis, 0);
  j.constraint->setEquilibriumPoint(3 + axis, -s.targetValue);
}

// A body held at the anchor turns about it: its inertia about the anchor's axis a, inverted.
btScalar inverse_inertia_about(const btRigidBody &b, const btVector3 &anchor, const btVector3 &a)
{
  if (b.getInvMass() <= 0)
    return 0;
  const btScalar own = a.dot(b.getInvInertiaTensorWorld() * a);
  if (own <= 0)
    return 0;
  const btVector3 arm = (anchor - b.getCenterOfMassPosition()).cross(a);
  return 1 / (1 / own + arm.length2() / b.getInvMass());
}
} // namespace

void JointImpl::applyDampers(NxReal dt)
{
  btRigidBody &b0 = constraint->getRigidBodyA(), &b1 = constraint->getRigidBodyB();
  const btTransform frame = b0.getWorldTransform() * constraint->getFrameOffsetA();
  for (int k = 0; k < 3; k++)
  {
    if (dampers[k] <= 0)
      continue;
    const btVector3 a = frame.getBasis().getColumn(k);
    const btScalar relative = (b1.getAngularVelocity() - b0.getAngularVelocity()).dot(a);
    const btScalar inverse = inverse_inertia_about(b0, frame.getOrigin(), a) + inverse_inertia_about(b1, frame.getOrigin(), a);
    // Implicit in the relative speed, so a strong damper stops the motion but never reverses it.
    const btScalar impulse = -dampers[k] * relative * dt / (1 + dampers[k] * dt * inverse);
    if (b1.getInvMass() > 0)
      b1.applyTorqueImpulse(a * impulse);
    if (b0.getInvMass() > 0)
      b0.applyTorqueImpulse(-a * impulse);
  }
}

JointImpl::JointImpl(SceneImpl &s, const NxJointDesc &d) : scene(s), type(d.type), actors{d.actor[0], d.actor[1]}
{
  userData = d.userData;
  btTransform frames[2];
  for (int i = 0; i < 2; i++)
  {
    // A static actor or the world holds its frame in world space.
    NxActor *a = d.actor[i];
    frames[i] = joint_frame(d.localAnchor[i], d.localAxis[i], d.localNormal[i]);
    if (a && !a->isDynamic())
      frames[i] = bt(a->getGlobalPose()) * frames[i];
  }
  constraint = std::make_unique<btGeneric6DofSpring2Constraint>(body_of(d.actor[0]), body_of(d.actor[1]), frames[0], frames[1]);
  for (int i = 0; i < 3; i++)
    constraint->setLimit(i, 0, 0);
  if (d.type == NX_JOINT_SPHERICAL)
  {
    const auto &j = static_cast<const NxSphericalJointDesc &>(d);
    // The swing cone as a pyramid of the same half angle; the x-y-z angle order needs it below pi/2.
    NxReal swing = std::min(j.swingLimit.value, 1.5f);
    set_angle_limit(*constraint, 0, j.flags & NX_SJF_TWIST_LIMIT_ENABLED, j.twistLimit.low.value, j.twistLimit.high.value);
    set_angle_limit(*constraint, 1, j.flags & NX_SJF_SWING_LIMIT_ENABLED, -swing, swing);
    set_angle_limit(*constraint, 2, j.flags & NX_SJF_SWING_LIMIT_ENABLED, -swing, swing);
    set_spring(*this, 0, j.flags & NX_SJF_TWIST_SPRING_ENABLED, j.twistSpring);
    set_spring(*this, 1, j.flags & NX_SJF_SWING_SPRING_ENABLED, j.swingSpring);
    set_spring(*this, 2, j.flags & NX_SJF_SWING_SPRING_ENABLED, j.swingSpring);
  }
  else
  {
    const auto &j = static_cast<const NxRevoluteJointDesc &>(d);
    set_angle_limit(*constraint, 0, j.flags & NX_RJF_LIMIT_ENABLED, j.limit.low.value, j.limit.high.value);
    constraint->setLimit(4, 0, 0);
    constraint->setLimit(5, 0, 0);
    set_spring(*this, 0, j.flags & NX_RJF_SPRING_ENABLED, j.spring);
  }
  for (NxActor *a : actors)
    if (a && a->isDynamic())
      a->wakeUp(0.4f);
  // Bullet's fixed body outlives the SDK: it is never given constraint references.
  const bool bothMove = &constraint->getRigidBodyA() != &btTypedConstraint::getFixedBody() &&
    &constraint->getRigidBodyB() != &btTypedConstraint::getFixedBody();
  scene.world.addConstraint(constraint.get(), bothMove && (d.jointFlags & NX_JF_COLLISION_DISABLED));
}

JointImpl::~JointImpl() { scene.world.removeConstraint(constraint.get()); }

NxScene &JointImpl::getScene() const { return scene; }
} // namespace nx
