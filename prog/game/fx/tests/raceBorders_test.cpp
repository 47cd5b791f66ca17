// Race borders without a device: the four corners of a segment, merged corners of connected
// segments with u carried back along the chain, a segment added twice, flat strips, the side vector
// in the vertex colour, and drawing nothing after clear.
#include "gameFxTest.h"

#include <gmock/gmock.h>
#include <math.h>

#include <raceBorders.h>

namespace
{
float u_at(const RaceBorders &b, const Point3 &p)
{
  for (const RaceBorderVertex &v : b.vertices)
    if ((v.pos - p) * (v.pos - p) < 1e-6f)
      return v.u;
  ADD_FAILURE() << "no vertex at " << p.x << " " << p.y << " " << p.z;
  return 0;
}
// A segment along +x; the reference point lies on the border's left.
void add_x(RaceBorders &b, float x0, float x1)
{
  b.addBorder(Point3(x0, 0, 0), Point3(x1, 0, 0), Point3(x0, 0, 0), Point3(x1, 0, 0), Point3((x0 + x1) / 2, 0, 5));
}
} // namespace

TEST(RaceBorders, ASegmentIsOneQuadOfFourCorners)
{
  RaceBorders b;
  b.initBorderSize(2, 1.5f); // u runs 1 per 2 units
  add_x(b, 0, 4);
  ASSERT_EQ(b.vertices.size(), 4u);
  ASSERT_EQ(b.indices.size(), 6u);
  EXPECT_FLOAT_EQ(u_at(b, Point3(4, 0, 0)), 1);
  EXPECT_FLOAT_EQ(u_at(b, Point3(4, 1.5f, 0)), 1);
  // The walk back sets both start corners from the diagonals: 1 - |(4,0,0)-(0,1.5,0)| / 2.
  const float diag = sqrtf(16 + 2.25f) / 2;
  EXPECT_NEAR(u_at(b, Point3(0, 1.5f, 0)), 1 - diag, 1e-5f);
  EXPECT_NEAR(u_at(b, Point3(0, 0, 0)), 1 - diag, 1e-5f);
  // Bottom row v 0, top row v 1; the side vector (0, 0, 1) as bytes (128, 128, 255) with alpha 0x80.
  for (const RaceBorderVertex &v : b.vertices)
  {
    EXPECT_FLOAT_EQ(v.v, v.pos.y > 0 ? 1.f : 0.f);
    EXPECT_EQ(v.normal, E3DCOLOR(128, 128, 255, 0x80));
  }
}

TEST(RaceBorders, ConnectedSegmentsShareCornersAndUContinuesAcrossThem)
{
  RaceBorders b;
  add_x(b, 0, 1);
  add_x(b, 1, 2);
  EXPECT_EQ(b.vertices.size(), 6u); // the shared point's two corners once
  EXPECT_EQ(b.indices.size(), 12u);
  add_x(b, 1, 2); // the same segment again: nothing new
  EXPECT_EQ(b.indices.size(), 12u);
  // The newest end is 1; each diagonal step back subtracts its length (sqrt 2 at height 1).
  const float d = sqrtf(2);
  EXPECT_FLOAT_EQ(u_at(b, Point3(2, 0, 0)), 1);
  EXPECT_FLOAT_EQ(u_at(b, Point3(2, 1, 0)), 1);
  EXPECT_NEAR(u_at(b, Point3(1, 0, 0)), 1 - d, 1e-5f);
  EXPECT_NEAR(u_at(b, Point3(1, 1, 0)), 1 - d, 1e-5f);
  EXPECT_NEAR(u_at(b, Point3(0, 0, 0)), 1 - 2 * d, 1e-5f);
  EXPECT_NEAR(u_at(b, Point3(0, 1, 0)), 1 - 2 * d, 1e-5f);
}

TEST(RaceBorders, AClosedLoopHoldsTwoVerticesPerCornerAndItsWalkEnds)
{
  RaceBorders b;
  const Point3 c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  for (int i = 0; i < 4; i++)
    b.addBorder(c[i], c[(i + 1) % 4], c[i], c[(i + 1) % 4], Point3(5, 0, 5));
  EXPECT_EQ(b.vertices.size(), 8u);
  EXPECT_EQ(b.indices.size(), 24u);
}

TEST(RaceBorders, AFlatStripMergesTopAndBottom)
{
  RaceBorders b;
  b.initBorderSize(1, 0.05f);
  add_x(b, 0, 3);
  EXPECT_EQ(b.vertices.size(), 2u);
  EXPECT_EQ(b.indices.size(), 6u);
}

TEST(RaceBorders, AfterClearNothingIsDrawnAndNoShaderIsNeeded)
{
  RaceBorders b;
  add_x(b, 0, 1);
  b.clear();
  EXPECT_TRUE(b.vertices.empty());
  EXPECT_TRUE(b.indices.empty());
  b.render();
}

TEST(RaceBorders, DrawingWithoutAShaderIsFatal)
{
  RaceBorders b;
  add_x(b, 0, 1);
  EXPECT_THAT(mvu::fatal_text_of([&] { b.render(); }), ::testing::HasSubstr("no element"));
}
