// Worlds: the scene's settings, SDK materials from the physical materials, class switches and the
// contacts that reach body listeners.
#include "physTestWorld.h"
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>

namespace
{
// The last list switches off collisions between the two classes; a pair it does not name, such as
// Road with Road, still collides.
const char *const two_classes = R"(
PhysMats{
  __DefaultParams{}
  Asphalt{ bf_class:t="Road"; }
  Ghost{ bf_class:t="Ghosts"; }
}
BfClassDefaultList{ Road{ bk:r=0.5; fk:r=0.9; } Ghosts{ bk:r=0.2; fk:r=0.5; } }
InteractPropsList{ Ghosts{ Road{ en:b=no; } } }
)";

// Counts the calls and keeps the values of the latest one only, so after several steps a test sees
// the last contact reported.
struct Listener final : PhysContactListener
{
  void onContact(PhysBody *other, const Point3 &point, const Point3 &normal, int own, int otherMat, const Point3 &normalImpulse,
    const Point3 &, const Point3 &, const Point3 &) override
  {
    calls++;
    lastOther = other;
    lastPoint = point;
    lastNormal = normal;
    ownMaterial = own;
    otherMaterial = otherMat;
    impulse = normalImpulse;
  }
  int calls = 0, ownMaterial = -2, otherMaterial = -2;
  // Starts at a pointer that is neither null nor a body and is only compared, so a null passed by
  // a contact differs from no call at all.
  PhysBody *lastOther = reinterpret_cast<PhysBody *>(1);
  Point3 lastPoint, lastNormal, impulse;
};
} // namespace

TEST_F(PhysTest, WorldSceneHasTheEngineSettings)
{
  start();
  // The settings are read back from the live scene, so the test sees what the SDK took over; the
  // friction and restitution below are the numbers given in start().
  NxSceneDesc d;
  world->getScene()->saveToDesc(d);
  EXPECT_EQ(d.gravity, NxVec3(0, -9.8f, 0));
  EXPECT_EQ(d.maxTimestep, 0.01f);
  EXPECT_EQ(d.maxIter, 3u);
  EXPECT_EQ(d.timeStepMethod, NX_TIMESTEP_FIXED);
  EXPECT_EQ(physics_sdk()->getParameter(NX_SKIN_WIDTH), 0.002f);
  NxMaterial *m = world->getDefaultMaterial();
  EXPECT_EQ(m->getMaterialIndex(), 0);
  EXPECT_FLOAT_EQ(m->getStaticFriction(), 0.9f);
  EXPECT_FLOAT_EQ(m->getDynamicFriction(), 0.7f);
  EXPECT_FLOAT_EQ(m->getRestitution(), 0);
}

TEST_F(PhysTest, PhysicalMaterialsBecomeSdkMaterialsAndClassSwitches)
{
  start(two_classes);
  const int asphalt = PhysMat::getMaterialId("asphalt"), ghost = PhysMat::getMaterialId("ghost");
  NxMaterial *a = world->getScene()->getMaterialFromIndex(NxMaterialIndex(PhysMat::getPhysId(asphalt)));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(PhysMat::getPhysId(asphalt), 0);
  // The coefficients of both materials are multiplied: friction 0.9 * 0.9 = 0.81 and restitution
  // 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(a->getStaticFriction(), 0.9f * 0.9f); // record of asphalt with material 0 (asphalt)
  EXPECT_FLOAT_EQ(a->getRestitution(), 0.25f);
  const int road = PhysMat::getMaterial(asphalt).bfClass, ghosts = PhysMat::getMaterial(ghost).bfClass;
  EXPECT_FALSE(world->getScene()->getGroupCollisionFlag(NxCollisionGroup(road), NxCollisionGroup(ghosts)));
  EXPECT_TRUE(world->getScene()->getGroupCollisionFlag(NxCollisionGroup(road), NxCollisionGroup(road)));
  // A ghost body falls through the road; an asphalt one lands.
  ground(0, asphalt);
  PhysBody *g = box({0, 1, 0}, 1);
  // The class switch works between collision groups, so the fall depends on setMaterial moving the
  // shape into the group of the ghost class.
  g->setMaterial(PhysMat::getPhysId(ghost));
  PhysBody *r = box({3, 1, 0}, 1);
  r->setMaterial(PhysMat::getPhysId(asphalt));
  // In 1 s of free fall the ghost drops about 4.9, far below -1, while the other box lands after
  // 0.5 and rests at half its size.
  step(100);
  EXPECT_LT(g->getTm().col[3].y, -1);
  EXPECT_NEAR(r->getTm().col[3].y, 0.5f, 0.02f);
}

TEST_F(PhysTest, LevelContactsReachOnlyTheBodysListenerWithNoOtherBody)
{
  start(two_classes);
  const int asphalt = PhysMat::getMaterialId("asphalt");
  NxActor *level = ground(0, asphalt);
  PhysBody *car = box({0, 0.5f, 0}, 10);
  Listener listener;
  // Set after the ground exists, because a listener covers only the actors present at the time of
  // the call.
  car->setContactListener(&listener);
  EXPECT_EQ(world->getScene()->getActorPairFlags(*car->getActor(), *level), NxU32(138));
  step(5);
  ASSERT_GT(listener.calls, 0);
  EXPECT_EQ(listener.lastOther, nullptr);
  EXPECT_EQ(listener.otherMaterial, asphalt);
  EXPECT_EQ(listener.ownMaterial, 0);
  // The normal may point either way along y; multiplying by its sign also demands that the impulse
  // points the same way as the normal.
  const float sign = listener.lastNormal.y > 0 ? 1 : -1;
  EXPECT_NEAR(listener.lastNormal.y * sign, 1, 1e-3f);
  // The pair's normal force times the 0.01 s step, seen from the car: its weight.
  EXPECT_NEAR(listener.impulse.y * sign, 10 * 9.8f * 0.01f, 0.1f);
}

TEST_F(PhysTest, BothListenersHearAContactWithOppositeNormals)
{
  start();
  ground();
  PhysBody *lower = box({0, 0.5f, 0}, 5);
  // The lower box reaches up to y = 1 and this one begins there, so the two touch from the first
  // step.
  PhysBody *upper = box({0, 1.5f, 0}, 1);
  Listener a, b;
  lower->setContactListener(&a);
  upper->setContactListener(&b);
  step(5);
  ASSERT_GT(b.calls, 0);
  EXPECT_GT(a.calls, b.calls); // the lower box touches the ground too
  EXPECT_NEAR(b.lastNormal.y, 1, 1e-3f); // the upper box is pushed up
  EXPECT_GT(b.impulse.y, 0);
}

TEST_F(PhysTest, ListenersOnlyCoverBodiesThatExistedWhenSet)
{
  start();
  PhysBody *car = box({0, 5, 0}, 1);
  Listener listener;
  car->setContactListener(&listener);
  PhysBody *later = box({0, 3, 0}, 1);
  EXPECT_EQ(world->getScene()->getActorPairFlags(*car->getActor(), *later->getActor()), 0u);
  // Setting the same listener again is enough to cover the body that was added in between.
  car->setContactListener(&listener);
  EXPECT_EQ(world->getScene()->getActorPairFlags(*car->getActor(), *later->getActor()), 138u);
}

TEST_F(PhysTest, SdkErrorsEndTheProgramThroughTheFatalPath)
{
  start();
  PhysBody *b = box({0, 1, 0}, 1);
  // The fault comes from the pose in the first call and from the group in the second, where valid
  // groups run from 0 to 31 and 32 is the first one refused.
  const float nan = std::nanf("");
  EXPECT_THAT(mvu::fatal_text_of([&] { b->setTm(at({nan, 0, 0})); }), ::testing::HasSubstr("NovodeX: setGlobalPose: the pose is not finite ("));
  EXPECT_THAT(mvu::fatal_text_of([&] { b->getActor()->getShapes()[0]->setGroup(32); }), ::testing::HasSubstr("NovodeX: setGroup: group 32"));
}
