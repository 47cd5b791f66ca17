// Bounding spheres: Welzl's move-to-front method in double precision with Ritter's sphere as the fallback.
#include <mathExt/mvu_bsphereFit.h>

#include <memory/mvu_mem.h>

#include <math.h>
#include <string.h>

namespace
{
// Added to each support sphere's radius so that the support points, and others on the same
// surface, pass the strict inside test in step despite rounding.
constexpr double MARGIN = 0.0001;
// An absolute limit, not scaled to the set: three support points forming a right angle with legs
// 0.01 give den = 2e-8 and count as degenerate.
constexpr double DEGENERATE = 1e-6;

struct DPoint
{
  double x, y, z;
  DPoint operator+(const DPoint &b) const { return {x + b.x, y + b.y, z + b.z}; }
  DPoint operator-(const DPoint &b) const { return {x - b.x, y - b.y, z - b.z}; }
  DPoint operator*(double k) const { return {x * k, y * k, z * k}; }
  double operator*(const DPoint &b) const { return x * b.x + y * b.y + z * b.z; }
  DPoint operator%(const DPoint &b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
};

DPoint to_double(const Point3 &p) { return {p.x, p.y, p.z}; }

struct Sphere
{
  DPoint c{0, 0, 0};
  double r = -1; // -1: empty
};

// One computation: the success flag clears on a degenerate support set.
class Welzl
{
public:
  Sphere step(const Point3 **list, int n, int b);
  bool ok = true;

private:
  Sphere support(const Point3 **list, int b);
};

// The support points are the b entries just before list, the newest directly before it.
Sphere Welzl::support(const Point3 **list, int b)
{
  Sphere s;
  if (b == 0)
    return s;
  DPoint a = to_double(*list[-1]);
  if (b == 1)
    return {a, MARGIN};
  if (b == 2)
  {
    DPoint d = to_double(*list[-2]) - a;
    return {a + d * 0.5, sqrt(d * d) * 0.5 + MARGIN};
  }
  // Working relative to a keeps the formulas short; the centre offset o is added back to a at the
  // end.
  DPoint p = to_double(*list[-2]) - a, q = to_double(*list[-3]) - a;
  if (b == 3)
  {
    DPoint m = p % q;
    double den = 2.0 * (m * m);
    if (fabs(den) <= DEGENERATE)
    {
      ok = false;
      return s;
    }
    // Circumcentre of a triangle. For p = (4,0,0), q = (0,4,0): m = (0,0,16), den = 512, and o =
    // (1024,1024,0) / 512 = (2,2,0).
    DPoint o = ((m % p) * (q * q) + (q % m) * (p * p)) * (1.0 / den);
    return {a + o, sqrt(o * o) + MARGIN};
  }
  DPoint t = to_double(*list[-4]) - a;
  double den = 2.0 * (p * (q % t));
  if (fabs(den) <= DEGENERATE)
  {
    ok = false;
    return {a, 0};
  }
  // Circumcentre of a tetrahedron. With p, q and t as the unit axes den is 2 and o is (0.5, 0.5,
  // 0.5).
  DPoint o = ((p % q) * (t * t) + (t % p) * (q * q) + (q % t) * (p * p)) * (1.0 / den);
  return {a + o, sqrt(o * o) + MARGIN};
}

// Returns the sphere round the first n entries with the b entries before list held on its surface.
// Recursion ends at four support points, which fix a sphere.
Sphere Welzl::step(const Point3 **list, int n, int b)
{
  if (!ok)
    return {};
  Sphere s = support(list, b);
  if (b == 4)
    return s;
  for (int i = 0; i < n; i++)
  {
    DPoint d = to_double(*list[i]) - s.c;
    if (s.r >= 0 && d * d < s.r * s.r)
      continue;
    // The outside point must lie on the surface of the new sphere. Moving it to the front puts it
    // directly before list + 1, where support looks for it, and shifts the i earlier points to
    // list[1..i] to be checked again. The list stays a permutation, so the loop can go on at i +
    // 1.
    const Point3 *moved = list[i];
    memmove(list + 1, list, size_t(i) * sizeof(*list));
    list[0] = moved;
    s = step(list + 1, i, b + 1);
  }
  return s;
}

BSphere3 &set_sphere(BSphere3 &result, const DPoint &c, double r)
{
  result.c = Point3(float(c.x), float(c.y), float(c.z));
  result.r = float(r);
  result.r2 = result.r * result.r;
  return result;
}

void grow(Sphere &s, const Point3 *points, int count)
{
  for (int k = 0; k < count; k++)
  {
    DPoint off = to_double(points[k]) - s.c;
    double d2 = off * off;
    if (d2 > s.r * s.r)
    {
      // The new sphere spans from the old far side to the point, so points already covered stay
      // covered. Radius 1 and a point at distance 3 give radius 2 and a shift of 1.
      double d = sqrt(d2), r = (s.r + d) * 0.5;
      s.c = s.c + off * ((d - r) / d);
      s.r = r;
    }
  }
}
} // namespace

BSphere3 &min_bsphere(BSphere3 &result, const Point3 *points, int count)
{
  if (!points || count <= 0)
    return result = BSphere3();
  // Only pointers are reordered; the caller's points stay in place.
  const Point3 **list = static_cast<const Point3 **>(default_allocator->alloc(size_t(count) * sizeof(Point3 *)));
  for (int k = 0; k < count; k++)
    list[k] = &points[k];
  Welzl welzl;
  Sphere s = welzl.step(list, count, 0);
  default_allocator->free(list);
  if (s.r < 0)
    welzl.ok = false;
  return welzl.ok ? set_sphere(result, s.c, s.r) : approx_bsphere(result, points, count);
}

BSphere3 &approx_bsphere(BSphere3 &result, const Point3 *points, int count)
{
  if (!points || count <= 0)
    return result = BSphere3();
  int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  BBox3 box;
  for (int k = 0; k < count; k++)
  {
    for (int axis = 0; axis < 3; axis++)
    {
      if (points[k][axis] < points[lo[axis]][axis])
        lo[axis] = k;
      if (points[k][axis] > points[hi[axis]][axis])
        hi[axis] = k;
    }
    box += points[k];
  }
  int pick = 0;
  for (int axis = 1; axis < 3; axis++)
    if (points[hi[axis]][axis] - points[lo[axis]][axis] > points[hi[pick]][pick] - points[lo[pick]][pick])
      pick = axis;
  DPoint a = to_double(points[lo[pick]]), b = to_double(points[hi[pick]]);
  Sphere first{(a + b) * 0.5, sqrt((b - a) * (b - a)) * 0.5};
  grow(first, points, count);
  Sphere second{to_double(box.center()), double(box.lim[1].x) - double(box.lim[0].x)};
  grow(second, points, count);
  // After grow both spheres cover the set, up to rounding, so the smaller one can be taken.
  const Sphere &best = first.r <= second.r ? first : second;
  return set_sphere(result, best.c, best.r);
}

BSphere3 &fit_bsphere(BSphere3 &result, const Point3 *points, int count)
{
  min_bsphere(result, points, count);
  // The negated test also catches NaN. r2 must be negative too, or a first point at the centre
  // would not replace the empty radius.
  if (!(result.r >= 0))
    result.r = result.r2 = -1;
  for (int k = 0; k < count; k++)
  {
    Point3 d = points[k] - result.c;
    float d2 = d * d;
    if (d2 > result.r2)
    {
      // Storing the same float d2 that was compared makes d * d <= r2 hold exactly for a caller
      // repeating this sum; r is its rounded root.
      result.r2 = d2;
      result.r = sqrtf(d2);
    }
  }
  return result;
}
