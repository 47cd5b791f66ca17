// Wheel shapes: the suspension at rest, the contact query, the contact callback and own tyre forces.
#include "nxTestWorld.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Records what the callbacks are given and lets a test change the outcome. With the initial values
// it changes nothing: the force is scaled by 1 and own tyre forces are off.
struct Modify final : NxUserWheelContactModify
{
  bool onWheelContact(NxWheelShape *, NxVec3 &point, NxVec3 &, NxReal &, NxReal &normalForce, NxShape *other,
    NxMaterialIndex &, NxU32) override
  {
    contacts++;
    // Taken before the scaling below, so lastForce is what the suspension gave and not what the
    // body receives.
    lastForce = normalForce;
    lastOther = other;
    lastPoint = point;
    normalForce *= scale;
    return true;
  }
  bool hasOwnTyreForces() override { return own; }
  void tyreForces(NxWheelShape *, NxU32, NxReal normalForce, const NxMat33 &, const NxVec3 &, const NxMat33 &, const NxVec3 &,
    NxReal &lateral, NxReal &longitudinal, NxReal &torque) override
  {
    // Counts the steps in which the tyre pushed; tests multiply it by 0.01 s to get the time the
    // force acted.
    tyreCalls++;
    tyreLoad = normalForce;
    lateral = 0;
    longitudinal = push;
    torque = 0;
  }
  int contacts = 0, tyreCalls = 0;
  float lastForce = 0, scale = 1, tyreLoad = 0, push = 0;
  bool own = false;
  NxShape *lastOther = nullptr;
  NxVec3 lastPoint;
};

// A 100 kg body with one wheel under its centre, no rotation, its x axis the axle.
struct WheelRig
{
  // The body starts at 0.65 m, within reach of radius + travel = 0.7, so the wheel touches from
  // the start with the spring compressed by 0.05 m.
  explicit WheelRig(TestScene &t, NxUserWheelContactModify *modify, float spring, float target = 0,
    NxU32 flags = NX_WF_UNSCALED_SPRING_BEHAVIOR, NxActor *onGround = nullptr)
  {
    ground = onGround ? onGround : t.ground();
    body = t.box({0, 0.65f, 0}, {0.2f, 0.05f, 0.2f}, mass);
    body->raiseBodyFlag(NX_BF_FROZEN_ROT_X);
    body->raiseBodyFlag(NX_BF_FROZEN_ROT_Y);
    body->raiseBodyFlag(NX_BF_FROZEN_ROT_Z);
    NxWheelShapeDesc d;
    d.radius = radius;
    d.suspensionTravel = travel;
    d.suspension.spring = spring;
    // Without the unscaled flag the spring acts as if k times stiffer, here 0.7 / 0.4 = 1.75. The
    // damper gets the same factor, so the critical value is divided by k again.
    const float k = flags & NX_WF_UNSCALED_SPRING_BEHAVIOR ? 1 : (radius + travel) / travel;
    d.suspension.damper = 2 * std::sqrt(spring * k * mass) / k; // critical
    d.suspension.targetValue = target;
    d.wheelFlags = flags;
    d.wheelContactModify = modify;
    // All bits set, so the wheel meets a ground of any non-zero mask.
    d.groupsMask.bits0 = 0xFFFFFFFF;
    d.localPose.t = {0, 0, 0};
    wheel = body->createShape(d)->isWheel();
  }
  // These have initialisers and come before the constructor's body, which already uses them.
  const float mass = 100, radius = 0.3f, travel = 0.4f;
  NxActor *ground, *body;
  NxWheelShape *wheel;
};

// A static cube with its top face at y = 0, its centre well away from the origin.
NxActor *box_ground(TestScene &t, float half)
{
  NxBoxShapeDesc shape;
  shape.dimensions = {half, half, half};
  shape.groupsMask.bits0 = 3;
  NxActorDesc actor;
  actor.shapes.pushBack(&shape);
  // The centre lies half below zero, which puts the top at y = 0. The sideways offset is smaller
  // than half on both axes, so the origin, where the wheel stands, is still over the face: x
  // reaches from -1.8 to 0.2 times half.
  actor.globalPose = at({-0.8f * half, -half, 0.6f * half});
  return t.scene->createActor(actor);
}
} // namespace

TEST(NxWheel, AtRestTheSpringCarriesTheWeight)
{
  struct Case
  {
    float spring, target;
    NxU32 flags;
  } cases[] = {{20000, 0, NX_WF_UNSCALED_SPRING_BEHAVIOR}, {10000, 0, NX_WF_UNSCALED_SPRING_BEHAVIOR},
    {20000, 0.25f, NX_WF_UNSCALED_SPRING_BEHAVIOR}, {20000 * 0.4f / 0.7f, 0, 0}};
  for (const Case &c : cases)
  {
    TestScene t;
    WheelRig rig(t, nullptr, c.spring, c.target, c.flags);
    // The brake keeps the wheel from rolling away while the spring settles.
    rig.wheel->setBrakeTorque(1000);
    t.step(400);
    NxWheelContactData contact;
    ASSERT_EQ(rig.wheel->getContact(contact), rig.ground->getShapes()[0]);
    // Compression c with k * spring * (c - target * travel) = m g; the scaled spring's k is
    // (radius + travel) / travel, so the last case is a 20000 N/m spring too.
    const float k = c.flags ? 1 : (rig.radius + rig.travel) / rig.travel;
    // The weight is 980 N, so 20000 N/m gives 0.049 m and 10000 gives 0.098. A target of 0.25
    // moves the spring's rest point by 0.25 * 0.4 = 0.1, which makes 0.149.
    float expected = rig.mass * 9.8f / (k * c.spring) + c.target * rig.travel;
    EXPECT_NEAR(rig.travel - contact.contactPosition, expected, 0.005f) << c.spring;
    EXPECT_NEAR(contact.contactForce, rig.mass * 9.8f, 5) << c.spring;
    // contactPosition is the suspension's length below the body, so adding the radius gives the
    // body's height over the ground.
    EXPECT_NEAR(rig.body->getGlobalPosition().y, rig.radius + contact.contactPosition, 1e-3f);
    EXPECT_NEAR(contact.contactNormal.y, 1, 1e-4f);
  }
}

TEST(NxWheel, NoGroundNoContact)
{
  TestScene t;
  WheelRig rig(t, nullptr, 20000);
  rig.body->setGlobalPosition({0, 50, 0});
  t.step(1);
  NxWheelContactData contact;
  EXPECT_EQ(rig.wheel->getContact(contact), nullptr);
  // Without a contact the position is set to the largest real, so it cannot be mistaken for a
  // length within the travel.
  EXPECT_EQ(contact.contactPosition, NX_MAX_REAL);
}

TEST(NxWheel, ContactCallbackSeesAndChangesTheNormalForce)
{
  TestScene t;
  Modify modify;
  WheelRig rig(t, &modify, 20000);
  t.step(300);
  EXPECT_GT(modify.contacts, 0);
  EXPECT_EQ(modify.lastOther, rig.ground->getShapes()[0]);
  EXPECT_NEAR(modify.lastForce, rig.mass * 9.8f, 10);
  // Half the spring force carried: the body sinks until the spring gives twice the weight.
  modify.scale = 0.5f;
  // The body has come to rest and may be asleep; awake, it responds to the new scale.
  rig.body->wakeUp(0.4f);
  t.step(300);
  // Half of F must balance 980 N, so the unscaled force the callback sees settles at 1960.
  EXPECT_NEAR(modify.lastForce, 2 * rig.mass * 9.8f, 20);
}

TEST(NxWheel, MotorAndBrakeTorquesSpinTheAxle)
{
  TestScene t;
  WheelRig rig(t, nullptr, 20000);
  rig.body->setGlobalPosition({0, 50, 0}); // in the air
  rig.body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  rig.body->setLinearDamping(0);
  rig.body->setLinearVelocity({0, 0, 1}); // keeps it awake
  rig.wheel->setInverseWheelMass(0.5f);
  rig.wheel->setMotorTorque(10);
  t.step(100);
  // Speed is torque * inverse mass * time: 10 * 0.5 over 100 steps of 0.01 s is 5.
  EXPECT_NEAR(rig.wheel->getAxleSpeed(), 10 * 0.5f * 1.0f, 1e-3f);
  rig.wheel->setMotorTorque(0);
  rig.wheel->setBrakeTorque(2000);
  // In one step this brake could take away 2000 * 0.5 * 0.01 = 10, twice the speed there is, so
  // the result must be held at zero.
  t.step(1);
  EXPECT_EQ(rig.wheel->getAxleSpeed(), 0.0f); // stops, never reverses
  // With the override the speed is what was set, though the brake torque of 2000 is still in
  // place.
  rig.wheel->setWheelFlags(NX_WF_AXLE_SPEED_OVERRIDE);
  rig.wheel->setAxleSpeed(7);
  t.step(10);
  EXPECT_EQ(rig.wheel->getAxleSpeed(), 7.0f);
}

TEST(NxWheel, OwnTyreForcesDriveTheBody)
{
  TestScene t;
  Modify modify;
  modify.own = true;
  modify.push = 200;
  WheelRig rig(t, &modify, 20000);
  t.step(100);
  EXPECT_GT(modify.tyreCalls, 0);
  EXPECT_NEAR(modify.tyreLoad, rig.mass * 9.8f, 10);
  // Longitudinal is along axle x normal: (1,0,0) x (0,1,0) = +z.
  EXPECT_NEAR(rig.body->getLinearVelocity().z, 200 / rig.mass * modify.tyreCalls * 0.01f, 0.05f);
}

// Same push as in the straight case, but the axle is turned by a quarter: (0, 0, -1) x (0, 1, 0) =
// +x, so all the speed must appear in x and none in z.
TEST(NxWheel, SteeringTurnsTheAxleAboutUp)
{
  TestScene t;
  Modify modify;
  modify.own = true;
  modify.push = 200;
  WheelRig rig(t, &modify, 20000);
  rig.wheel->setSteerAngle(3.14159265f / 2); // axle now along -z, rolling along +x... about +y
  t.step(100);
  NxVec3 v = rig.body->getLinearVelocity();
  EXPECT_NEAR(v.z, 0, 0.05f);
  EXPECT_NEAR(v.x, 200 / rig.mass * modify.tyreCalls * 0.01f, 0.05f);
}

TEST(NxWheel, BoxGroundsOfAnySizeCarryTheWheelAsAMeshDoes)
{
  float onMesh = 0;
  // The mesh has to come first, because its compression becomes the reference for the boxes after
  // it.
  for (float half : {0.0f, 0.5f, 100.0f, 2000.0f, 20000.0f}) // 0: the mesh
  {
    TestScene t;
    WheelRig rig(t, nullptr, 20000, 0, NX_WF_UNSCALED_SPRING_BEHAVIOR, half ? box_ground(t, half) : nullptr);
    rig.wheel->setBrakeTorque(1000);
    t.step(400);
    NxWheelContactData contact;
    ASSERT_EQ(rig.wheel->getContact(contact), rig.ground->getShapes()[0]) << half;
    const float compression = rig.travel - contact.contactPosition;
    // 980 N on 20000 N/m is 0.049 m, whatever the size of the ground.
    EXPECT_NEAR(compression, rig.mass * 9.8f / 20000, 0.005f) << half;
    EXPECT_NEAR(contact.contactForce, rig.mass * 9.8f, 5) << half;
    EXPECT_NEAR(contact.contactNormal.y, 1, 1e-4f) << half;
    EXPECT_NEAR(contact.contactPoint.y, 0, 1e-4f) << half;
    if (!half)
      onMesh = compression;
    EXPECT_NEAR(compression, onMesh, 1e-3f) << half;
  }
}
