// What the SDK refuses: each case reports an error below the information codes and has no effect.
#include "nxTestWorld.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

// Runs each bad call against one shared box and checks its state once at the end, so an effect
// left by any row that these checks cover shows up there.
TEST(NxErrors, BadCallsAreReportedAndChangeNothing)
{
  TestScene t;
  NxActor *box = t.box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1);
  NxShape *shape = box->getShapes()[0];
  const float nan = std::nanf("");
  struct Case
  {
    // Printed on failure to tell which row broke.
    const char *name;
    std::function<void()> call;
  } cases[] = {
    {"NaN pose", [&] { box->setGlobalPose(at({nan, 0, 0})); }},
    {"NaN velocity", [&] { box->setLinearVelocity({0, nan, 0}); }},
    {"group 32", [&] { shape->setGroup(32); }},
    {"scene group 40", [&] { t.scene->setGroupCollisionFlag(40, 1, false); }},
    {"bad material", [&] { shape->setMaterial(77); }},
    {"bad box", [&] {
       NxBoxShapeDesc d;
       d.dimensions = {-1, 1, 1};
       EXPECT_EQ(box->createShape(d), nullptr);
     }},
    {"bad actor", [&] {
       NxActorDesc d; // static without shapes
       EXPECT_EQ(t.scene->createActor(d), nullptr);
     }},
    {"bad material desc", [&] {
       NxMaterialDesc d;
       // Restitution must lie between 0 and 1.
       d.restitution = 2;
       EXPECT_EQ(t.scene->createMaterial(d), nullptr);
     }},
    {"bad joint", [&] {
       NxSphericalJointDesc d; // no dynamic actor
       EXPECT_EQ(t.scene->createJoint(d), nullptr);
     }},
    {"moving a dynamic body", [&] { box->moveGlobalPose(at({0, 0, 0})); }},
  };
  for (const Case &c : cases)
  {
    // Emptied before each row so that the size below counts this call's errors alone.
    test_output().errors.clear();
    c.call();
    // Exactly one: a silent refusal fails, and so does reporting the same mistake twice.
    EXPECT_EQ(test_output().errors.size(), 1u) << c.name;
  }
  // No step has run, so gravity has not moved the box and an exact comparison works. A NaN that
  // got through would compare unequal.
  EXPECT_EQ(box->getGlobalPosition(), NxVec3(0, 1, 0));
  EXPECT_EQ(shape->getGroup(), 0);
  EXPECT_EQ(shape->getMaterial(), 0);
  EXPECT_EQ(box->getNbShapes(), 1u);
}

TEST(NxErrors, WrongSdkVersionGivesNoObject)
{
  NxSDKCreateError error;
  // The reason comes back through the last argument, since there is no object or output stream to
  // ask.
  EXPECT_EQ(NxCreatePhysicsSDK(0x02050000, nullptr, nullptr, NxPhysicsSDKDesc(), &error), nullptr);
  EXPECT_EQ(error, NXCE_WRONG_VERSION);
  EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION), &test_sdk()); // one object per process
}
