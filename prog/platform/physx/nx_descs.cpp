// Descriptor checks: what the SDK refuses as an invalid parameter.
#include "nx_local.h"

bool NxMaterialDesc::isValid() const
{
  // Comparisons with NaN are false, so a NaN coefficient is refused too. Restitution may be
  // exactly 0 or 1.
  return dynamicFriction >= 0 && staticFriction >= 0 && restitution >= 0 && restitution <= 1 &&
    frictionCombineMode <= NX_CM_MAX && restitutionCombineMode <= NX_CM_MAX && dirOfAnisotropy.isFinite();
}

bool NxBodyDesc::isValid() const
{
  return mass >= 0 && massLocalPose.isFinite() && linearVelocity.isFinite() && angularVelocity.isFinite() &&
    massSpaceInertia.x >= 0 && massSpaceInertia.y >= 0 && massSpaceInertia.z >= 0 && linearDamping >= 0 &&
    angularDamping >= 0 && wakeUpCounter >= 0 && solverIterationCount >= 1;
}

bool NxActorDesc::isValid() const
{
  // The body is optional, but one that is given must itself be valid. Groups run from 0 to 31, and
  // zero density passes.
  if (!globalPose.isFinite() || group >= 32 || density < 0 || (body && !body->isValid()))
    return false;
  for (const NxShapeDesc *s : shapes)
    if (!s || !s->isValid())
      return false;
  // A static actor is nothing without a shape; a dynamic one's mass falls back to its shapes or 1.
  return body || !shapes.empty();
}

bool NxHeightFieldShapeDesc::isValid() const
{
  // Negative row and column scales are accepted; only zero, which would flatten the field to a
  // line, is refused.
  return NxShapeDesc::isValid() && heightField && std::isfinite(heightScale) && rowScale != 0 && columnScale != 0 &&
    materialIndexHighBits < 512;
}

bool NxJointDesc::isValid() const
{
  // This also refuses two null actors, a joint between the world and itself.
  if (actor[0] == actor[1])
    return false;
  if ((actor[0] && !actor[0]->isDynamic()) && (!actor[1] || !actor[1]->isDynamic()))
    return false;
  // The axis must be long enough to normalise. A normal parallel to it is accepted, because
  // joint_frame then picks a perpendicular one.
  for (int i = 0; i < 2; i++)
    if (!localAnchor[i].isFinite() || !localAxis[i].isFinite() || !localNormal[i].isFinite() ||
      localAxis[i].magnitudeSquared() < 1e-12f)
      return false;
  return true;
}

bool NxTriangleMeshDesc::isValid() const
{
  if (!numVertices || !numTriangles || !points || !triangles || numVertices > (1u << 24) || numTriangles > (1u << 24))
    return false;
  // Three indices take at least 6 bytes at 16 bits and 12 at 32 bits. The material stride matters
  // only when material indices are given.
  NxU32 indexSize = (flags & NX_MF_16_BIT_INDICES) ? 2 : 4;
  return pointStrideBytes >= 12 && triangleStrideBytes >= 3 * indexSize && (!materialIndices || materialIndexStride >= 2);
}
