// What each action kind does to the points and nodes.
#include "fastPhys_local.h"
#include <math/mvu_noise.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <algorithm>
#include <cmath>

namespace
{
TMatrix rotation_of(const Point3 &v, float w)
{
  const float x = v.x, y = v.y, z = v.z;
  TMatrix m;
  m.col[0] = Point3(2 * (x * x + w * w) - 1, 2 * (x * y + z * w), 2 * (x * z - y * w));
  m.col[1] = Point3(2 * (x * y - z * w), 2 * (y * y + w * w) - 1, 2 * (y * z + x * w));
  m.col[2] = Point3(2 * (x * z + y * w), 2 * (y * z - x * w), 2 * (z * z + w * w) - 1);
  m.col[3] = Point3();
  return m;
}

TMatrix turned_by(const TMatrix &rot, const TMatrix &axes)
{
  TMatrix m = axes;
  for (int c = 0; c < 3; c++)
    m.col[c] = rot.transformDir(axes.col[c]);
  return m;
}
} // namespace

void FastPhysIntegrate::perform(FastPhysSystem &sys)
{
  const float dt = sys.dt;
  FastPhysPoint *p = sys.points.data();
  if (fast_phys_tiny(dt))
  {
    for (int i = first; i < end; i++)
      p[i].acc = Point3();
    return;
  }
  const bool windy = !fast_phys_tiny(sys.windStrength);
  for (int i = first; i < end; i++)
  {
    FastPhysPoint &q = p[i];
    Point3 a = q.acc - Point3(0, q.gravity, 0);
    if (windy)
    {
      const Point3 at = (sys.windOffset + q.pos) * sys.windFrequency;
      const Point3 noise(noise3(at), noise3(at + Point3(0, 1, 0)), noise3(at + Point3(0, 0, 1)));
      a = a + (noise * sys.windTurbulence + sys.wind) * sys.windStrength;
    }
    q.pos = q.pos + (a * (0.5f * dt) + q.vel) * dt;
    q.vel = q.vel * std::max(1 - q.damping * dt, 0.0f) + a * dt;
    q.acc = Point3();
  }
}

void FastPhysIntegrate::reset(FastPhysSystem &sys)
{
  for (int i = first; i < end; i++)
    sys.points[i].vel = sys.points[i].acc = Point3();
}

void FastPhysPinToNode::perform(FastPhysSystem &sys)
{
  sys.points[point].pos = node.place(local);
  sys.points[point].vel = Point3();
}

void FastPhysFollowNode::bind(FastPhysSystem &sys)
{
  node.bind(sys);
  prev = node.place(local);
}

void FastPhysFollowNode::perform(FastPhysSystem &sys)
{
  const Point3 p = node.place(local);
  sys.points[point].pos = p;
  if (fast_phys_tiny(sys.dt))
    return;
  sys.points[point].vel = (p - prev) * (1.0f / sys.dt);
  prev = p;
}

void FastPhysFollowNode::reset(FastPhysSystem &sys)
{
  sys.points[point].pos = prev = node.place(local);
  sys.points[point].vel = Point3();
}

void FastPhysStick::bind(FastPhysSystem &sys) { rest = fast_phys_length(sys.points[b].pos - sys.points[a].pos); }

void FastPhysStick::perform(FastPhysSystem &sys)
{
  FastPhysPoint &pa = sys.points[a], &pb = sys.points[b];
  const Point3 d = pb.pos - pa.pos;
  const float len = fast_phys_length(d);
  if (fast_phys_tiny(len))
    return;
  pb.pos = pa.pos + d * (rest / len);
  const Point3 dv = pb.vel - pa.vel;
  const float c = (d * dv) / (len * len);
  pb.vel = pb.vel - d * c;
  const float k = std::min(damping * sys.dt, 1.0f);
  pb.vel = pb.vel - (dv - d * c) * k;
}

void FastPhysElasticLink::bind(FastPhysSystem &sys)
{
  rest = fast_phys_length(sys.points[b].pos - sys.points[a].pos);
  minSq = (minFactor * rest) * (minFactor * rest);
  maxSq = (maxFactor * rest) * (maxFactor * rest);
}

void FastPhysElasticLink::perform(FastPhysSystem &sys)
{
  FastPhysPoint &pa = sys.points[a], &pb = sys.points[b];
  const Point3 d = pb.pos - pa.pos;
  const float sq = d * d;
  if (minSq <= sq && sq <= maxSq)
    return;
  const float len = fast_phys_length(d);
  if (fast_phys_tiny(len))
    return;
  const float f = ((pb.vel - pa.vel) * d) / len;
  const bool tooLong = sq > maxSq;
  const float target = (tooLong ? maxFactor : minFactor) * rest;
  const float g = (target - len) * 0.5f / len;
  pb.pos = pb.pos + d * g;
  pa.pos = pa.pos - d * g;
  if (tooLong ? f > 0 : f < 0)
  {
    const float h = f * 0.5f / len;
    pb.vel = pb.vel - d * h;
    pa.vel = pa.vel + d * h;
  }
}

void FastPhysAimNode::bind(FastPhysSystem &sys)
{
  node.bind(sys);
  if (node.node)
    restRot = {{node.node->local.col[0], node.node->local.col[1], node.node->local.col[2], Point3()}};
}

void FastPhysAimNode::perform(FastPhysSystem &sys)
{
  GeomNode *n = node.node;
  if (!n)
    return;
  const TMatrix axes = n->parent ? turned_by(n->parent->world, restRot) : restRot;
  const Point3 from = axes.transformDir(aim), to = sys.points[b].pos - sys.points[a].pos;
  const Point3 c = from % to;
  const float w = fast_phys_length(from) * fast_phys_length(to) + from * to;
  TMatrix turn = TMatrix::IDENT;
  if (const float q = c * c + w * w; q != 0)
  {
    const float k = 1.0f / std::sqrt(q);
    turn = rotation_of(c * k, w * k);
  }
  TMatrix world = turned_by(turn, axes);
  world.col[3] = sys.points[a].pos;
  n->world = world;
  n->local = n->parent ? inverse(n->parent->world) * world : world;
}

void FastPhysShape::setAngle(float half_angle)
{
  radiusSq = radius * radius;
  cosA = std::cos(half_angle);
  sinA = std::sin(half_angle);
  cosSq = cosA * cosA;
}

bool FastPhysConeCollision::contact(const Point3 &r, const Point3 &u, const Point3 &, Point3 &n, float &e) const
{
  const FastPhysShape &k = shape;
  const float s = u * r;
  if (s >= k.radius)
    return false;
  const float rr = r * r;
  if (s >= 0 && s * s >= k.cosSq * rr)
  {
    if (rr >= k.radiusSq)
      return false;
    const float len = fast_phys_length(r);
    n = fast_phys_tiny(len) ? u : r * (1.0f / len);
    e = len - k.radius;
    return true;
  }
  const Point3 t = r - u * s;
  const float tl = fast_phys_length(t);
  n = fast_phys_tiny(tl) ? u : t * (k.sinA / tl) + u * k.cosA;
  e = r * n - k.radius;
  return true;
}

Point3 FastPhysWedgeCollision::worldAxis2(const GeomNode &g) const { return fast_phys_normalize(g.world.transformDir(axis2)); }

bool FastPhysWedgeCollision::contact(const Point3 &r, const Point3 &u, const Point3 &v, Point3 &n, float &e) const
{
  const FastPhysShape &k = shape;
  const float s = u * r;
  if (s >= k.radius)
    return false;
  const float x = v * r, q = x * x + s * s;
  if (s >= 0 && s * s >= k.cosSq * q)
  {
    if (q >= k.radiusSq)
      return false;
    const float len = fast_phys_length(Point3(x, s, 0));
    n = fast_phys_tiny(len) ? u : (u * s + v * x) * (1.0f / len);
    e = len - k.radius;
    return true;
  }
  n = x > 0 ? u * k.cosA + v * k.sinA : x == 0 ? u : u * k.cosA - v * k.sinA;
  e = r * n - k.radius;
  return true;
}

void FastPhysCollision::perform(FastPhysSystem &sys)
{
  const GeomNode *g = node.node;
  if (!g)
    return;
  const Point3 c = g->world * centre;
  const Point3 u = fast_phys_normalize(g->world.transformDir(axis1));
  const Point3 v = worldAxis2(*g);
  Point3 n;
  float e;
  for (int i : shape.points)
  {
    FastPhysPoint &p = sys.points[i];
    if (!contact(p.pos - c, u, v, n, e) || e >= 0)
      continue;
    p.pos = p.pos - n * e;
    if (const float vn = p.vel * n; vn < 0)
      p.vel = p.vel - n * vn;
  }
  for (const FastPhysSegment &seg : shape.segments)
  {
    if (seg.steps < 0)
      continue;
    FastPhysPoint &pa = sys.points[seg.a], &pb = sys.points[seg.b];
    bool found = false;
    float bestE = 0, bestT = 0;
    Point3 bestN;
    for (int k = 0; k <= seg.steps; k++)
    {
      const float t = float(k) * seg.stepT;
      if (contact(pa.pos + (pb.pos - pa.pos) * t - c, u, v, n, e) && (!found || e < bestE))
      {
        found = true;
        bestE = e;
        bestT = t;
        bestN = n;
      }
    }
    if (!found || bestE >= 0)
      continue;
    pa.pos = pa.pos - bestN * (bestE * (1 - bestT));
    pb.pos = pb.pos - bestN * (bestE * bestT);
    const float g2 = (pa.vel * (1 - bestT) + pb.vel * bestT) * bestN;
    if (g2 < 0)
    {
      pa.vel = pa.vel - bestN * (g2 * (1 - bestT));
      pb.vel = pb.vel - bestN * (g2 * bestT);
    }
  }
}

void FastPhysAngularSpring::bind(FastPhysSystem &sys)
{
  node.bind(sys);
  boundAxis = node.node ? fast_phys_normalize(node.node->local.transformDir(axis)) : Point3();
}

void FastPhysAngularSpring::perform(FastPhysSystem &sys)
{
  const GeomNode *n = node.node;
  if (!n || fast_phys_tiny(sys.dt))
    return;
  FastPhysPoint &pa = sys.points[a], &pb = sys.points[b];
  const Point3 dir = fast_phys_normalize(pb.pos - pa.pos);
  const Point3 worldAxis = n->parent ? fast_phys_normalize(n->parent->world.transformDir(boundAxis)) : boundAxis;
  const Point3 w = (worldAxis % dir) * stiffness;
  const Point3 f = w % dir;
  pa.acc = pa.acc + f;
  pb.acc = pb.acc - f;
}
