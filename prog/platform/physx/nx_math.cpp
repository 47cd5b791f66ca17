/*
 * Implements matrix and vector arithmetic, the tyre force curve, and the conversions between the
 * interface's column-stored poses and Bullet's matrices.
 */
#include "nx_local.h"

// Returns the length from before the scaling; a zero vector stays as it is and gives 0.
NxReal NxVec3::normalize()
{
  NxReal m = magnitude();
  if (m > 0)
    *this = *this * (1.0f / m);
  return m;
}

NxMat33 NxMat33::operator*(const NxMat33 &b) const
{
  NxMat33 r;
  for (int i = 0; i < 3; i++)
    r.col[i] = *this * b.col[i];
  return r;
}

NxMat33 NxMat33::transposed() const
{
  NxMat33 r;
  for (int i = 0; i < 3; i++)
    r.col[i] = getRow(i);
  return r;
}

// Undoes p' = M p + t as p = M^T p' - M^T t. The transpose is the inverse only while M is a pure
// rotation.
NxMat34 NxMat34::rigidInverse() const
{
  NxMat33 r = M.transposed();
  return {r, -(r * t)};
}

NxReal NxTireFunctionDesc::hermiteEval(NxReal slip) const
{
  NxReal x = std::fabs(slip);
  NxReal value;
  auto hermite = [](NxReal t, NxReal p0, NxReal p1, NxReal m0, NxReal m1) {
    NxReal t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
  };
  if (x < extremumSlip && extremumSlip > 0)
  {
    // Rises with the slope of the straight line through the extremum, flat at the extremum.
    NxReal t = x / extremumSlip;
    // Halfway up, t = 0.5 gives 0.5 + 0.125 * 1.5 = 0.6875 of extremumValue.
    value = hermite(t, 0, extremumValue, extremumValue * 1.5f, 0);
  }
  else if (x < asymptoteSlip && asymptoteSlip > extremumSlip)
  {
    NxReal t = (x - extremumSlip) / (asymptoteSlip - extremumSlip);
    value = hermite(t, extremumValue, asymptoteValue, 0, 0);
  }
  else
    value = asymptoteValue;
  return (slip < 0 ? -value : value) * stiffnessFactor;
}

namespace nx
{
btTransform bt(const NxMat34 &m)
{
  // btMatrix3x3 takes its elements row by row; passing whole columns in turn would give the
  // opposite rotation.
  btMatrix3x3 r(m.M.col[0].x, m.M.col[1].x, m.M.col[2].x, m.M.col[0].y, m.M.col[1].y, m.M.col[2].y, m.M.col[0].z,
    m.M.col[1].z, m.M.col[2].z);
  return btTransform(r, bt(m.t));
}

NxMat33 nxm(const btMatrix3x3 &r)
{
  NxMat33 m;
  for (int i = 0; i < 3; i++)
    m.col[i] = nxv(r.getColumn(i));
  return m;
}

NxMat34 nxm(const btTransform &t) { return {nxm(t.getBasis()), nxv(t.getOrigin())}; }
} // namespace nx
