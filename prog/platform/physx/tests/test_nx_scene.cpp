// Bodies on static meshes: resting, bouncing, sliding, filtering, kinematic and sleeping bodies.
#include "nxTestWorld.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// One number serves static and dynamic friction, and one mode combines both friction and
// restitution. Under the default mode two shapes of this material get the square of each value.
NxMaterialIndex material(NxScene &scene, float friction, float restitution, NxCombineMode mode = NX_CM_MULTIPLY)
{
  NxMaterialDesc d;
  d.staticFriction = d.dynamicFriction = friction;
  d.restitution = restitution;
  d.frictionCombineMode = d.restitutionCombineMode = mode;
  return scene.createMaterial(d)->getMaterialIndex();
}
} // namespace

TEST(NxScene, BoxComesToRestOnATriangleMesh)
{
  TestScene t;
  t.ground();
  NxActor *box = t.box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, 10);
  t.step(300);
  NxVec3 p = box->getGlobalPosition();
  // The mesh lies at y = 0, so a resting box has its centre one half extent above it.
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_NEAR(p.x, 0, 5e-3f);
  EXPECT_LT(box->getLinearVelocity().magnitude(), 0.05f);
  EXPECT_TRUE(box->isSleeping());
  EXPECT_TRUE(test_output().errors.empty());
}

// Time that does not fill a step is carried over: 0.004 s runs nothing, and 0.006 s more completes
// one step of 0.01 s, giving -9.8 * 0.01 = -0.098 m/s. A call with a full second is capped at
// three steps, four in all.
TEST(NxScene, FixedStepsRunOnlyForWholeSteps)
{
  TestScene t;
  NxActor *box = t.box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1);
  t.scene->simulate(0.004f);
  // Compared exactly, since without a step the position must not have been touched.
  EXPECT_EQ(box->getGlobalPosition().y, 10.0f);
  t.scene->simulate(0.006f); // completes one step
  EXPECT_NEAR(box->getLinearVelocity().y, -0.098f, 1e-4f);
  t.scene->simulate(1.0f); // at most maxIter (3) steps
  EXPECT_NEAR(box->getLinearVelocity().y, -0.098f * 4, 1e-4f);
  NxSceneDesc d;
  t.scene->saveToDesc(d);
  EXPECT_EQ(d.maxTimestep, 0.01f);
  EXPECT_EQ(d.gravity, NxVec3(0, -9.8f, 0));
}

TEST(NxScene, FrictionHoldsABoxOnASlopeOnlyWhenItExceedsTheTangent)
{
  const float angle = 0.3f; // tan = 0.309
  struct Case
  {
    float friction;
    bool slides;
  } cases[] = {{0.6f, false}, {0.1f, true}};
  for (const Case &c : cases)
  {
    TestScene t;
    // Box and slope share the material and the mode multiplies, so the square root makes the
    // pair's friction come out as c.friction.
    NxMaterialIndex m = material(*t.scene, std::sqrt(c.friction), 0); // multiplied with itself
    t.ground(20, 0, angle, m);
    NxMat34 pose;
    pose.M.col[0] = {std::cos(angle), std::sin(angle), 0};
    pose.M.col[1] = {-std::sin(angle), std::cos(angle), 0};
    // The centre goes 0.52 m along the slope's normal, which leaves a gap of 0.02 m under a half
    // extent of 0.5. That small drop counts in moved and fits within the 0.05 allowed for holding.
    pose.t = pose.M.col[1] * 0.52f;
    NxActor *box = t.box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 5, m);
    box->setGlobalPose(pose);
    t.step(200);
    // At friction 0.1 the box accelerates by 9.8 * (sin 0.3 - 0.1 cos 0.3) = 1.96 m/s2, nearly 4 m
    // in two seconds, so 0.5 is a clear sign of sliding.
    float moved = (box->getGlobalPosition() - pose.t).magnitude();
    if (c.slides)
      EXPECT_GT(moved, 0.5f) << c.friction;
    else
      EXPECT_LT(moved, 0.05f) << c.friction;
  }
}

// The masks are combined bit by bit: 1 & 2 and 4 & 3 are zero and the boxes pass, while 1 & 3 and
// 2 & 3 are not. There is no ground, so a box that passes falls below zero.
TEST(NxScene, GroupsMasksMustShareABitToCollide)
{
  struct Case
  {
    NxU32 upper, lower;
    bool collide;
  } cases[] = {{1, 2, false}, {1, 3, true}, {2, 3, true}, {4, 3, false}};
  for (const Case &c : cases)
  {
    TestScene t;
    NxActor *lower = t.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 0, 0, c.lower);
    // Kinematic, so the lower box stays in the air with its top at y = 1 and the upper one rests
    // at 1.5.
    lower->raiseBodyFlag(NX_BF_KINEMATIC);
    NxActor *upper = t.box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, 1, 0, c.upper);
    t.step(100);
    if (c.collide)
      EXPECT_NEAR(upper->getGlobalPosition().y, 1.5f, 0.03f) << c.upper << " on " << c.lower;
    else
      EXPECT_LT(upper->getGlobalPosition().y, 0.0f) << c.upper << " through " << c.lower;
  }
}

TEST(NxScene, GroupCollisionFlagsSwitchGroupPairsOff)
{
  TestScene t;
  t.scene->setGroupCollisionFlag(2, 5, false);
  // Asked with the groups swapped, as the flag belongs to the pair and not to an order.
  EXPECT_FALSE(t.scene->getGroupCollisionFlag(5, 2));
  EXPECT_TRUE(t.scene->getGroupCollisionFlag(2, 2));
  NxActor *ground = t.ground();
  ground->getShapes()[0]->setGroup(5);
  NxActor *box = t.box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1);
  box->getShapes()[0]->setGroup(2);
  t.step(100);
  EXPECT_LT(box->getGlobalPosition().y, 0.0f);
}

TEST(NxScene, KinematicActorsFollowTheirTargetAndPush)
{
  TestScene t;
  t.ground();
  NxActor *pusher = t.box({-2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1);
  pusher->raiseBodyFlag(NX_BF_KINEMATIC);
  NxActor *box = t.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1);
  EXPECT_EQ(pusher->getMass(), 1.0f); // kept for when it turns dynamic
  for (int i = 1; i <= 100; i++)
  {
    // The target moves 2 cm per step and has to be set before each one. After 100 steps the pusher
    // is at x = 0 with its face at 0.5, so the box's centre must be near 1.
    pusher->moveGlobalPose(at({-2 + i * 0.02f, 0.5f, 0}));
    t.step(1);
  }
  EXPECT_NEAR(pusher->getGlobalPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(pusher->getGlobalPosition().y, 0.5f, 1e-4f); // gravity does not move it
  EXPECT_GT(box->getGlobalPosition().x, 0.9f);
  pusher->clearBodyFlag(NX_BF_KINEMATIC);
  EXPECT_FALSE(pusher->readBodyFlag(NX_BF_KINEMATIC));
}

TEST(NxScene, SleepingBodiesWakeOnRequestAndForcesWithoutWakingAreDropped)
{
  TestScene t;
  t.ground();
  NxActor *box = t.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 2);
  t.step(100);
  ASSERT_TRUE(box->isSleeping());
  // With waking refused, the force must be discarded, not saved up for the next time the body is
  // awake.
  box->addForce({1000, 0, 0}, NX_FORCE, false);
  t.step(1);
  EXPECT_TRUE(box->isSleeping());
  EXPECT_EQ(box->getLinearVelocity().x, 0.0f);
  // 200 N on 2 kg for 0.01 s would give 1 m/s; the bound of 0.3 leaves room for friction.
  box->addForce({200, 0, 0}, NX_FORCE, true);
  EXPECT_FALSE(box->isSleeping());
  t.step(1);
  EXPECT_GT(box->getLinearVelocity().x, 0.3f);
  box->putToSleep();
  EXPECT_TRUE(box->isSleeping());
  EXPECT_EQ(box->getLinearVelocity().magnitude(), 0.0f);
  box->wakeUp(0.4f);
  EXPECT_FALSE(box->isSleeping());
}

TEST(NxScene, VelocitiesAndPointVelocity)
{
  TestScene t;
  NxActor *box = t.box({1, 5, 0}, {0.5f, 0.5f, 0.5f}, 2);
  box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  box->setLinearDamping(0);
  box->setAngularDamping(0);
  box->setLinearVelocity({1, 0, 0});
  box->setAngularVelocity({0, 0, 2});
  // The velocity at a point is v + w x r: (0, 0, 2) x (0, 1, 0) = (-2, 0, 0), added to 1 along x.
  NxVec3 v = box->getPointVelocity({1, 6, 0}); // 1 m above the centre
  EXPECT_NEAR(v.x, 1 - 2, 1e-5f);
  EXPECT_NEAR(box->getLocalPointVelocity({0, 1, 0}).x, -1, 1e-5f);
  box->setMass(4);
  box->setMassSpaceInertiaTensor({1, 2, 3});
  EXPECT_EQ(box->getMass(), 4.0f);
  EXPECT_EQ(box->getMassSpaceInertiaTensor(), NxVec3(1, 2, 3));
  // Applied at the body's own position, so it pushes without turning: 8 N on 4 kg for 0.01 s is
  // 0.02 m/s.
  box->addForceAtPos({0, 0, 8}, box->getGlobalPosition(), NX_FORCE, true);
  t.step(1);
  EXPECT_NEAR(box->getLinearVelocity().z, 8 / 4.0f * 0.01f, 1e-4f);
}

TEST(NxScene, FrozenRotationKeepsTheOrientation)
{
  TestScene t;
  NxActor *box = t.box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1);
  box->raiseBodyFlag(NX_BF_FROZEN_ROT_X);
  box->raiseBodyFlag(NX_BF_FROZEN_ROT_Y);
  box->raiseBodyFlag(NX_BF_FROZEN_ROT_Z);
  box->addTorque({0, 50, 0}, NX_IMPULSE, true);
  t.step(10);
  // This element is the cosine of the turn about y and is 1 only while the x axis has not moved.
  EXPECT_NEAR(box->getGlobalPose().M.col[0].x, 1.0f, 1e-5f);
}

// Each run builds its own scene, so nothing carries over, and the poses are compared without a
// tolerance.
TEST(NxScene, TheSameStepsGiveTheSamePoses)
{
  auto run = [] {
    TestScene t;
    t.ground();
    std::vector<NxActor *> boxes;
    for (int i = 0; i < 20; i++)
      boxes.push_back(t.box({0.3f * (i % 4), 1 + 1.1f * i, 0.2f * (i % 3)}, {0.5f, 0.5f, 0.5f}, 1 + i % 3));
    t.step(150);
    std::vector<NxMat34> poses;
    for (NxActor *b : boxes)
      poses.push_back(b->getGlobalPose());
    return poses;
  };
  EXPECT_TRUE(run() == run());
}
