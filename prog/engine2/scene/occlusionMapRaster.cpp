// Filling the occlusion map: occluders into clip space, cut at the near plane, rasterised with exact cell
// coverage, merged per cell, and the min/max pyramid.
#include <scene/mvu_occlusionMap.h>

#include <3d/mvu_drv3d.h>

#include <math.h>
#include <utility>

namespace
{
// Coverage is a sum of float areas, so a cell counts as full within this range rather than at
// exactly 1. Shares of 0.45 and 0.54 complete a cell.
constexpr float COMPLETE_MIN = 0.9f, COMPLETE_MAX = 1.1f;

struct Clip
{
  float x, y, z, w;
};

// Shared by every map: one occluder's vertices in clip space.
Clip scratch[OcclusionMap::MAX_OCCLUDER_VERTICES];

Clip to_clip(const Matrix44 &m, const Point3 &p)
{
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
    p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

// A zero w gives a default point instead of a division by zero.
Point3 project(const Clip &c)
{
  if (c.w == 0)
    return Point3();
  return Point3(c.x / c.w, c.y / c.w, c.z / c.w);
}

bool all_of(const Clip *v[3], bool (*test)(const Clip &))
{
  return test(*v[0]) && test(*v[1]) && test(*v[2]);
}

// Area of the triangle's part inside the cell [cx, cx + 1] x [cy, cy + 1].
float cell_coverage(const Point2 tri[3], float cx, float cy)
{
  // Cuts the triangle against the four sides of the cell in turn, then takes the polygon's area.
  // Each cut of a convex polygon adds at most one corner, so 3 + 4 = 7 points fit the arrays.
  Point2 a[9], b[9];
  int n = 3;
  for (int i = 0; i < 3; i++)
    a[i] = tri[i];
  const float bounds[4] = {cx, cx + 1, cy, cy + 1};
  for (int side = 0; side < 4 && n; side++)
  {
    const bool isX = side < 2, keepAbove = side % 2 == 0;
    const float limit = bounds[side];
    auto inside = [&](const Point2 &p) { return keepAbove ? (isX ? p.x : p.y) >= limit : (isX ? p.x : p.y) <= limit; };
    int m = 0;
    for (int i = 0; i < n; i++)
    {
      const Point2 &p = a[i], &q = a[(i + 1) % n];
      const bool pin = inside(p), qin = inside(q);
      if (pin)
        b[m++] = p;
      if (pin != qin)
      {
        const float pv = isX ? p.x : p.y, qv = isX ? q.x : q.y;
        // The two ends lie on different sides of the limit, so qv - pv is not zero.
        const float t = (limit - pv) / (qv - pv);
        b[m++] = p + (q - p) * t;
      }
    }
    n = m;
    for (int i = 0; i < n; i++)
      a[i] = b[i];
  }
  float area = 0;
  // The cross products add up to twice the signed area; the sign depends on the winding and is
  // dropped. Corners (0,0), (1,0) and (0,1) sum to 1, an area of 0.5.
  for (int i = 0; i < n; i++)
    area += a[i].x * a[(i + 1) % n].y - a[(i + 1) % n].x * a[i].y;
  return fabsf(area) * 0.5f;
}

// X of the segment a -> b at height y (a.y != b.y).
float x_at(const Point2 &a, const Point2 &b, float y) { return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); }
} // namespace

// Leaves the driver's world matrix at identity, as occluder vertices are taken straight through
// view and projection.
void OcclusionMap::prepare()
{
  TMatrix view = TMatrix::IDENT;
  Matrix44 proj = Matrix44::IDENT;
  Driver3d::gettm43(Driver3d::TM_VIEW, view);
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
  Matrix44 v = Matrix44::IDENT;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 3; c++)
      v.m[r][c] = view.col[r][c];
  prepareFor(v * proj);
}

void OcclusionMap::prepareFor(const Matrix44 &vp)
{
  const int cells = width * height;
  // Every cell starts empty at the far depth. The saved depth starts there too, so a cell that is
  // never completed ends at 1 and hides nothing in front of the far plane.
  for (int i = 0; i < cells; i++)
  {
    depth[i] = savedDepth[i] = 1.f;
    coverage[i] = 0.f;
  }
  const Point4 extent = clip_extent_of(vp);
  for (const Occluder *o : occluders)
  {
    if (test_sphere_clip(o->bounds, vp, extent) & SPHERE_CLIP_OUTSIDE_BITS)
      continue;
    // The scratch array is refilled for each occluder, so all its triangles must be drawn before
    // the next one starts. As every map shares it, two maps must not be prepared at the same time.
    for (int i = 0; i < o->vertices.size(); i++)
      scratch[i] = to_clip(vp, o->vertices[i]);
    // One or two indices left over at the end form no triangle and are ignored.
    for (int t = 0; t + 2 < o->indices.size(); t += 3)
    {
      const Clip *v[3] = {&scratch[o->indices[t]], &scratch[o->indices[t + 1]], &scratch[o->indices[t + 2]]};
      // A triangle is dropped only when all three corners lie beyond the same plane; corners
      // beyond different planes may still span the screen.
      if (all_of(v, [](const Clip &c) { return c.z < 0; }) || all_of(v, [](const Clip &c) { return c.z > c.w; }) ||
          all_of(v, [](const Clip &c) { return c.x < -c.w; }) || all_of(v, [](const Clip &c) { return c.x > c.w; }) ||
          all_of(v, [](const Clip &c) { return c.y < -c.w; }) || all_of(v, [](const Clip &c) { return c.y > c.w; }))
        continue;
      // Cut at z = 0 in clip space: the polygon keeps the triangle's winding.
      Clip poly[4];
      // One cut leaves no polygon, a triangle or a quad, so four slots are enough. Cutting before
      // the division by w keeps points behind the near plane from being projected.
      int n = 0;
      for (int k = 0; k < 3; k++)
      {
        const Clip &a = *v[k], &b = *v[(k + 1) % 3];
        if (a.z >= 0)
          poly[n++] = a;
        if ((a.z < 0) != (b.z < 0))
        {
          // The share of the edge at which z reaches 0: z going from -1 to 3 gives -1 / -4 = 0.25.
          // The new point's z is set to exactly 0, free of rounding.
          const float s = a.z / (a.z - b.z);
          poly[n++] = {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, 0.f, a.w + (b.w - a.w) * s};
        }
      }
      Vertex p[4];
      for (int k = 0; k < n; k++)
      {
        const Point3 q = project(poly[k]);
        p[k] = {q.x, q.y, q.z};
      }
      // A fan around the first corner: a quad becomes 0-1-2 and 0-2-3, both keeping the winding
      // that rasterize checks.
      for (int k = 1; k + 1 < n; k++)
        rasterize(p[0], p[k], p[k + 1]);
    }
  }
  if (occluders.size())
    buildPyramid();
}

void OcclusionMap::rasterize(const Vertex &p0, const Vertex &p1, const Vertex &p2)
{
  // Only triangles that run clockwise with Y up are drawn; the opposite winding and zero area are
  // dropped.
  if ((p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x) >= 0)
    return;
  // The screen is 2 units wide, so the limit of 4 / width is two cells. At width 256 an edge
  // shorter than 0.015625 drops the whole triangle.
  const float minEdgeSq = 16.f / float(width * width);
  const Vertex *pts[3] = {&p0, &p1, &p2};
  for (int k = 0; k < 3; k++)
  {
    const Vertex &a = *pts[k], &b = *pts[(k + 1) % 3];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    if (dx * dx + dy * dy + dz * dz < minEdgeSq)
      return;
  }
  // Grid space: X right, Y down, z kept.
  double gx[3], gy[3], gz[3];
  Point2 g[3];
  for (int k = 0; k < 3; k++)
  {
    gx[k] = (double(pts[k]->x) + 1) * width / 2;
    gy[k] = (1 - double(pts[k]->y)) * height / 2;
    gz[k] = pts[k]->z;
    g[k] = Point2(float(gx[k]), float(gy[k]));
  }
  const double ux = gx[1] - gx[0], uy = gy[1] - gy[0], uz = gz[1] - gz[0];
  const double vx = gx[2] - gx[0], vy = gy[2] - gy[0], vz = gz[2] - gz[0];
  double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double len = sqrt(nx * nx + ny * ny + nz * nz);
  // An edge-on plane has no single depth per cell, and the divisions by nz below would fail.
  if (len == 0 || nz == 0)
    return;
  nx /= len;
  ny /= len;
  nz /= len;
  // The plane solved for z = a * x + b * y + c, in grid coordinates.
  const double a = -nx / nz, b = -ny / nz;
  // The winding test and the flipped Y make nz positive, so a negative nx means depth grows to the
  // right. Adding a then samples the cell's right edge, and b does the same for its lower edge.
  // Storing the farthest depth keeps a cell from hiding things that lie in front of part of the
  // surface.
  double c = (nx * gx[0] + ny * gy[0] + nz * gz[0]) / nz;
  // The plane at the cell corner of the larger depth.
  if (nx < 0)
    c += a;
  if (ny < 0)
    c += b;

  // Vertices by Y: top t, middle m, bottom u.
  int order[3] = {0, 1, 2};
  // Three compare-and-swap steps are enough to sort three corners.
  if (g[order[1]].y < g[order[0]].y)
    std::swap(order[0], order[1]);
  if (g[order[2]].y < g[order[1]].y)
    std::swap(order[1], order[2]);
  if (g[order[1]].y < g[order[0]].y)
    std::swap(order[0], order[1]);
  const Point2 top = g[order[0]], mid = g[order[1]], bot = g[order[2]];
  const int rowBegin = int(fmax(0.0, floor(double(top.y))));
  const int rowEnd = int(fmin(double(height), floor(double(bot.y)) + 1));
  // Equal top and bottom would make x_at divide by zero on the long edge.
  if (top.y >= float(height) || bot.y < 0 || rowBegin >= rowEnd || bot.y == top.y)
    return;

  for (int row = rowBegin; row < rowEnd; row++)
  {
    const float yt = fmaxf(float(row), top.y), yb = fminf(float(row + 1), bot.y);
    if (yt > yb)
      continue;
    // The cross-section's X range at yt, yb and at the middle vertex when it lies in the row.
    float outerL = 3.4028235e38f, outerR = -3.4028235e38f, innerL = -3.4028235e38f, innerR = 3.4028235e38f;
    // The outer range bounds the cells touched at all, and the inner one is inside the triangle at
    // every sampled height. Edges are straight between these heights, so their extremes occur at
    // the samples.
    auto add = [&](float y) {
      const float along = x_at(top, bot, y);
      // The last choice handles a flat bottom, where the middle and bottom corners share a height
      // and x_at would divide by zero.
      const float side = y < mid.y ? x_at(top, mid, y) : mid.y < bot.y ? x_at(mid, bot, y) : mid.x;
      const float l = fminf(along, side), r = fmaxf(along, side);
      outerL = fminf(outerL, l);
      outerR = fmaxf(outerR, r);
      innerL = fmaxf(innerL, l);
      innerR = fminf(innerR, r);
    };
    add(yt);
    add(yb);
    if (mid.y > yt && mid.y < yb)
      add(mid.y);
    const bool fullRow = yt == float(row) && yb == float(row + 1);
    const int c0 = int(fmaxf(0.f, floorf(outerL))), c1 = int(fminf(float(width), ceilf(outerR)));
    for (int col = c0; col < c1; col++)
    {
      const float z = float(a * col + b * row + c);
      // A cell within the inner range over the full row height is wholly covered, so the costly
      // area calculation is needed only along the edges.
      if (fullRow && float(col) >= innerL && float(col + 1) <= innerR)
        merge(row * width + col, z, 1.f);
      else
      {
        const float w = cell_coverage(g, float(col), float(row));
        if (w > 0)
          merge(row * width + col, z, w);
      }
    }
  }
}

void OcclusionMap::merge(int cell, float z, float w)
{
  float &D = depth[cell], &C = coverage[cell], &S = savedDepth[cell];
  if (D <= z)
  {
    if (C < COMPLETE_MIN)
    {
      C = w >= COMPLETE_MIN ? w : C + w;
      D = z;
    }
  }
  else if (w >= COMPLETE_MIN)
  {
    C = w;
    D = z;
  }
  else if (C >= COMPLETE_MIN && C <= COMPLETE_MAX)
  {
    // A nearer partial piece starts over in a full cell, so the full depth is set aside. With 0.6
    // saved and half a cell at 0.3, the cell returns to 0.6 unless more pieces complete it. The
    // minimum keeps the nearest such depth when this happens repeatedly.
    S = fminf(S, D);
    C = w;
    D = z;
  }
  else if (C != 0)
    C += w;
  else
  {
    C = w;
    D = z;
  }
}

void OcclusionMap::buildPyramid()
{
  // Cells whose coverage is not complete fall back to the saved depth. This must precede the
  // levels, which are built from the depth grid.
  for (int i = 0; i < width * height; i++)
    if (coverage[i] < COMPLETE_MIN || coverage[i] > COMPLETE_MAX)
      depth[i] = savedDepth[i];
  // Runs from fine to coarse, since each level reads the one before it. Only the first reads the
  // depth grid, where smallest and largest are the same value.
  for (int lv = 0; lv < levels; lv++)
  {
    const int side = width >> (lv + 1), below = side * 2;
    float *out = pyramid[lv];
    for (int r = 0; r < side; r++)
      for (int k = 0; k < side; k++)
      {
        float lo = 3.4028235e38f, hi = -3.4028235e38f;
        for (int q = 0; q < 4; q++)
        {
          // The bits of q pick one of four child cells: r = 1, k = 2, q = 3 reads row 3, column 5.
          const int rr = r * 2 + (q >> 1), kk = k * 2 + (q & 1);
          const float e0 = lv == 0 ? depth[rr * width + kk] : pyramid[lv - 1][(rr * below + kk) * 2];
          const float e1 = lv == 0 ? e0 : pyramid[lv - 1][(rr * below + kk) * 2 + 1];
          lo = fminf(lo, e0);
          hi = fmaxf(hi, e1);
        }
        out[(r * side + k) * 2] = lo;
        out[(r * side + k) * 2 + 1] = hi;
      }
  }
}
