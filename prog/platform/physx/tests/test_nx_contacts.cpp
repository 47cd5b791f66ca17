// Contact reports: only flagged pairs, both actors, summed forces, shape pairs, patches and points.
#include "nxTestWorld.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Walks the contact stream inside the callback, pair by pair, then patch, then point. Only the
// number of points adds up over a report; shapes, normal and point keep the last ones visited.
struct Report final : NxUserContactReport
{
  void onContactNotify(NxContactPair &pair, NxU32 events) override
  {
    calls++;
    last = pair;
    lastEvents = events;
    // Reset for each report, so the count belongs to the latest one alone.
    points = 0;
    NxContactStreamIterator it(pair.stream);
    while (it.goNextPair())
    {
      shapes[0] = it.getShape(0), shapes[1] = it.getShape(1);
      while (it.goNextPatch())
      {
        normal = it.getPatchNormal();
        while (it.goNextPoint())
        {
          point = it.getPoint();
          points++;
        }
      }
    }
  }
  int calls = 0, points = 0;
  NxContactPair last;
  NxU32 lastEvents = 0;
  NxShape *shapes[2] = {};
  NxVec3 normal, point;
};
} // namespace

TEST(NxContacts, FlaggedPairReportsTheWeightOfARestingBox)
{
  TestScene t;
  Report report;
  t.scene->setUserContactReport(&report);
  NxActor *ground = t.ground();
  const float mass = 8;
  NxActor *box = t.box({0, 0.51f, 0}, {0.5f, 0.5f, 0.5f}, mass);
  t.step(50);
  EXPECT_EQ(report.calls, 0); // no flags, no reports
  t.scene->setActorPairFlags(*box, *ground, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
  // 138 is the three flags above OR-ed together. Asking with the actors swapped shows that the
  // pair has no order.
  EXPECT_EQ(t.scene->getActorPairFlags(*ground, *box), NxU32(138));
  // After 50 steps at rest the box may be asleep; waking it makes the next step simulate the pair.
  box->wakeUp(0.4f);
  t.step(1);
  ASSERT_EQ(report.calls, 1);
  // Actor 0 is pushed along the patch normal; the force is the one on actor 0.
  const bool boxFirst = report.last.actors[0] == box;
  EXPECT_EQ(report.last.actors[boxFirst ? 1 : 0], ground);
  const float sign = boxFirst ? 1 : -1;
  // The weight is 8 * 9.8 = 78.4 N, allowed to be off by about 3.9 N.
  EXPECT_NEAR(report.last.sumNormalForce.y * sign, mass * 9.8f, mass * 9.8f * 0.05f);
  EXPECT_NEAR(report.normal.y * sign, 1, 1e-3f);
  EXPECT_LT(report.last.sumFrictionForce.magnitude(), 1.0f);
  EXPECT_EQ(report.shapes[boxFirst ? 0 : 1], box->getShapes()[0]);
  EXPECT_GE(report.points, 3);
  EXPECT_NEAR(report.point.y, 0, 0.01f);
  // The box had been resting before the flags were set, yet its first reported step counts as the
  // start of touch. The next step must not.
  EXPECT_TRUE(report.lastEvents & NX_NOTIFY_ON_START_TOUCH);
  t.step(1);
  EXPECT_FALSE(report.lastEvents & NX_NOTIFY_ON_START_TOUCH);
}

TEST(NxContacts, FrictionForceHoldsAPushedBox)
{
  TestScene t;
  Report report;
  t.scene->setUserContactReport(&report);
  NxMaterial *m0 = t.scene->getMaterialFromIndex(0);
  m0->setStaticFriction(1);
  // Both shapes use material 0, so the product is 1 * 1 and the limit is 10 * 9.8 = 98 N.
  m0->setFrictionCombineMode(NX_CM_MULTIPLY);
  NxActor *ground = t.ground();
  NxActor *box = t.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 10);
  t.scene->setActorPairFlags(*box, *ground, NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
  t.step(20);
  for (int i = 0; i < 10; i++)
  {
    // A force acts for one step, hence the repeat before each one.
    box->addForce({20, 0, 0}, NX_FORCE, true); // below the 98 N that friction can hold
    t.step(1);
  }
  EXPECT_LT(std::fabs(box->getLinearVelocity().x), 0.01f);
  const float sign = report.last.actors[0] == box ? 1 : -1;
  // Friction on the box must cancel the 20 N push, so it points to -x.
  EXPECT_NEAR(report.last.sumFrictionForce.x * sign, -20, 3);
}
