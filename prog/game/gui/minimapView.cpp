// The minimap's camera, projection, preview fit and mesh batches.
#include "minimapView.h"
#include <algorithm>
#include <cmath>
#include <limits>

// Turns a camera into a view matrix, world points into target pixels, and the road mesh into
// batches. The preview's feedback loop runs through here: transform widens the bounds as points
// are projected, and minimap_fit_preview uses them to correct the zoom and pan from which the next
// view matrix is built.
Point2 minimap_heading(const Point3 &d)
{
  const float len = std::sqrt(d.x * d.x + d.z * d.z);
  return len > 0 ? Point2(d.x / len, d.z / len) : Point2(0, -1);
}

Matrix44 minimap_view_matrix(const MinimapCamera &c)
{
  const float l = c.lookAngle * 3.1415927f / 180.f, cl = std::cos(l), sl = std::sin(l);
  const float hx = c.heading.x, hz = c.heading.y;
  // Rows: the view's (x, y, z) per unit of u = zoom (p - at).
  const float rows[3][3] = {{hz, hx * cl, hx * sl}, {0, sl, -cl}, {-hx, hz * cl, hz * sl}};
  // The followed point lands at (pan.x, pan.y, cameraDistance); zoom scales the world about it but
  // not that distance.
  const float at[3] = {c.at.x, c.at.y, c.at.z}, offset[3] = {c.pan.x, c.pan.y, c.cameraDistance};
  Matrix44 m = Matrix44::ZERO;
  for (int j = 0; j < 3; j++)
  {
    m.m[3][j] = offset[j];
    for (int i = 0; i < 3; i++)
    {
      m.m[i][j] = c.zoom * rows[i][j];
      m.m[3][j] -= c.zoom * at[i] * rows[i][j];
    }
  }
  m.m[3][3] = 1;
  return m;
}

Point3 MinimapProjection::transform(const Point3 &p)
{
  float clip[4];
  for (int j = 0; j < 4; j++)
    clip[j] = p.x * map.m[0][j] + p.y * map.m[1][j] + p.z * map.m[2][j] + map.m[3][j];
  if (clip[3] == 0)
    return {0, 0, clip[2]};
  // Behind the camera z and w are both negative and the signs cancel, so x keeps its side: z -3
  // and w -2 give s 0.5.
  const float s = (clip[2] < 0 ? -1.f : 1.f) / clip[3];
  const float x = clip[0] * s * width, y = -clip[1] * s * height;
  boundsMin = Point2(std::min(boundsMin.x, x), std::min(boundsMin.y, y));
  boundsMax = Point2(std::max(boundsMax.x, x), std::max(boundsMax.y, y));
  return {x, y, clip[2]};
}

void minimap_fit_preview(MinimapFit &fit, const MinimapProjection &proj, float centringRate, float zoomRate)
{
  const Point2 lo = proj.boundsMin, hi = proj.boundsMax;
  if (lo.x > hi.x || lo.y > hi.y)
    return;
  const float sx = hi.x - lo.x, sy = hi.y - lo.y;
  if (sx == 0 && sy == 0)
    return;
  fit.pan.x += -(lo.x + hi.x) / 2 * centringRate;
  fit.pan.y += (lo.y + hi.y) / 2 * centringRate;
  // The goal is 1.9 of the target's 2 widths. At width 100 a span of 380 gives dx -190, and if
  // that is the worse axis, zoom is multiplied by 0.95 at rate 0.1. Zoom shrinks when either axis
  // overflows but grows only when both have room.
  const float dx = proj.width * 1.9f - sx, dy = proj.height * 1.9f - sy;
  const float unbounded = std::numeric_limits<float>::infinity();
  if (dx < 0 || dy < 0)
    fit.zoom *= 1 + zoomRate * std::min(sx > 0 ? dx / sx : unbounded, sy > 0 ? dy / sy : unbounded);
  else if (dx > 0 && dy > 0)
    fit.zoom *= 1 + zoomRate * std::max(dx / (2 * proj.width), dy / (2 * proj.height));
}

std::vector<MinimapMeshBatch> minimap_mesh_batches(int vertexCount, const int32_t *indices, int faceCount,
  int maxVerts, int maxFaces)
{
  std::vector<MinimapMeshBatch> batches;
  std::vector<int> slot(size_t(std::max(vertexCount, 0)), -1); // mesh vertex -> batch vertex
  MinimapMeshBatch cur;
  auto close = [&] {
    // Only the slots this batch used are reset; a vertex shared with the next batch is then copied
    // again there.
    for (int v : cur.vertexOrigin)
      slot[size_t(v)] = -1;
    if (!cur.indices.empty())
      batches.push_back(std::move(cur));
    cur = {};
  };
  for (int f = 0; f < faceCount; f++)
  {
    const int32_t *t = indices + 3 * f;
    if (std::any_of(t, t + 3, [&](int32_t i) { return i < 0 || i >= vertexCount; }))
      continue;
    // Counted before anything is added, so a triangle is never split. A new vertex repeated within
    // it counts twice, which can only close a batch early.
    const int fresh = int(std::count_if(t, t + 3, [&](int32_t i) { return slot[size_t(i)] < 0; }));
    if (int(cur.vertexOrigin.size()) + fresh > maxVerts || int(cur.indices.size()) / 3 >= maxFaces)
      close();
    for (int k = 0; k < 3; k++)
    {
      int &s = slot[size_t(t[k])];
      if (s < 0)
      {
        s = int(cur.vertexOrigin.size());
        cur.vertexOrigin.push_back(t[k]);
      }
      cur.indices.push_back(s);
    }
  }
  close();
  return batches;
}
