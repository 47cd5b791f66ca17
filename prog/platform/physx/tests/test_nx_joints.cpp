// Joints: a spherical joint holds a body at its anchor; a revolute joint keeps its axis and limits.
#include "nxTestWorld.h"
#include <gtest/gtest.h>

TEST(NxJoints, SphericalJointHoldsAHangingBody)
{
  TestScene t;
  NxActor *anchor = t.box({0, 5, 0}, {0.1f, 0.1f, 0.1f}, 0);
  anchor->raiseBodyFlag(NX_BF_KINEMATIC);
  NxActor *bob = t.box({1, 5, 0}, {0.2f, 0.2f, 0.2f}, 2);
  NxSphericalJointDesc d;
  d.actor[0] = anchor, d.actor[1] = bob;
  d.jointFlags |= NX_JF_COLLISION_DISABLED;
  NxGetUtilLib()->NxJointDesc_SetGlobalAnchor(d, {0, 5, 0});
  NxGetUtilLib()->NxJointDesc_SetGlobalAxis(d, {1, 0, 0});
  NxJoint *j = t.scene->createJoint(d);
  ASSERT_NE(j, nullptr);
  float lowest = 10;
  for (int i = 0; i < 300; i++)
  {
    t.step(1);
    NxVec3 r = bob->getGlobalPosition() - NxVec3(0, 5, 0);
    EXPECT_NEAR(r.magnitude(), 1, 0.03f);
    lowest = std::min(lowest, bob->getGlobalPosition().y);
  }
  EXPECT_LT(lowest, 4.2f); // it swung down
  t.scene->releaseJoint(*j);
  t.step(100);
  EXPECT_LT(bob->getGlobalPosition().y, 0.0f); // free fall once released
}

TEST(NxJoints, RevoluteJointLimitsTheAngle)
{
  TestScene t;
  NxActor *base = t.box({0, 5, 0}, {0.1f, 0.1f, 0.1f}, 0);
  base->raiseBodyFlag(NX_BF_KINEMATIC);
  NxActor *door = t.box({0.5f, 5, 0}, {0.5f, 0.05f, 0.5f}, 1);
  NxRevoluteJointDesc d;
  d.actor[0] = base, d.actor[1] = door;
  d.jointFlags |= NX_JF_COLLISION_DISABLED;
  d.setGlobalAnchor({0, 5, 0});
  d.setGlobalAxis({0, 0, 1});
  d.limit.low.value = -0.0174533f, d.limit.high.value = 0.349066f;
  d.flags = NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED;
  d.spring.damper = 0.5f;
  ASSERT_NE(t.scene->createJoint(d), nullptr);
  t.step(200);
  // Gravity turns the plate down about z (negative angle) until the -1 degree limit.
  NxVec3 x = door->getGlobalPose().M.col[0];
  EXPECT_NEAR(std::atan2(x.y, x.x), -0.0174533f, 0.02f);
  EXPECT_NEAR((door->getGlobalPosition() - NxVec3(0, 5, 0)).magnitude(), 0.5f, 0.02f);
}

TEST(NxJoints, DampersBrakeAPendulumAtTheirRate)
{
  // A 1 kg bob 1 m below its pivot, released at 0.3 rad: a viscous damper c shrinks each swing by
  // exp(-c t / 2I), with I the bob's inertia about the pivot.
  const float c = 0.5f, length = 1, half = 0.05f, start = 0.3f;
  const float inertia = 1 * length * length + 1 * (8 * half * half) / 12;
  for (NxJointType kind : {NX_JOINT_REVOLUTE, NX_JOINT_SPHERICAL})
  {
    TestScene t;
    NxActor *pivot = t.box({0, 5, 0}, {0.1f, 0.1f, 0.1f}, 0, 0, 0);
    pivot->raiseBodyFlag(NX_BF_KINEMATIC);
    NxActor *bob = t.box({length * std::sin(start), 5 - length * std::cos(start), 0}, {half, half, half}, 1, 0, 0);
    bob->setLinearDamping(0), bob->setAngularDamping(0);
    NxRevoluteJointDesc hinge;
    NxSphericalJointDesc ball;
    NxJointDesc &d = kind == NX_JOINT_REVOLUTE ? static_cast<NxJointDesc &>(hinge) : ball;
    d.actor[0] = pivot, d.actor[1] = bob;
    d.jointFlags |= NX_JF_COLLISION_DISABLED;
    d.setGlobalAnchor({0, 5, 0});
    if (kind == NX_JOINT_REVOLUTE)
    {
      d.setGlobalAxis({0, 0, 1});
      hinge.flags = NX_RJF_SPRING_ENABLED;
      hinge.spring.damper = c;
    }
    else
    {
      d.setGlobalAxis({0, -1, 0}); // the twist axis along the rod: swinging is the swing dampers' work
      ball.flags = NX_SJF_SWING_SPRING_ENABLED;
      ball.swingSpring.damper = c;
    }
    ASSERT_NE(t.scene->createJoint(d), nullptr);
    float previous = start, peakCount = 0;
    for (int i = 1; i <= 600; i++)
    {
      const NxVec3 before = bob->getLinearVelocity();
      t.step(1);
      const NxVec3 r = bob->getGlobalPosition() - NxVec3(0, 5, 0);
      const float angle = std::atan2(r.x, -r.y);
      // A turning point: the swing's speed changes sign.
      if (before.x * bob->getLinearVelocity().x < 0 && i > 20)
      {
        const float expected = start * std::exp(-c * i * 0.01f / (2 * inertia));
        EXPECT_NEAR(std::fabs(angle), expected, expected * 0.06f) << kind << " at " << i;
        peakCount++;
      }
      previous = angle;
    }
    EXPECT_GE(peakCount, 5) << kind;
    EXPECT_LE(std::fabs(previous), start * std::exp(-c * 6 / (2 * inertia)) * 1.06f) << kind;
  }
}
