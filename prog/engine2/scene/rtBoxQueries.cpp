// Queries over the cells of a box: the deepest contact of a swept sphere, and the faces near a box.
#include "rtGrid.h"

#include <cmath>

using namespace rtdump;

namespace
{
bool boxes_overlap(const BBox3 &a, const BBox3 &b)
{
  // Bounds are inclusive, so boxes that merely touch overlap; the negated test makes a NaN bound
  // count as no overlap.
  for (int i = 0; i < 3; i++)
    if (!(a.lim[0][i] <= b.lim[1][i] && b.lim[0][i] <= a.lim[1][i]))
      return false;
  return true;
}

Point3 unit_or_zero(const Point3 &v)
{
  const float len = v.length();
  return len > 0 ? v * (1 / len) : Point3();
}

struct Contact
{
  // Distance to the face minus the radius: negative while the sphere penetrates, and lower the
  // deeper it goes.
  float gap;
  Point3 spherePoint, facePoint;
};

// The sphere's nearest approach to the face's edges; false when no edge is inside the radius.
bool edge_contact(const CapsuleQuery &q, const Point3 corner[3], Contact &out)
{
  out.gap = 0;
  bool found = false;
  for (int i = 0; i < 3; i++)
  {
    const Point3 &a = corner[i];
    const Point3 edge = corner[(i + 1) % 3] - a;
    const float le = edge.length();
    const Point3 u = le > 0 ? edge * (1 / le) : Point3();
    const float c = u * q.dir, den = 1 - c * c;
    // Nearest point of the edge's line to the sweep's line. Parallel lines have no single answer
    // and would divide by zero, so a point on the edge is picked; the clamps below then settle
    // both points.
    float te = den == 0 ? std::min(0.5f, le) : std::clamp(((q.start - a) * (u - q.dir * c)) / den, 0.f, le);
    const float ts = std::clamp((a + u * te - q.start) * q.dir, 0.f, q.length);
    const Point3 ps = q.start + q.dir * ts;
    te = std::clamp((ps - a) * u, 0.f, le);
    const Point3 pe = a + u * te;
    const float dd = (ps - pe).length();
    if (dd - q.radius < 0 && dd - q.radius < out.gap)
    {
      out.gap = dd - q.radius;
      // With the sweep point exactly on the edge, the difference gives no direction, so the
      // perpendicular to edge and sweep stands in.
      const Point3 n = dd != 0 ? (ps - pe) * (1 / dd) : unit_or_zero(u % q.dir);
      out.spherePoint = ps - n * q.radius;
      out.facePoint = pe;
      found = true;
    }
  }
  return found;
}

// Contact of the swept sphere with one face; false when there is none.
bool face_contact(const CapsuleQuery &q, const RtFaceRecord &rec, const Point3 corner[3], Contact &out)
{
  const Point3 &n = rec.normal;
  const float r = q.radius;
  float ds, de;
  if (q.dir == Point3())
  {
    const Point3 v = q.start - rec.center;
    const float d = n * v;
    if (std::fabs(d) > r)
      return false;
    const float lateral = std::max(v * v - d * d, 0.f), reach = r + std::sqrt(rec.radius2);
    if (lateral > reach * reach)
      return false;
    ds = de = d;
  }
  else
  {
    ds = n * (q.start - corner[0]);
    de = n * (q.end - corner[0]);
    // Rejects a sweep that stays beyond the radius on one side of the plane. Distances -3 and 2
    // with radius 1 pass: far is negative, but near is not below -1.
    const bool startNearer = std::fabs(ds) <= std::fabs(de);
    const float nearD = startNearer ? ds : de, farD = startNearer ? de : ds;
    if ((farD < 0 && nearD < -r) || (farD >= 0 && nearD > r))
      return false;
  }

  // Fractions of the sweep that lie over the triangle, narrowed edge by edge. Side distances of -1
  // at the start and 3 at the end raise tmin to 1 / 4.
  float tmin = 0, tmax = 1;
  for (int i = 0; i < 3; i++)
  {
    const Point3 &a = corner[i];
    const Point3 m = unit_or_zero(n % (corner[(i + 1) % 3] - a));
    const float da = m * (q.start - a), db = m * (q.end - a);
    if (da < 0 && db >= 0)
      tmin = std::max(tmin, da / (da - db));
    else if (da >= 0 && db < 0)
      tmax = std::min(tmax, da / (da - db));
    else if (da < 0 && db < 0)
    {
      if (std::max(da, db) < -r)
        return false;
      return edge_contact(q, corner, out);
    }
  }
  if (tmax < tmin)
    return edge_contact(q, corner, out);
  const float p0 = ds + (de - ds) * tmin, p1 = ds + (de - ds) * tmax;
  if ((p0 >= r && p1 >= r) || (p0 <= -r && p1 <= -r))
    return false;
  // Plane distance changes linearly, so the deepest point is at an end of the clipped part.
  // Distances 0.3 and 0.6 with radius 0.5 pick tmin and a gap of -0.2.
  const float at = p1 <= p0 ? tmax : tmin;
  out.gap = std::min(p0, p1) - r;
  if (!(out.gap < 0))
    return false;
  out.spherePoint = q.start + q.delta * at - n * r;
  out.facePoint = out.spherePoint - n * out.gap;
  return true;
}
} // namespace

// The incoming separation is the threshold: only contacts with a smaller gap are taken, each
// lowering it further. Returns the face with the lowest gap, or -1 with all three outputs
// untouched.
int StaticSceneRayTracer::clipCapsule(const CapsuleQuery &q, Point3 &sphere_point, Point3 &face_point, float &separation, const Point3 &side)
{
  if (box.isEmpty() || box.lim[0].y > box.lim[1].y || box.lim[0].z > box.lim[1].z || !boxes_overlap(box, q.box))
    return -1;
  int result = -1;
  walkBoxCells(q.box, [&](uint32_t ref) {
    const int face = int(ref & REF_FACE_MASK);
    const int32_t g = int32_t(ref >> REF_FLAGS_SHIFT);
    if ((g & excludeMask) || !(g & includeMask))
      return;
    const RtFaceRecord &rec = faceRecords[face];
    const float facing = rec.normal * side;
    // Without back solidity, faces whose normal runs along side are dropped; without front
    // solidity, those whose normal runs against it. A zero side turns the filter off.
    if ((!(g & FACE_BACK_SOLID) && facing > 0.001f) || (!(g & FACE_FRONT_SOLID) && facing < -0.001f))
      return;
    const int32_t *fv = faceVerts + 3 * face;
    const Point3 corner[3] = {verts[fv[0]], verts[fv[1]], verts[fv[2]]};
    Contact c;
    if (!face_contact(q, rec, corner, c) || !(c.gap < separation))
      return;
    separation = c.gap;
    sphere_point = c.spherePoint;
    face_point = c.facePoint;
    result = face;
  });
  return result;
}

int StaticSceneRayTracer::getFacesInBox(DynArray &out, const BBox3 &query)
{
  // Results are appended after what out already holds, and only the number added is returned.
  const int before = out.count;
  for (int a = 0; a < 3; a++)
    if (query.lim[0][a] > query.lim[1][a])
      return 0;
  walkBoxCells(query, [&](uint32_t ref) {
    const int face = int(ref & REF_FACE_MASK);
    const int32_t g = int32_t(ref >> REF_FLAGS_SHIFT);
    if ((g & excludeMask) || !(g & includeMask) || !(g & 3))
      return;
    // The cube around the face's bounding sphere stands for the face, so a reported face may still
    // lie outside the query box.
    const RtFaceRecord &rec = faceRecords[face];
    const float r = std::sqrt(rec.radius2);
    BBox3 faceBox;
    faceBox.lim[0] = rec.center - Point3(r, r, r);
    faceBox.lim[1] = rec.center + Point3(r, r, r);
    if (boxes_overlap(faceBox, query))
      dyn_array_append(&out, &face, sizeof(int32_t), 512);
  });
  return out.count - before;
}
