// Rigid-body mechanics checked against their closed forms: damping rates, sliding and static friction,
// bounces, resting and sliding contacts.
#include "nxTestWorld.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Same size as the gravity TestScene sets; the expected forces below depend on the two agreeing.
const float G = 9.8f;

NxMaterialIndex material(NxScene &scene, float staticFriction, float dynamicFriction, float restitution, NxCombineMode mode)
{
  NxMaterialDesc d;
  d.staticFriction = staticFriction, d.dynamicFriction = dynamicFriction;
  d.restitution = restitution;
  // One mode serves friction and restitution alike, so a test that needs them to differ can't use
  // this helper.
  d.frictionCombineMode = d.restitutionCombineMode = mode;
  return scene.createMaterial(d)->getMaterialIndex();
}

// Records the last report of each step.
struct LastReport final : NxUserContactReport
{
  void onContactNotify(NxContactPair &pair, NxU32) override
  {
    last = pair;
    // Emptied first, so points holds those of one report, gathered over its pairs and patches.
    // normal keeps the last patch's.
    points.clear();
    NxContactStreamIterator it(pair.stream);
    while (it.goNextPair())
      while (it.goNextPatch())
      {
        normal = it.getPatchNormal();
        while (it.goNextPoint())
          points.push_back(it.getPoint());
      }
    // Lets a test prove that a step brought a new report instead of reading an old one again.
    calls++;
  }
  // The force the given actor of the pair receives, and the normal pointing into it.
  NxVec3 forceOn(NxActor *a) const { return last.actors[0] == a ? last.sumNormalForce : -last.sumNormalForce; }
  // The sums are those on actor 0, so the other actor gets the negated value. An actor outside the
  // pair would be treated as actor 1, without a check.
  NxVec3 frictionOn(NxActor *a) const { return last.actors[0] == a ? last.sumFrictionForce : -last.sumFrictionForce; }
  NxVec3 normalInto(NxActor *a) const { return last.actors[0] == a ? normal : -normal; }

  NxContactPair last;
  NxVec3 normal;
  std::vector<NxVec3> points;
  int calls = 0;
};

NxActor *static_box(NxScene &scene, const NxVec3 &pos, const NxVec3 &half)
{
  NxBoxShapeDesc shape;
  shape.dimensions = half;
  shape.groupsMask.bits0 = 3;
  // Without a body the actor is static.
  NxActorDesc actor;
  actor.shapes.pushBack(&shape);
  actor.globalPose = at(pos);
  return scene.createActor(actor);
}
} // namespace

// Speed should decay as exp(-rate * t). After 100 steps, 1 s, a start of 5 at rate 0.2 leaves 5 *
// 0.819 = 4.09.
TEST(NxMechanics, DampingIsARate)
{
  struct Case
  {
    bool angular;
    float rate, start;
  } cases[] = {{false, 0.2f, 5}, {false, 1.5f, 3}, {true, 0.5f, 3}, {true, 0.05f, 2}};
  for (const Case &c : cases)
  {
    TestScene t;
    NxActor *a = t.sphere({0, 10, 0}, 0.5f, 1);
    // Without gravity, and with the other damping at 0, the tested damping alone changes the
    // speed.
    a->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    if (c.angular)
      a->setLinearDamping(0), a->setAngularDamping(c.rate), a->setAngularVelocity({0, c.start, 0});
    else
      a->setAngularDamping(0), a->setLinearDamping(c.rate), a->setLinearVelocity({c.start, 0, 0});
    t.step(100);
    const float speed = c.angular ? a->getAngularVelocity().magnitude() : a->getLinearVelocity().magnitude();
    // Tight enough to tell the exponential from a plain factor 1 - rate * dt per step: at rate 1.5
    // that gives 0.2206 instead of 0.2231, off by 0.0076 at start 3 where 0.006 is allowed.
    EXPECT_NEAR(speed, c.start * std::exp(-c.rate), c.start * 0.002f) << c.angular << " " << c.rate;
  }
}

// On a 30 degree slope a sliding box gains g * (sin - mu * cos), with mu the dynamic coefficient:
// 9.8 * (0.5 - 0.26) = 2.35. A box started at rest stays put, as 0.7 exceeds 0.577. In the mixed
// case MIN outranks AVERAGE and picks 0.3, where averaging would give 0.45.
TEST(NxMechanics, SlidingFeelsDynamicFrictionRestingStatic)
{
  const float angle = 0.5235988f; // 30 degrees: tan 0.577 lies between the two coefficients
  struct Case
  {
    float boxFriction[2], groundFriction[2];
    NxCombineMode boxMode, groundMode;
    float startSpeed; // down the slope
    float acceleration;
  } cases[] = {
    {{0.7f, 0.3f}, {0.7f, 0.3f}, NX_CM_MAX, NX_CM_MAX, 1, G * (0.5f - 0.3f * 0.8660254f)},
    // The stronger mode decides, for the static and the dynamic coefficient alike.
    {{0.7f, 0.3f}, {0.9f, 0.6f}, NX_CM_MIN, NX_CM_AVERAGE, 1, G * (0.5f - 0.3f * 0.8660254f)},
    {{0.7f, 0.3f}, {0.7f, 0.3f}, NX_CM_MAX, NX_CM_MAX, 0, 0},
  };
  for (const Case &c : cases)
  {
    TestScene t;
    NxMaterialIndex boxMaterial = material(*t.scene, c.boxFriction[0], c.boxFriction[1], 0, c.boxMode);
    NxMaterialIndex groundMaterial = material(*t.scene, c.groundFriction[0], c.groundFriction[1], 0, c.groundMode);
    t.ground(30, 0, angle, groundMaterial);
    NxMat34 pose;
    pose.M.col[0] = {std::cos(angle), std::sin(angle), 0};
    pose.M.col[1] = {-std::sin(angle), std::cos(angle), 0};
    // Half a box out along the slope's normal puts the lower face on the surface, 10 m uphill of
    // the origin.
    pose.t = pose.M.col[1] * 0.5f + pose.M.col[0] * 10;
    NxActor *box = t.box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 4, boxMaterial);
    // box() takes only a position, so the tilt is set afterwards, before the first step.
    box->setGlobalPose(pose);
    const NxVec3 down = -pose.M.col[0];
    box->setLinearVelocity(down * c.startSpeed);
    // Lets the contact settle before the first speed is taken.
    t.step(20);
    const float v0 = box->getLinearVelocity().dot(down);
    t.step(100);
    const float v1 = box->getLinearVelocity().dot(down);
    // The 100 steps between the readings last 1 s, so the gain in speed equals the acceleration.
    EXPECT_NEAR(v1 - v0, c.acceleration, 0.05f) << c.startSpeed;
  }
}

// A drop h lands at sqrt(2gh) and leaves at e times that speed, so it rises to e * e * h: 0.25 m
// for e = 0.5 and 0.64 m for 0.8.
TEST(NxMechanics, BouncesRiseToRestitutionSquaredTimesTheDrop)
{
  const float drop = 1, radius = 0.25f;
  for (float e : {0.0f, 0.5f, 0.8f})
  {
    TestScene t;
    NxMaterialIndex m = material(*t.scene, 0.5f, 0.5f, e, NX_CM_MAX);
    t.ground(20, 0, 0, m);
    NxActor *ball = t.sphere({0, drop + radius, 0}, radius, 1, m);
    float highest = 0;
    bool falling = true;
    // 1.5 s covers the fall of 0.45 s and the longest first rise, 0.36 s at e = 0.8. Later bounces
    // are lower and don't change the maximum.
    for (int i = 0; i < 150; i++)
    {
      t.step(1);
      // Heights count only after the ball turns upward; otherwise the 1 m drop itself would be the
      // maximum. With e = 0 it may not turn at all, and highest stays 0.
      if (falling && ball->getLinearVelocity().y > 0)
        falling = false;
      if (!falling)
        highest = std::max(highest, ball->getGlobalPosition().y - radius);
    }
    EXPECT_NEAR(highest, e * e * drop, 0.02f) << e;
  }
}

TEST(NxMechanics, SphereRestsOnABoxAtOnePointWithoutRolling)
{
  TestScene t;
  LastReport report;
  t.scene->setUserContactReport(&report);
  NxActor *table = static_box(*t.scene, {0, 0.5f, 0}, {2, 0.5f, 2});
  // The table's top is at y = 1, so the ball falls 0.1 m and rests with its centre at 1.3.
  NxActor *ball = t.sphere({0, 1.4f, 0}, 0.3f, 1);
  t.scene->setActorPairFlags(*ball, *table, NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
  t.step(200);
  // Two seconds at rest may put the ball to sleep; awake, it takes part in the step whose report
  // is checked.
  ball->wakeUp(0.4f);
  t.step(1);
  ASSERT_EQ(report.points.size(), 1u);
  EXPECT_NEAR(report.points[0].x, 0, 1e-3f);
  EXPECT_NEAR(report.points[0].y, 1, 3e-3f);
  EXPECT_NEAR(report.points[0].z, 0, 1e-3f);
  EXPECT_NEAR(report.forceOn(ball).y, G, G * 0.02f);
  const NxVec3 p = ball->getGlobalPosition();
  // Sideways drift or spin here would mean the single contact point sits off centre or pushes at a
  // slant.
  EXPECT_LT(std::hypot(p.x, p.z), 5e-4f);
  EXPECT_LT(ball->getAngularVelocity().magnitude(), 1e-3f);
}

TEST(NxMechanics, SlidingBoxKeepsFourPointsAndSteadyForces)
{
  TestScene t;
  LastReport report;
  t.scene->setUserContactReport(&report);
  const float mu = 0.5f, mass = 4;
  NxMaterialIndex m = material(*t.scene, mu, mu, 0, NX_CM_MAX);
  NxActor *ground = t.ground(30, 0, 0, m);
  // The slide covers at most 4 * 4 / (2 * 4.9) = 1.6 m from x = -10, so the box stays clear of the
  // mesh diagonal x = z.
  NxActor *box = t.box({-10, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, mass, m);
  t.scene->setActorPairFlags(*box, *ground, NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
  t.step(30); // settled
  box->setLinearVelocity({4, 0, 0});
  // 0.6 s in all, after which the box still moves at about 1 m/s: each checked step is a sliding
  // one, with full friction of 0.5 * 39.2 = 19.6 N.
  for (int i = 0; i < 60; i++) // stops after 4 / (mu g) = 0.82 s
  {
    const int calls = report.calls;
    t.step(1);
    // Stops the test if a step brings no report, as the checks below would then read old values.
    ASSERT_EQ(report.calls, calls + 1) << i;
    EXPECT_EQ(report.points.size(), 4u) << i;
    EXPECT_NEAR(report.forceOn(box).y, mass * G, mass * G * 0.03f) << i;
    EXPECT_NEAR(report.frictionOn(box).x, -mu * mass * G, mu * mass * G * 0.03f) << i;
    // Allows a tilt of about a quarter of a degree.
    EXPECT_GT(box->getGlobalPose().M.col[1].y, 0.99999f) << i;
  }
}

// The ground's two triangles meet on the diagonal x = z: a box sliding over that edge is pushed by
// the plane alone, whatever its heading and turn.
TEST(NxMechanics, SlidingBoxCrossesTheMeshDiagonalWithSteadyForces)
{
  const float mu = 0.5f, mass = 4, speed = 3, weight = mass * G;
  // Unit vectors in the ground plane, square to the diagonal and along it. Heading 0 goes straight
  // across the edge.
  const NxVec3 across(0.70710678f, 0, -0.70710678f), along(0.70710678f, 0, 0.70710678f);
  int steps = 0, outside = 0;
  for (float heading : {-60.0f, -40.0f, -20.0f, 0.0f, 20.0f, 40.0f, 60.0f})
    for (float turn : {0.0f, 10.0f, 20.0f, 30.0f, 45.0f, 60.0f, 75.0f})
      for (float start : {-1.0f, -0.8f})
      {
        TestScene t;
        LastReport report;
        t.scene->setUserContactReport(&report);
        NxMaterialIndex m = material(*t.scene, mu, mu, 0, NX_CM_MAX);
        NxActor *ground = t.ground(30, 0, 0, m);
        NxMat34 pose;
        const float c = std::cos(turn * 0.017453293f), s = std::sin(turn * 0.017453293f);
        pose.M.col[0] = {c, 0, -s};
        pose.M.col[2] = {s, 0, c};
        // Half the box's diagonal is 0.71, so at -0.8 or -1 from the edge the box starts wholly on
        // one triangle at any turn. The shift along the edge varies where it crosses.
        pose.t = across * start + along * (turn * 0.01f) + NxVec3(0, 0.5f, 0);
        NxActor *box = t.box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, mass, m);
        box->setGlobalPose(pose);
        t.scene->setActorPairFlags(*box, *ground, NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
        t.step(30); // settled, clear of the edge
        const float a = heading * 0.017453293f;
        box->setLinearVelocity((across * std::cos(a) + along * std::sin(a)) * speed);
        // Friction stops the box after 3 / 4.9 = 0.61 s, about 61 steps, so 80 is just an upper
        // bound.
        for (int i = 0; i < 80 && box->getLinearVelocity().magnitude() > 0.05f; i++)
        {
          t.step(1);
          // The step that ends the slide is left out: there friction need only stop the box and
          // may be below mu times the weight.
          if (box->getLinearVelocity().magnitude() <= 0.05f)
            break;
          steps++;
          const float normal = report.forceOn(box).y;
          const NxVec3 f = report.frictionOn(box);
          const float friction = std::hypot(f.x, f.z);
          // Allows 39.2 N of normal force to vary by 1.96 N and 19.6 N of friction by 2.94 N.
          if (std::fabs(normal - weight) > weight * 0.05f || std::fabs(friction - mu * weight) > mu * weight * 0.15f)
          {
            // Each bad step is counted, but only the first ten are printed.
            if (outside++ < 10)
              ADD_FAILURE() << "heading " << heading << " turn " << turn << " start " << start << " step " << i
                            << ": normal " << normal << " friction " << friction;
          }
        }
      }
  // 98 runs of about 61 steps make nearly 6000; far fewer would mean that boxes stopped early and
  // the check proved little.
  EXPECT_GT(steps, 5000);
  EXPECT_EQ(outside, 0) << "of " << steps << " sliding steps";
}

TEST(NxMechanics, ContactReportsPointIntoActorZero)
{
  // Whichever actor comes first, the patch normal and both sums are those actor 0 receives.
  for (bool groundFirst : {true, false})
  {
    TestScene t;
    LastReport report;
    t.scene->setUserContactReport(&report);
    NxActor *ground = nullptr, *box = nullptr;
    if (groundFirst)
      ground = t.ground(), box = t.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 3);
    else
      box = t.box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 3), ground = t.ground();
    // The box is named first in both runs, so the order reported below can't come from this call.
    t.scene->setActorPairFlags(*box, *ground, NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
    t.step(30);
    ASSERT_GT(report.calls, 0);
    // The actor created first is expected as actor 0.
    EXPECT_EQ(report.last.actors[0], groundFirst ? ground : box);
    EXPECT_NEAR(report.normalInto(box).y, 1, 1e-3f);
    EXPECT_NEAR(report.forceOn(box).y, 3 * G, 3 * G * 0.02f);
    // The same report read for the other actor: equal size, opposite sign.
    EXPECT_NEAR(report.forceOn(ground).y, -3 * G, 3 * G * 0.02f);
  }
  // A box pressed against a wall on its +x side by 30 N is pushed back by 30 N.
  for (bool wallFirst : {true, false})
  {
    TestScene t;
    LastReport report;
    t.scene->setUserContactReport(&report);
    NxActor *wall = nullptr, *box = nullptr;
    // The wall's near face is at x = 1 - 0.5 = 0.5, just where the box's face is, so they touch
    // from the start.
    auto makeWall = [&] { wall = static_box(*t.scene, {1, 0, 0}, {0.5f, 2, 2}); };
    auto makeBox = [&] { box = t.box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 2); };
    if (wallFirst)
      makeWall(), makeBox();
    else
      makeBox(), makeWall();
    // With gravity off, the 30 N push is the only load on the contact.
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    t.scene->setActorPairFlags(*box, *wall, NX_NOTIFY_ON_TOUCH | NX_NOTIFY_FORCES);
    for (int i = 0; i < 60; i++)
    {
      // Applied anew before each step, since a force lasts for one step only.
      box->addForce({30, 0, 0}, NX_FORCE, true);
      t.step(1);
    }
    ASSERT_GT(report.calls, 0);
    EXPECT_NEAR(report.normalInto(box).x, -1, 1e-3f);
    EXPECT_NEAR(report.forceOn(box).x, -30, 1.5f);
    EXPECT_NEAR(report.forceOn(wall).x, 30, 1.5f);
  }
}
