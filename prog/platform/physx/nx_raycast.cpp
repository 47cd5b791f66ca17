// Ray casts: boxes, spheres and capsules answered exactly in the shape's frame (Bullet's convex cast
// loses the ground under large boxes), meshes and heightfields by Bullet's ray test.
#include "nx_local.h"

namespace nx
{
namespace
{
// In double: a hundred-metre tile's surface is then exact to well under a millimetre.
struct D3
{
  double v[3];
  double operator[](int i) const { return v[i]; }
  D3 operator+(const D3 &o) const { return {{v[0] + o[0], v[1] + o[1], v[2] + o[2]}}; }
  D3 operator-(const D3 &o) const { return {{v[0] - o[0], v[1] - o[1], v[2] - o[2]}}; }
  D3 operator*(double s) const { return {{v[0] * s, v[1] * s, v[2] * s}}; }
  double dot(const D3 &o) const { return v[0] * o[0] + v[1] * o[1] + v[2] * o[2]; }
};

D3 d3(const btVector3 &v) { return {{v.x(), v.y(), v.z()}}; }
btVector3 bt3(const D3 &v) { return btVector3(btScalar(v[0]), btScalar(v[1]), btScalar(v[2])); }

// Rotated into the frame of basis (whose columns are the frame's axes in the world).
D3 into(const btMatrix3x3 &basis, const D3 &v)
{
  D3 r;
  for (int i = 0; i < 3; i++)
    r.v[i] = basis[0][i] * v[0] + basis[1][i] * v[1] + basis[2][i] * v[2];
  return r;
}

// The first point of the segment o + t d (t in [0, 1]) on the surface, with the outward normal
// there; a start inside is a hit at t = 0 facing back along the ray.
struct Entry
{
  double t = 2;
  D3 normal{};
  bool inside = false;
  void offer(double at, const D3 &n)
  {
    if (at >= 0 && at <= 1 && at < t)
      t = at, normal = n;
  }
  void startInside() { t = 0, inside = true; }
};

void box_entry(const D3 &o, const D3 &d, const D3 &e, Entry &entry)
{
  double t0 = 0, t1 = 1;
  int axis = -1;
  for (int i = 0; i < 3; i++)
  {
    if (d[i] == 0)
    {
      if (std::fabs(o[i]) > e[i])
        return; // alongside, outside the slab: a ray lying in a face's plane touches it
      continue;
    }
    double a = (-e[i] - o[i]) / d[i], b = (e[i] - o[i]) / d[i];
    if (a > b)
      std::swap(a, b);
    if (a >= t0)
      t0 = a, axis = i;
    t1 = std::min(t1, b);
    if (t0 > t1)
      return;
  }
  if (axis < 0)
    return entry.startInside();
  D3 n{};
  n.v[axis] = d[axis] > 0 ? -1 : 1;
  entry.offer(t0, n);
}

// Stable roots: t = c / (-b + sqrt(b^2 - a c)) keeps its digits when the surface is near and the
// shape large.
void sphere_entry(const D3 &o, const D3 &d, const D3 &centre, double r, Entry &entry)
{
  const D3 oc = o - centre;
  const double a = d.dot(d), b = oc.dot(d), c = oc.dot(oc) - r * r;
  if (c < 0)
    return entry.startInside();
  const double disc = b * b - a * c;
  if (b >= 0 || disc < 0)
    return;
  const double t = c / (-b + std::sqrt(disc));
  entry.offer(t, (oc + d * t) * (1 / r));
}

// A capsule along y: the cylinder's side between the caps, and the two cap spheres.
void capsule_entry(const D3 &o, const D3 &d, double r, double halfHeight, Entry &entry)
{
  const double a = d[0] * d[0] + d[2] * d[2], b = o[0] * d[0] + o[2] * d[2], c = o[0] * o[0] + o[2] * o[2] - r * r;
  if (c < 0 && std::fabs(o[1]) <= halfHeight)
    return entry.startInside();
  if (a > 0 && c >= 0 && b < 0 && b * b - a * c >= 0)
  {
    const double t = c / (-b + std::sqrt(b * b - a * c));
    const D3 p = o + d * t;
    if (std::fabs(p[1]) <= halfHeight)
      entry.offer(t, D3{{p[0] / r, 0, p[2] / r}});
  }
  for (double y : {-halfHeight, halfHeight})
  {
    sphere_entry(o, d, D3{{0, y, 0}}, r, entry);
    if (entry.inside)
      return;
  }
}

// Bullet's ray test of one shape, for meshes and heightfields.
bool bullet_cast(const ShapeImpl &s, const btTransform &pose, const btVector3 &from, const btVector3 &to, RayHit &hit)
{
  struct Callback final : btCollisionWorld::RayResultCallback
  {
    const ShapeImpl &shape;
    RayHit &hit;
    Callback(const ShapeImpl &s, RayHit &h) : shape(s), hit(h) { m_closestHitFraction = h.fraction; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult &r, bool normalInWorldSpace) override
    {
      if (r.m_hitFraction >= m_closestHitFraction)
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hit.shape = const_cast<ShapeImpl *>(&shape);
      hit.fraction = r.m_hitFraction;
      hit.normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      hit.feature = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      return m_closestHitFraction;
    }
  } callback(s, hit);
  btCollisionObject probe;
  probe.setCollisionShape(s.shape);
  probe.setWorldTransform(pose);
  btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from), btTransform(btMatrix3x3::getIdentity(), to),
    &probe, s.shape, pose, callback);
  return callback.hasHit();
}
} // namespace

bool ShapeImpl::castRay(const btTransform &pose, const btVector3 &from, const btVector3 &to, RayHit &hit) const
{
  if (!shape || from == to)
    return false;
  if (type != NX_SHAPE_BOX && type != NX_SHAPE_SPHERE && type != NX_SHAPE_CAPSULE)
    return bullet_cast(*this, pose, from, to, hit);
  const btMatrix3x3 &basis = pose.getBasis();
  const D3 o = into(basis, d3(from) - d3(pose.getOrigin())), d = into(basis, d3(to) - d3(from));
  Entry entry;
  if (type == NX_SHAPE_BOX)
    box_entry(o, d, d3(bt(halfExtents)), entry);
  else if (type == NX_SHAPE_SPHERE)
    sphere_entry(o, d, D3{}, static_cast<const btSphereShape *>(shape)->getRadius(), entry);
  else
  {
    auto *c = static_cast<const btCapsuleShape *>(shape);
    capsule_entry(o, d, c->getRadius(), c->getHalfHeight(), entry);
  }
  if (!(entry.t < hit.fraction))
    return false;
  hit.shape = const_cast<ShapeImpl *>(this);
  hit.fraction = btScalar(entry.t);
  hit.normal = entry.inside ? (from - to).normalized() : (basis * bt3(entry.normal)).normalized();
  hit.feature = 0;
  return true;
}

bool SceneImpl::castRay(const btVector3 &from, const btVector3 &to, const std::function<bool(const ShapeImpl &)> &accept, RayHit &hit)
{
  hit = RayHit();
  if (from == to)
    return false;
  // The broadphase finds the objects whose boxes the segment crosses.
  struct Sweep final : btBroadphaseRayCallback
  {
    const btVector3 &from, &to;
    const std::function<bool(const ShapeImpl &)> &accept;
    RayHit &hit;
    Sweep(const btVector3 &f, const btVector3 &t, const std::function<bool(const ShapeImpl &)> &a, RayHit &h)
      : from(f), to(t), accept(a), hit(h)
    {
      const btVector3 dir = (to - from).normalized();
      for (int i = 0; i < 3; i++)
      {
        m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy *proxy) override
    {
      auto *o = static_cast<const btCollisionObject *>(proxy->m_clientObject);
      const btCollisionShape *s = o->getCollisionShape();
      const int n = s->isCompound() ? static_cast<const btCompoundShape *>(s)->getNumChildShapes() : 1;
      for (int i = 0; i < n; i++)
      {
        ShapeImpl *shape = shape_of(o, s->isCompound() ? i : -1);
        if (!shape || !accept(*shape))
          continue;
        btTransform pose = o->getWorldTransform();
        if (s->isCompound())
          pose = pose * static_cast<const btCompoundShape *>(s)->getChildTransform(i);
        shape->castRay(pose, from, to, hit);
      }
      return true;
    }
  } sweep(from, to, accept, hit);
  // Bullet's float boxes shut out a ray lying in one of their faces: a centimetre of slack lets the
  // exact tests decide.
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  world.getBroadphase()->rayTest(from, to, sweep, -slack, slack);
  return hit.shape != nullptr;
}

void fill_raycast_hit(const NxRay &ray, NxReal reach, const RayHit &h, NxRaycastHit &hit)
{
  hit.shape = h.shape;
  hit.distance = h.fraction * reach;
  hit.worldImpact = ray.orig + ray.dir * hit.distance;
  hit.worldNormal = nxv(h.normal.normalized());
  hit.faceID = hit.internalFaceID = NxU32(h.feature);
  hit.materialIndex = h.shape->featureMaterial(h.feature);
  hit.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_DISTANCE | NX_RAYCAST_MATERIAL;
}
} // namespace nx
