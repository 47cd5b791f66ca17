/*
 * Gives the test car its damage report and its capsule bounds, both worked out from the fields as
 * they stand at the call.
 */
#include "fakeCar.h"
#include <algorithm>

void FakeCar::addImpulse(const Point3 &, const Point3 &i, IPhysCar *other)
{
  if (other && player)
    player->onDamage(other, i.length());
}

CarBounds *FakeCar::updateBounds(CarBounds *out)
{
  *out = CarBounds{};
  out->worldStart = tm.col[3];
  out->worldDir = tm.col[2].normalized();
  out->radius = capsuleRadius;
  out->length = capsuleLength;
  out->worldEnd = out->worldStart + out->worldDir * capsuleLength;
  for (int i = 0; i < 3; i++)
  {
    // With start z 0, length 3 and radius 1 the box runs from -1 to 4 along z.
    out->worldBoxMin[i] = std::min(out->worldStart[i], out->worldEnd[i]) - capsuleRadius;
    out->worldBoxMax[i] = std::max(out->worldStart[i], out->worldEnd[i]) + capsuleRadius;
  }
  return out;
}

TMatrix at(const Point3 &p)
{
  TMatrix m = TMatrix::IDENT;
  m.col[3] = p;
  return m;
}
