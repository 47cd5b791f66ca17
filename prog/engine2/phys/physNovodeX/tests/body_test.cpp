// Bodies, shape descriptions and joints.
#include "physTestWorld.h"
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <cmath>

// Checks how bodies, shape descriptions and joints carry their settings over to the SDK. The
// fixture tests start a world, place boxes by position and mass, step the scene if motion matters,
// and read the result from the wrapper or straight from its SDK actor. The shape description test
// needs no world. A step is 0.01 s, which the expected speeds and angles rely on.
TEST_F(PhysTest, ZeroMassMakesABodyKinematic)
{
  start();
  PhysBody *b = box({0, 5, 0}, 0);
  EXPECT_TRUE(b->isKinematic());
  float m, ix, iy, iz;
  b->getMassAndInertia(m, ix, iy, iz);
  EXPECT_EQ(m + ix + iy + iz, 0.0f);
  b->setLinearVelocity({5, 0, 0});
  EXPECT_EQ(b->getActor()->getLinearVelocity(), NxVec3());
  b->addForceAtPos({0, 5, 0}, {100, 0, 0}, true);
  b->setTm(at({1, 5, 0})); // moved by the next step, not teleported
  EXPECT_EQ(b->getTm().col[3].x, 0.0f);
  step(1);
  EXPECT_NEAR(b->getTm().col[3].x, 1.0f, 1e-5f);
  EXPECT_NEAR(b->getTm().col[3].y, 5.0f, 1e-5f);
  // A positive mass makes the same body dynamic again.
  b->setMassAndInertia(2, 1, 1, 1);
  EXPECT_FALSE(b->isKinematic());
}

// A missing inertia component freezes rotation about its axis, and the tensor gets 1 in its place:
// (2, 0, 3) becomes (2, 1, 3) with Y frozen.
TEST_F(PhysTest, MissingInertiaComponentsFreezeTheirAxes)
{
  start();
  PhysBody *b = box({0, 5, 0}, 1);
  NxActor *a = b->getActor();
  // Raised by hand to show that a call with a missing component leaves the flags of the other axes
  // alone.
  a->raiseBodyFlag(NX_BF_FROZEN_ROT_X);
  b->setMassAndInertia(10, 2, 0, 3);
  EXPECT_TRUE(a->readBodyFlag(NX_BF_FROZEN_ROT_Y));
  EXPECT_TRUE(a->readBodyFlag(NX_BF_FROZEN_ROT_X)); // left as it was
  EXPECT_FALSE(a->readBodyFlag(NX_BF_FROZEN_ROT_Z));
  EXPECT_EQ(a->getMassSpaceInertiaTensor(), NxVec3(2, 1, 3));
  EXPECT_EQ(a->getMass(), 10.0f);
  b->setMassAndInertia(10, 2, 1e-30f, 3); // below 2^-64 counts as missing too
  EXPECT_EQ(a->getMassSpaceInertiaTensor(), NxVec3(2, 1, 3));
  // With all three components present every rotation flag is cleared, even the one raised by hand.
  b->setMassAndInertia(10, 2, 2, 3);
  EXPECT_FALSE(a->readBodyFlag(NX_BF_FROZEN_ROT_X));
  EXPECT_FALSE(a->readBodyFlag(NX_BF_FROZEN_ROT_Y));
}

TEST(PhysShapes, DescriptionsOfBoxSphereAndCapsule)
{
  PhysBoxShape box(-2, 4, 6, TMatrix::IDENT);
  // The SDK wants half sizes, and the sign is dropped: -2 becomes 1.
  EXPECT_EQ(box.desc.dimensions, NxVec3(1, 2, 3));
  EXPECT_EQ(box.getShapeDesc().type, NX_SHAPE_BOX);
  EXPECT_EQ(box.desc.shapeFlags, 8u);
  // The length includes both caps, so the straight part is 1.0005 - 2 * 0.5 = 0.0005, short enough
  // to make it a sphere. The 0.002 left by 1.002 below still makes a capsule.
  PhysCapsuleShape nearlySphere(0.5f, 1.0005f, TMatrix::IDENT);
  EXPECT_EQ(nearlySphere.getShapeDesc().type, NX_SHAPE_SPHERE);
  EXPECT_EQ(static_cast<const NxSphereShapeDesc &>(nearlySphere.getShapeDesc()).radius, 0.5f);
  PhysCapsuleShape capsule(0.5f, 1.002f, at({1, 2, 3}));
  ASSERT_EQ(capsule.getShapeDesc().type, NX_SHAPE_CAPSULE);
  const auto &c = static_cast<const NxCapsuleShapeDesc &>(capsule.getShapeDesc());
  EXPECT_NEAR(c.height, 0.002f, 1e-6f);
  // The SDK capsule's y axis is the given x axis.
  EXPECT_EQ(c.localPose.M.col[1], NxVec3(1, 0, 0));
  // The minus sign keeps the swapped axes right-handed: (0, -1, 0) x (1, 0, 0) = (0, 0, 1).
  EXPECT_EQ(c.localPose.M.col[0], NxVec3(0, -1, 0));
  EXPECT_EQ(c.localPose.t, NxVec3(1, 2, 3));
}

TEST_F(PhysTest, ShapesTakeTheBodysMaterialGroupAndMask)
{
  start(R"(PhysMats{ __DefaultParams{} A{} B{ bf_class:t="Metal"; } } InteractPropsList{})");
  PhysBody *b = box({0, 5, 0}, 1);
  b->setMaterial(PhysMat::getPhysId(1));
  b->setGroupsMask(15);
  NxShape *s = b->getActor()->getShapes()[0];
  EXPECT_EQ(s->getMaterial(), PhysMat::getPhysId(1));
  EXPECT_EQ(s->getGroup(), PhysMat::getMaterial(1).bfClass);
  EXPECT_EQ(s->getGroupsMask().bits0, 15u);
  PhysSphereShape a(0.2f, TMatrix::IDENT), c(0.3f, at({0, 1, 0}));
  // The null entry is skipped, so three entries make two shapes. Both come after setGroupsMask and
  // must still take the body's mask.
  PhysShape *list[] = {&a, nullptr, &c};
  b->setShapes(list, 3);
  ASSERT_EQ(b->getActor()->getNbShapes(), 2u);
  EXPECT_EQ(b->getActor()->getShapes()[1]->getGroupsMask().bits0, 15u);
  EXPECT_EQ(b->getActor()->getShapes()[1]->userData, b);
  // No material has SDK index 77, so the lookup yields -1, which is fatal.
  EXPECT_THAT(mvu::fatal_text_of([&] { b->setMaterial(77); }), ::testing::HasSubstr("invalid phys-material: -1, count = 2"));
}

TEST_F(PhysTest, ForcesArePushedByOneHundred)
{
  start();
  PhysBody *b = box({0, 5, 0}, 2);
  b->getActor()->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  b->addForceAtPos(b->getTm().col[3], {1, 0, 0}, true);
  step(1);
  // 1 * 100 / 2 kg * 0.01 s = 0.5 m/s, and damping takes 0.2 * 0.01 of it, leaving 0.499.
  EXPECT_NEAR(b->getActor()->getLinearVelocity().x, 100 / 2.0f * 0.01f * 0.998f, 2e-3f); // less the 0.2 damping
}

TEST_F(PhysTest, EveryHingeTurnsFromMinusOneToTwentyDegrees)
{
  start();
  PhysBody *base = box({0, 5, 0}, 0);
  PhysBody *door = box({0.6f, 5, 0}, 1);
  // No limits are passed in, yet the hinge must stop at -1 and 20 degrees, -0.0174533 and 0.349066
  // rad.
  PhysHingeJoint hinge(base, door, {0, 5, 0}, {0, 0, 1}, {}, {}, 0, 0.1f, 0.1f);
  ASSERT_NE(hinge.getJoint(), nullptr);
  EXPECT_EQ(hinge.getJoint()->userData, &hinge);
  step(200);
  NxVec3 x = door->getActor()->getGlobalPose().M.col[0];
  EXPECT_NEAR(std::atan2(x.y, x.x), -0.0174533f, 0.02f); // gravity turns it to the lower limit
  // Thrown upwards fast enough to run into the upper limit.
  door->setAngularVelocity({0, 0, 20});
  step(100);
  x = door->getActor()->getGlobalPose().M.col[0];
  EXPECT_LT(std::atan2(x.y, x.x), 0.349066f + 0.03f);
}

TEST_F(PhysTest, BallJointHoldsTheAnchorWithinItsSwingLimit)
{
  start();
  PhysBody *base = box({0, 5, 0}, 0);
  PhysBody *bob = box({0, 3.5f, 0}, 1);
  TMatrix tm = TMatrix::IDENT;
  // The joint's x axis points down from the anchor to the bob, so swing is measured from hanging
  // straight down.
  tm.col[0] = {0, -1, 0}, tm.col[1] = {1, 0, 0}, tm.col[3] = {0, 5, 0};
  {
    PhysBallJoint ball(base, bob, tm, {-0.1f, 0, 0}, {0.1f, 0.3f, 0.2f}, 0.1f, 0.1f, 0.1f);
    bob->setLinearVelocity({4, 0, 0});
    float widest = 0;
    for (int i = 0; i < 200; i++)
    {
      step(1);
      Point3 r = bob->getTm().col[3] - Point3(0, 5, 0);
      // The bob starts at 3.5 under an anchor at 5, and that distance of 1.5 must hold while it
      // swings.
      EXPECT_NEAR(r.length(), 1.5f, 0.05f);
      widest = std::max(widest, std::atan2(std::fabs(r.x), -r.y));
    }
    EXPECT_LT(widest, 0.3f + 0.05f); // swing = max of the upper limits' y and z
    // Shows that the bob really swung, and further than the smaller limit of 0.2 would allow.
    EXPECT_GT(widest, 0.2f);
  }
  step(100); // the joint is gone with its wrapper
  // One second of free fall is nearly 4.9 m, enough to drop from about 3.5 to below zero.
  EXPECT_LT(bob->getTm().col[3].y, 0);
}
