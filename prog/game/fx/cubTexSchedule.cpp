// Cube-map face plan.
#include "cubTexSchedule.h"

#include <math.h>

namespace
{
struct FaceAxes
{
  Point3 forward, up;
};
constexpr FaceAxes face_axes[CUBE_FACES] = {
  {{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
  {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
};
constexpr int CYCLE = 5;
} // namespace

CubTexPriority cubtex_priority_faces(const Point3 &d)
{
  // A component of exactly zero counts as negative, so a heading straight up picks faces 5 and 1.
  const int xFace = d.x > 0 ? 0 : 1, zFace = d.z > 0 ? 4 : 5;
  if (fabsf(d.x) > fabsf(d.z))
    return {xFace, zFace};
  return {zFace, xFace};
}

CubTexRotation::Pick CubTexRotation::next(const Point3 &forward)
{
  const CubTexPriority pr = cubtex_priority_faces(forward);
  Pick pick;
  // In a cycle of five, count 0 draws one of the other faces, 1 and 3 the main face, 2 and 4 the
  // second. Under a steady heading each of the four others returns after 4 * 5 = 20 updates, which
  // is the length of its fade.
  if (updateCounter == 0)
  {
    do
      nextFace = (nextFace + 1) % CUBE_FACES;
    while (nextFace == pr.main || nextFace == pr.second);
    pick = {nextFace, 20.f};
  }
  else
    pick = {updateCounter % 2 ? pr.main : pr.second, 2.f};
  updateCounter = (updateCounter + 1) % CYCLE;
  return pick;
}

TMatrix cubtex_face_camera(int face, const Point3 &pos)
{
  const FaceAxes &a = face_axes[face];
  TMatrix tm;
  tm.col[0] = a.up % a.forward;
  tm.col[1] = a.up;
  tm.col[2] = a.forward;
  tm.col[3] = pos;
  return tm;
}
