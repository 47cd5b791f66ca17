// The effect visuals without a device: the arc's band and caps, the lightning's timing and sector,
// the fire emitter's arc and the fire visual's list.
#include "effectVisuals.h"
#include <math/mvu_random.h>
#include <gtest/gtest.h>
#include <cmath>

namespace
{
void place(GuiVisual &v, float x, float y, float w, float h)
{
  v.rect.left = x, v.rect.top = y, v.rect.width = w, v.rect.height = h;
}

class EffectVisuals : public testing::Test
{
protected:
  void SetUp() override { StdGuiRender::set_device_size(800, 600); }
};
} // namespace

TEST_F(EffectVisuals, ArcBandEndsAStepShortOfItsMaximum)
{
  ArcVisual arc;
  place(arc, 100, 50, 200, 100);
  arc.buildBand();
  // Centre (200, 100), half sizes 100 and 50, thickness 10: angle 0 at the right edge.
  EXPECT_NEAR(arc.vertices[0].x, 290, 1e-3);
  EXPECT_NEAR(arc.vertices[0].y, 100, 1e-3);
  EXPECT_NEAR(arc.vertices[1].x, 300, 1e-3);
  EXPECT_NEAR(arc.vertices[1].y, 100, 1e-3);
  // Step 19 of 20 over 180 degrees: 171 degrees, below the centre on the screen.
  const double a = 171 * M_PI / 180;
  EXPECT_NEAR(arc.vertices[38].x, 200 + 90 * std::cos(a), 1e-3);
  EXPECT_NEAR(arc.vertices[38].y, 100 + 40 * std::sin(a), 1e-3);
  EXPECT_NEAR(arc.vertices[39].x, 200 + 100 * std::cos(a), 1e-3);
  EXPECT_NEAR(arc.vertices[39].y, 100 + 50 * std::sin(a), 1e-3);
  EXPECT_NEAR(arc.vertices[38].x, 111.108, 1e-3);
  EXPECT_NEAR(arc.vertices[39].y, 107.822, 1e-3);
  for (const GuiVertex &v : arc.vertices)
    EXPECT_EQ(v.color.u, 0xFFFFFFFFu);
  // The caps' corners: s = 5 inside the outer edge at 0 and 180 degrees.
  EXPECT_NEAR(arc.capCorner(arc.minAngle).x, 295, 1e-3);
  EXPECT_NEAR(arc.capCorner(arc.minAngle).y, 100, 1e-3);
  EXPECT_NEAR(arc.capCorner(arc.maxAngle).x, 105, 1e-3);
  EXPECT_NEAR(arc.capCorner(arc.maxAngle).y, 100, 1e-3);
}

TEST_F(EffectVisuals, ArcIndicesPairTrianglesAlongTheBand)
{
  ArcVisual arc;
  for (int k = 0; k <= 36; k += 2)
  {
    const int *t = arc.indices + k * 3;
    EXPECT_EQ(std::vector<int>(t, t + 6), (std::vector<int>{k, k + 1, k + 2, k + 1, k + 2, k + 3})) << k;
  }
  EXPECT_EQ(arc.indices[113], 39);
}

TEST_F(EffectVisuals, ArcColourAndThicknessSetters)
{
  struct Case
  {
    int r, g, b, a;
    uint32_t argb;
  } cases[] = {{255, 128, 0, 255, 0xFFFF8000u}, {256, 0, 0, 255, 0xFF000000u}, {511, 1, 2, 3, 0x03FF0102u}};
  ArcVisual arc;
  for (const Case &c : cases)
  {
    arc.setColor(c.r, c.g, c.b, c.a);
    EXPECT_EQ(arc.color.u, c.argb);
  }
  StdGuiRender::set_device_size(1280, 720);
  arc.setThickness(10);
  EXPECT_FLOAT_EQ(arc.thickness, 10);
  StdGuiRender::set_device_size(640, 480);
  arc.setThickness(10);
  EXPECT_FLOAT_EQ(arc.thickness, 5);
}

TEST_F(EffectVisuals, LightningSpawnsAtTheThirtyFirstStepAndEveryThirtyOneAfter)
{
  LightningVisual v;
  std::vector<int> spawnSteps;
  size_t count = 0;
  v.minLive = v.maxLive = 100; // none dies during the test
  for (int step = 1; step <= 93; step++)
  {
    v.act(0.01f);
    if (v.bolts.size() != count)
      spawnSteps.push_back(step), count = v.bolts.size();
  }
  EXPECT_EQ(spawnSteps, (std::vector<int>{31, 62, 93}));
}

TEST_F(EffectVisuals, ABoltOfHalfASecondGoesAtTheFiftyFirstStep)
{
  LightningVisual v;
  v.spawnPeriod = 1000; // no spawns of its own
  v.bolts.push_back(std::make_unique<LightningBolt>());
  v.bolts.back()->lifetime = 0.5f;
  int gone = 0;
  for (int step = 1; step <= 60 && !gone; step++)
  {
    v.act(0.01f);
    if (v.bolts.empty())
      gone = step;
  }
  EXPECT_EQ(gone, 51);
}

TEST_F(EffectVisuals, BoltsRunFromZeroAroundTheCircleWithinTheirRanges)
{
  LightningVisual v;
  v.minThickness = 2, v.maxThickness = 6;
  v.minLive = v.maxLive = 100;
  v.spawnPeriod = 0;
  for (int i = 0; i < 20; i++)
    v.act(0.01f);
  ASSERT_EQ(v.bolts.size(), 20u);
  for (const auto &b : v.bolts)
  {
    EXPECT_GE(b->thickness, 2.f);
    EXPECT_LE(b->thickness, 6.f);
    ASSERT_GE(b->points.size(), 2u);
    EXPECT_EQ(b->points[0].angle, 0.f);
    EXPECT_LT(b->points.back().angle, 6.2831855f);
    // Steps of 0.05 to 0.2 radians: the last point is within one step of the full turn.
    EXPECT_GE(b->points.back().angle + 0.2f, 6.2831855f);
    for (const LightningPoint &p : b->points)
      EXPECT_TRUE(p.radius >= 150 && p.radius <= 200);
  }
}

TEST_F(EffectVisuals, BoltSegmentsStayInTheUpperRightQuarter)
{
  LightningVisual v;
  LightningBolt b;
  b.points = {{0, 100}, {0.5f, 100}, {1.5f, 100}, {2.0f, 100}, {3.0f, 100}};
  const auto lines = v.segments(b, 400, 300);
  // Points up to the one past 90 degrees: (0 .. 0.5), (0.5 .. 1.5), (1.5 .. 2.0 pressed onto 90).
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0].first.x, 500, 1e-3);
  EXPECT_NEAR(lines[0].first.y, 300, 1e-3);
  for (const auto &[p, q] : lines)
    for (Point2 e : {p, q})
      EXPECT_TRUE(e.x >= 400 - 1e-3 && e.y <= 300 + 1e-3);
  EXPECT_NEAR(lines[2].second.x, 400, 1e-3);
  EXPECT_NEAR(lines[2].second.y, 200, 1e-3);
}

TEST_F(EffectVisuals, ZeroOrNegativeStepsStillEndABolt)
{
  for (float step : {0.f, -1.f, 1e-9f})
  {
    LightningVisual v;
    v.minSegment = v.maxSegment = step;
    v.spawnPeriod = 0;
    v.act(0.01f);
    ASSERT_EQ(v.bolts.size(), 1u);
    EXPECT_LE(v.bolts[0]->points.size(), 4096u);
  }
}

TEST_F(EffectVisuals, FireEmitterBirthsOnTheQuarterArcBelowTheCentre)
{
  FireArcEmitter e;
  e.halfWidth = 100, e.halfHeight = 50;
  EXPECT_TRUE(e.isSubOf(0x738B5475));
  EXPECT_FALSE(e.isSubOf(0x1867A06B));
  for (int i = 0; i < 50; i++)
  {
    Point3 pos, normal, velocity;
    e.getEmitData(pos, normal, velocity, 0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(pos.x * pos.x / 10000 + pos.y * pos.y / 2500, 1, 1e-4);
    EXPECT_GE(pos.x, -1e-3);
    EXPECT_LE(pos.y, 1e-3); // y up: the arc runs down to the bottom edge
    EXPECT_EQ(pos.z, 0);
    EXPECT_EQ(normal, Point3(0, 1, 0));
    EXPECT_EQ(velocity, Point3(0, 0, 0));
  }
}

TEST_F(EffectVisuals, FireVisualFollowsItsRectangleOnceListed)
{
  FireVisual v;
  place(v, 0, 0, 300, 120);
  FireVisual::actAll(0.1f);
  EXPECT_EQ(v.emitter->halfWidth, 1); // not listed before init
  v.init(nullptr);
  v.init(nullptr); // listed once
  FireVisual::actAll(0.1f);
  EXPECT_EQ(v.emitter->halfWidth, 150);
  EXPECT_EQ(v.emitter->halfHeight, 60);
  EXPECT_EQ(v.effect, nullptr);
  v.setCount(5); // nothing without an effect
  EXPECT_EQ(v.emitter->getRefCount(), 1);
}
