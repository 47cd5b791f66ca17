// Building the spline's segments and sampling them by distance.
#include <bindSquirrel/mvu_bezierSpline.h>
#include <math.h>

namespace
{
// The squared speed is a quartic in t because P'(t) is quadratic. Keeping its five coefficients
// lets arc_length sample the speed without touching the vectors again.
struct SpeedPolynomial // |P'(t)|^2
{
  float a4, a3, a2, a1, a0;
  float at(float t) const { return (((a4 * t + a3) * t + a2) * t + a1) * t + a0; }
  float speed(float t) const
  {
    // Rounding can push the quartic slightly below zero where the curve nearly stops, so such
    // values count as zero speed.
    float s = at(t);
    return s > 0 ? fast_sqrt(s) : 0.f;
  }
};

// Three-point Gauss-Legendre quadrature of the speed over [0, u].
float arc_length(const SpeedPolynomial &p, float u)
{
  return u * (5 * p.speed(u * 0.11270166f) + 8 * p.speed(u * 0.5f) + 5 * p.speed(u * 0.88729835f)) * 0.055555556f;
}

// Builds a Catmull-Rom segment running from p1 (t = 0) to p2 (t = 1). p0 and p3 only shape the
// tangents, (p2 - p0) / 2 at the start and (p3 - p1) / 2 at the end, so neighbouring segments join
// smoothly.
void fit_segment(BezierSplineSegment &g, const Point3 &p0, const Point3 &p1, const Point3 &p2, const Point3 &p3)
{
  g.c0 = p1;
  g.c1 = (p2 - p0) * 0.5f;
  g.c2 = p0 - p1 * 2.5f + p2 * 2 - p3 * 0.5f;
  g.c3 = (p3 - p0) * 0.5f + (p1 - p2) * 1.5f;
  float A = g.c3 * g.c3, B = g.c3 * g.c2, C = g.c2 * g.c2, D = g.c3 * g.c1, E = g.c2 * g.c1, F = g.c1 * g.c1;
  SpeedPolynomial poly{9 * A, 12 * B, 4 * C + 6 * D, 4 * E, F};
  float J = arc_length(poly, 1), K = arc_length(poly, 2.f / 3), M = arc_length(poly, 1.f / 3);
  g.length = J;
  // the cubic through (0, 0), (M, 1/3), (K, 2/3) and (J, 1)
  float Q = J * J, N = K * K, O = J * J * J;
  // k1 to k3 turn distance into t. With J = 3, K = 2, M = 1 (constant speed), bc is -2, k3 and k2
  // come out 0 and k1 is 1/3, so distance 2 gives t = 2/3.
  float ba = (J * K - Q) * K, bb = 3 * K - 2 * J, bc = ((K - J) * M - N + Q) * M + ba;
  g.k3 = (ba + (M * bb - 3 * N + 2 * Q) * M) / (3 * J * K * bc * M);
  g.k2 = -((J * N - O) * K + (bb * M * M - 3 * N * K + 2 * O) * M) / (3 * J * M * K * bc);
  g.k1 = ((K * Q - O) * N + M * M * ((3 * N - 2 * Q) * M - 3 * N * K + 2 * O)) / (3 * J * M * K * bc);
}
} // namespace

bool BezierSpline::build(const Point3 *points, int count, bool is_closed)
{
  // Too few points leave the previous segments and len as they were.
  if (count < 2)
    return false;
  // Two points can't form a loop, so they make an open spline of one segment.
  closed = count > 2 && is_closed;
  int n = closed ? count : count - 1;
  dyn_array_free(&segments);
  BezierSplineSegment blank{};
  for (int i = 0; i < n; i++)
    segments.append(blank);
  for (int i = 0; i < n; i++)
  {
    // An open spline repeats its end points as the missing outer neighbours, while a closed one
    // wraps. With 4 points, segment 3 of a closed spline uses points 2, 3, 0 and 1.
    int i0 = i > 0 ? i - 1 : (closed ? count - 1 : 0);
    int i2 = (i + 1) % count;
    int i3 = closed ? (i + 2) % count : (i + 2 < count ? i + 2 : count - 1);
    fit_segment(segments[i], points[i0], points[i], points[i2], points[i3]);
  }
  float sum = 0;
  // endDist is the running total that locate searches: lengths 2, 3 and 5 give 2, 5 and 10.
  for (BezierSplineSegment &g : segments)
    g.endDist = sum += g.length;
  len = sum;
  return true;
}

const BezierSplineSegment *BezierSpline::locate(float s, float &t) const
{
  int n = segments.size();
  if (n == 0)
    return nullptr;
  const BezierSplineSegment *g;
  float d;
  if (n == 1 || s <= segments[0].endDist)
    g = &segments[0], d = s;
  else if (s >= segments[n - 2].endDist)
    g = &segments[n - 1], d = s - segments[n - 2].endDist;
  else
  {
    // The wanted segment lies strictly between lo and hi, since the two end segments were handled
    // above. With endDist 2, 5, 10 and s = 4, mid is 1 and is picked at once, as 2 <= 4 <= 5.
    int lo = 0, hi = n - 1, pick = -1;
    while (lo <= hi && pick < 0)
    {
      int mid = (lo + hi) / 2;
      if (mid == lo)
        pick = lo;
      else if (segments[mid].endDist < s)
        lo = mid;
      else if (segments[mid - 1].endDist <= s)
        pick = mid;
      else
        hi = mid;
    }
    g = &segments[pick < 0 ? hi : pick];
    // Distance from the segment's own start: 4 - 5 + 3 = 2 in that example.
    d = s - g->endDist + g->length;
  }
  t = ((g->k3 * d + g->k2) * d + g->k1) * d;
  // A segment of zero length has 0 / 0 in its coefficients. NaN passes both range comparisons, so
  // it needs its own test and becomes t = 0.
  t = isnan(t) ? 0 : t < 0 ? 0 : t > 1 ? 1 : t;
  return g;
}

Point3 BezierSpline::getPoint(float s) const
{
  float t;
  const BezierSplineSegment *g = locate(s, t);
  return g ? ((g->c3 * t + g->c2) * t + g->c1) * t + g->c0 : Point3();
}

// This is the derivative by t, not a unit vector: its length is the segment's speed at that point.
// Without segments it is Point3().
Point3 BezierSpline::getDir(float s) const
{
  float t;
  const BezierSplineSegment *g = locate(s, t);
  return g ? (g->c3 * (3 * t) + g->c2 * 2) * t + g->c1 : Point3();
}
