// The minimap's arithmetic: which way is up, where points land in the target, how the preview
// closes in on what it drew, and road meshes larger than one buffer batch.
#include "minimapView.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// The driver's perspective (row vectors): scales wk, hk, depth q (z - znear), w = z.
Matrix44 persp(float fovDegrees, float zn, float zf)
{
  const float k = 1.f / std::tan(fovDegrees * 3.1415927f / 360.f), q = zf / (zf - zn);
  Matrix44 m = Matrix44::ZERO;
  m.m[0][0] = k, m.m[1][1] = k, m.m[2][2] = q, m.m[2][3] = 1, m.m[3][2] = -q * zn;
  return m;
}

MinimapProjection projection(const MinimapCamera &c, float w = 200, float h = 100)
{
  MinimapProjection p;
  p.map = minimap_view_matrix(c) * persp(90, 0.1f, 20000);
  p.width = w, p.height = h;
  return p;
}
} // namespace

TEST(MinimapView, ThePointAheadProjectsStraightUp)
{
  struct Case
  {
    Point3 direction, ahead;
  } cases[] = {{{0, 0, 1}, {0, 0, 10}}, {{1, 0, 0}, {10, 0, 0}}, {{3, 5, -4}, {6, 0, -8}}};
  for (const Case &c : cases)
  {
    MinimapCamera cam;
    cam.lookAngle = 0;
    cam.at = Point3(5, 2, 7);
    cam.heading = minimap_heading(c.direction);
    MinimapProjection p = projection(cam);
    const Point3 centre = p.transform(cam.at);
    EXPECT_NEAR(centre.x, 0, 1e-4);
    EXPECT_NEAR(centre.y, 0, 1e-4);
    const Point3 r = p.transform(cam.at + c.ahead);
    EXPECT_NEAR(r.x, 0, 1e-3);
    // 10 units at depth 400 with a 90 degree view: a fortieth of the half height, upwards.
    EXPECT_NEAR(r.y, -100 * 10 / 400.f, 1e-3);
    EXPECT_GT(r.z, 0);
  }
}

TEST(MinimapView, AHeadingWithoutGroundShowsMinusZUp)
{
  EXPECT_EQ(minimap_heading(Point3(0, 1, 0)), Point2(0, -1));
  EXPECT_EQ(minimap_heading(Point3(0, 0, 0)), Point2(0, -1));
  MinimapCamera cam;
  cam.lookAngle = 0;
  cam.heading = minimap_heading(Point3(0, -3, 0));
  MinimapProjection p = projection(cam);
  EXPECT_LT(p.transform(Point3(0, 0, -10)).y, 0);
  EXPECT_NEAR(p.transform(Point3(0, 0, -10)).x, 0, 1e-4);
}

TEST(MinimapView, TiltedCameraKeepsTheCentreAndRecedesTheGroundAhead)
{
  MinimapCamera cam;
  cam.heading = Point2(0, 1);
  MinimapProjection p = projection(cam);
  const Point3 centre = p.transform(Point3(0, 0, 0));
  EXPECT_NEAR(centre.x, 0, 1e-4);
  EXPECT_NEAR(centre.y, 0, 1e-4);
  // Ahead and behind by the same distance: the point ahead is deeper, so nearer the centre.
  const Point3 ahead = p.transform(Point3(0, 0, 50)), behind = p.transform(Point3(0, 0, -50));
  EXPECT_GT(ahead.z, behind.z);
  EXPECT_LT(-ahead.y, behind.y);
}

TEST(MinimapView, TransformWidensTheBoundsAndSurvivesAZeroW)
{
  MinimapProjection p;
  p.width = 200, p.height = 100;
  p.map = Matrix44::IDENT; // clip = (x, y, z, 1)
  EXPECT_EQ(p.transform(Point3(0.5f, 0.5f, 1)), Point3(100, -50, 1));
  p.transform(Point3(-1, -0.25f, -2)); // negative depth: s = -1
  EXPECT_EQ(p.boundsMin, Point2(100, -50));
  EXPECT_EQ(p.boundsMax, Point2(200, -25));
  p.map.m[3][3] = 0; // w 0 at the origin
  const Point3 r = p.transform(Point3(0, 0, 0));
  EXPECT_EQ(r, Point3(0, 0, 0));
  EXPECT_EQ(p.boundsMin, Point2(100, -50));
  p.resetBounds();
  EXPECT_GT(p.boundsMin.x, p.boundsMax.x);
  EXPECT_EQ(p.width, 200);
}

TEST(MinimapView, PreviewFitShrinksOverflowAndLeavesNothingDrawnAlone)
{
  MinimapProjection p;
  p.width = 200, p.height = 100;
  MinimapFit fit;
  minimap_fit_preview(fit, p); // nothing projected
  EXPECT_EQ(fit.zoom, 1);
  EXPECT_EQ(fit.pan, Point2(0, 0));

  p.boundsMin = Point2(-300, -10), p.boundsMax = Point2(300, 10); // 600 x 20, centred
  minimap_fit_preview(fit, p);
  // dx = 380 - 600 = -220, dy = 190 - 20 = 170: the overflow decides.
  EXPECT_NEAR(fit.zoom, 1 + 0.1 * (-220.0 / 600), 1e-6);
  EXPECT_EQ(fit.pan, Point2(0, 0));

  MinimapFit small;
  p.boundsMin = Point2(10, 20), p.boundsMax = Point2(30, 40); // 20 x 20, off centre
  minimap_fit_preview(small, p);
  EXPECT_NEAR(small.pan.x, -20 * 0.05, 1e-6);
  EXPECT_NEAR(small.pan.y, 30 * 0.05, 1e-6);
  EXPECT_NEAR(small.zoom, 1 + 0.1 * std::max(360 / 400.0, 170 / 200.0), 1e-6);

  MinimapFit point;
  p.boundsMin = p.boundsMax = Point2(5, 5);
  minimap_fit_preview(point, p);
  EXPECT_EQ(point.zoom, 1);
  EXPECT_EQ(point.pan, Point2(0, 0));
}

TEST(MinimapView, LargeMeshesGoInBatchesWithRebasedIndices)
{
  // 5000 separate triangles and a strip of 6000 sharing vertices: both beyond 4096 faces.
  struct Case
  {
    int vertexCount;
    std::vector<int32_t> indices;
  } cases[2];
  for (int f = 0; f < 5000; f++)
    for (int k = 0; k < 3; k++)
      cases[0].indices.push_back(3 * f + k);
  cases[0].vertexCount = 15000;
  for (int f = 0; f < 6000; f++)
    for (int k = 0; k < 3; k++)
      cases[1].indices.push_back(f + k);
  cases[1].vertexCount = 6002;
  for (const Case &c : cases)
  {
    const int faces = int(c.indices.size() / 3);
    const auto batches = minimap_mesh_batches(c.vertexCount, c.indices.data(), faces, 8192, 4096);
    EXPECT_GE(batches.size(), 2u);
    size_t face = 0;
    for (const MinimapMeshBatch &b : batches)
    {
      EXPECT_LE(b.vertexOrigin.size(), 8192u);
      EXPECT_LE(b.indices.size(), 4096u * 3);
      for (size_t i = 0; i < b.indices.size(); i++)
      {
        ASSERT_LT(size_t(b.indices[i]), b.vertexOrigin.size());
        EXPECT_EQ(b.vertexOrigin[size_t(b.indices[i])], c.indices[face * 3 + i % 3]);
        if (i % 3 == 2)
          face++;
      }
    }
    EXPECT_EQ(face, size_t(faces));
  }
}

TEST(MinimapView, TrianglesWithIndicesOutsideTheVerticesAreLeftOut)
{
  const int32_t indices[] = {0, 1, 2, 0, 1, 9, -1, 0, 1, 2, 1, 0};
  const auto batches = minimap_mesh_batches(3, indices, 4, 8192, 4096);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].indices, (std::vector<int>{0, 1, 2, 2, 1, 0}));
}
