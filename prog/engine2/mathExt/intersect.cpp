// Separating-axis tests of boxes against a frustum, and the sphere-triangle test.
#include <mathExt/mvu_intersect.h>

#include <math.h>

namespace
{
struct BoxAxes
{
  Point3 c; // centre relative to the frustum's apex
  Point3 axis[3];
  float e[3];
};

// Holds references only, so the box and the frustum must outlive it.
class FrustumSat
{
public:
  FrustumSat(const BoxAxes &box, const Frustum &f) : box(box), f(f), ratio(f.farDist / f.nearDist) {}

  // True when the box and the frustum are apart along m.
  bool separates(const Point3 &m) const
  {
    float cm = box.c * m;
    float r = box.e[0] * fabsf(box.axis[0] * m) + box.e[1] * fabsf(box.axis[1] * m) + box.e[2] * fabsf(box.axis[2] * m);
    // p is the half-width of the near face along m, q the position of its centre.
    float p = f.extent1 * fabsf(f.side1 * m) + f.extent2 * fabsf(f.side2 * m);
    float q = f.nearDist * (f.dir * m);
    float p0 = q - p, p1 = q + p;
    // Seen from the apex, the far corners are the near ones times ratio, so scaling can only push
    // a negative minimum lower and a positive maximum higher. For near 1, far 10, half-sizes 1 and
    // m = (1,0,-1) the range -2..0 becomes -20..0; a box of half-size 1 at (8,0,5) covers 1..5 and
    // is apart.
    if (p0 < 0)
      p0 *= ratio;
    if (p1 > 0)
      p1 *= ratio;
    // Strict comparisons let a touching box count as reaching. A zero m, from the cross product of
    // parallel edges, separates nothing.
    return cm + r < p0 || cm - r > p1;
  }
  bool separatesAlongDir() const
  {
    float cm = box.c * f.dir;
    float r = box.e[0] * fabsf(box.axis[0] * f.dir) + box.e[1] * fabsf(box.axis[1] * f.dir) +
              box.e[2] * fabsf(box.axis[2] * f.dir);
    return cm + r < f.nearDist || cm - r > f.farDist;
  }

private:
  const BoxAxes &box;
  const Frustum &f;
  float ratio;
};

bool centre_inside(const BoxAxes &box, const Frustum &f)
{
  // The frustum's half-sizes grow linearly with depth: extent 1 at near distance 1 allows 5 at
  // depth 5.
  float z = box.c * f.dir;
  return f.nearDist < z && z < f.farDist && fabsf(box.c * f.side1) < f.extent1 * z / f.nearDist &&
         fabsf(box.c * f.side2) < f.extent2 * z / f.nearDist;
}

bool box_reaches_frustum(const BoxAxes &box, const Frustum &f)
{
  if (centre_inside(box, f))
    return true;
  FrustumSat sat(box, f);
  if (sat.separatesAlongDir())
    return false;
  const Point3 &L = f.side1, &U = f.side2, &D = f.dir;
  float l = f.extent1, u = f.extent2, n = f.nearDist;
  // Normals of the four slanting planes. They need no unit length, since both projections scale
  // alike, nor a set sign, since separates checks both ends.
  const Point3 sides[4] = {L * n + D * l, L * n - D * l, U * n + D * u, U * n - D * u};
  for (const Point3 &m : sides)
    if (sat.separates(m))
      return false;
  for (const Point3 &a : box.axis)
    if (sat.separates(a))
      return false;
  // Face normals alone miss boxes that pass an edge diagonally. The cross products of each box
  // axis with the frustum's six edge directions, two here and four slanting below, complete the
  // test.
  for (const Point3 &a : box.axis)
    if (sat.separates(a % L) || sat.separates(a % U))
      return false;
  const Point3 edges[4] = {L * l + U * u + D * n, L * l - U * u + D * n, L * -l + U * u + D * n, L * -l - U * u + D * n};
  for (const Point3 &a : box.axis)
    for (const Point3 &edge : edges)
      if (sat.separates(a % edge))
        return false;
  return true;
}

BoxAxes box_axes(const BBox3 &box, const Point3 (&axes)[3], const Frustum &f)
{
  Point3 half = (box.lim[1] - box.lim[0]) * 0.5f;
  return {box.center() - f.origin, {axes[0], axes[1], axes[2]}, {half.x, half.y, half.z}};
}
} // namespace

// The corners of box give only its centre in world space and its half-sizes along axes; the box
// turns about its own centre.
bool test_box_frustum(const BBox3 &box, const Matrix3 &axes, const Frustum &frustum)
{
  return box_reaches_frustum(box_axes(box, axes.col, frustum), frustum);
}

bool test_bbox_frustum(const BBox3 &box, const Frustum &frustum)
{
  const Point3 world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  return box_reaches_frustum(box_axes(box, world, frustum), frustum);
}

// The closest point of the triangle by its region (corner, edge or face) of the barycentric parameters.
bool test_triangle_sphere(const Point3 &a, const Point3 &b, const Point3 &c, const BSphere3 &sphere)
{
  const Point3 &p = sphere.c;
  Point3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = ab * ap, d2 = ac * ap;
  Point3 closest;
  if (d1 <= 0 && d2 <= 0)
    closest = a;
  else
  {
    Point3 bp = p - b;
    float d3 = ab * bp, d4 = ac * bp;
    Point3 cp = p - c;
    float d5 = ab * cp, d6 = ac * cp;
    // The signs of vc, vb and va tell whether p projects beyond edge ab, ac or bc. For corners
    // (0,0,0), (4,0,0), (0,4,0) and p = (3,3,0), va = -128, and the edge bc branch gives (2,2,0).
    float vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
    if (d3 >= 0 && d4 <= d3)
      closest = b;
    else if (d6 >= 0 && d5 <= d6)
      closest = c;
    else if (vc <= 0 && d1 >= 0 && d3 <= 0)
      closest = a + ab * (d1 / (d1 - d3));
    else if (vb <= 0 && d2 >= 0 && d6 <= 0)
      closest = a + ac * (d2 / (d2 - d6));
    else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
      closest = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    else
    {
      // For the same triangle and p = (1,1,1), vb = vc = 64 and va = 128, so both edge weights are
      // 0.25 and closest is (1,1,0).
      float denom = 1.0f / (va + vb + vc);
      closest = a + ab * (vb * denom) + ac * (vc * denom);
    }
  }
  Point3 offset = p - closest;
  // Only r2 is read, and a sphere that just touches does not count.
  return sphere.r2 > fabsf(offset * offset);
}

// Planes are tested one at a time, so false does not prove that the sphere reaches the volume: it
// may still lie outside near a corner.
bool sphere_outside_clip(const Point3 &c, float radius, const Matrix44 &m, const Point4 &extent)
{
  float clip[4];
  for (int j = 0; j < 4; j++)
    clip[j] = c.x * m.m[0][j] + c.y * m.m[1][j] + c.z * m.m[2][j] + m.m[3][j];
  const float x = clip[0], y = clip[1], z = clip[2], w = clip[3];
  const float rx = radius * extent.x, ry = radius * extent.y, rz = radius * extent.z, rw = radius * extent.w;
  return z + rz <= 0 || z - rz > w - rw || x + rx <= -(w + rw) || x - rx > w + rw || y + ry <= -(w + rw) ||
         y - ry > w + rw;
}

bool box_outside_clip(const BBox3 &box, const Matrix44 &m)
{
  // One bit per plane a corner lies beyond: -x, +x, -y, +y, near, far.
  unsigned beyondAll = 0x3F;
  // A bit survives only if all eight corners lie beyond its plane, so the loop can stop once none
  // is left.
  for (int i = 0; i < 8 && beyondAll; i++)
  {
    const Point3 p = box.point(i);
    float clip[4];
    for (int j = 0; j < 4; j++)
      clip[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    const float x = clip[0], y = clip[1], z = clip[2], w = clip[3];
    // Comparing with w instead of dividing by it keeps the tests usable for corners where w is
    // zero or negative.
    beyondAll &= (x < -w ? 1u : 0u) | (x > w ? 2u : 0u) | (y < -w ? 4u : 0u) | (y > w ? 8u : 0u) | (z < 0 ? 16u : 0u) |
                 (z > w ? 32u : 0u);
  }
  return beyondAll != 0;
}
