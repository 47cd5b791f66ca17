// Wheel shapes: a ray cast suspension with the tyre functions (or the user's own tyre forces) and the
// axle's spin, run before each fixed step of an awake dynamic actor.
#include "nx_local.h"

namespace nx
{
namespace
{
NxVec3 unit(NxVec3 v)
{
  v.normalize();
  return v;
}

// Turns v about the unit axis by angle (right-handed).
NxVec3 rotate(const NxVec3 &v, const NxVec3 &axis, NxReal angle)
{
  NxReal c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1 - c));
}
} // namespace

NxShape *ShapeImpl::getContact(NxWheelContactData &data) const
{
  // The copy is made without contact too: data then holds the cleared record with contactPosition
  // at NX_MAX_REAL, and the result is null.
  data = wheel->contact;
  return wheel->contactShape;
}

// Casts one ray down from the shape's origin, turns the hit distance into a suspension force, adds
// tyre forces at the hit point, and last spins the axle by the torques left over.
void ShapeImpl::stepWheel(NxReal dt)
{
  WheelState &w = *wheel;
  const NxWheelShapeDesc &d = w.d;
  const NxMat34 pose = getGlobalPose();
  const NxVec3 up = unit(pose.M.col[1]);
  const NxVec3 axle = unit(rotate(pose.M.col[0], up, d.steerAngle));
  const NxVec3 forward = axle.cross(up);
  const NxReal reach = d.radius + d.suspensionTravel;
  const bool override = d.wheelFlags & NX_WF_AXLE_SPEED_OVERRIDE;

  RayHit hit;
  const btVector3 from = bt(pose.t), to = bt(pose.t - up * reach);
  auto accept = [this](const ShapeImpl &other) { return actor.scene.shapesCollide(*this, other); };
  bool touching = actor.scene.castRay(from, to, accept, hit);

  // Cleared before the hit is judged, so a miss or a refused contact leaves nothing of the
  // previous step for getContact().
  w.contactShape = nullptr;
  w.contact = NxWheelContactData();
  w.contact.contactPosition = NX_MAX_REAL;
  NxReal freeTorque = d.motorTorque;
  if (touching)
  {
    NxVec3 point = nxv(from.lerp(to, hit.fraction));
    NxVec3 normal = unit(nxv(hit.normal));
    // With radius 0.3 and travel 0.2 the reach is 0.5; a hit at fraction 0.8 lies 0.4 down, so
    // position is 0.1 and compression 0.1. A hit nearer than the radius clamps to 0, full
    // compression.
    NxReal position = std::max(0.0f, hit.fraction * reach - d.radius);
    NxReal compression = d.suspensionTravel - position;
    // A negative lastCompression marks a wheel that had no hit in the step before; rate 0 then
    // keeps the damper from kicking on landing.
    NxReal rate = w.lastCompression < 0 ? 0 : (compression - w.lastCompression) / dt;
    w.lastCompression = compression;
    // Radius 0.3 and travel 0.2 give k = 2.5. Zero travel takes 1 and so avoids the division.
    NxReal k = (d.wheelFlags & NX_WF_UNSCALED_SPRING_BEHAVIOR) || d.suspensionTravel <= 0 ? 1 : reach / d.suspensionTravel;
    NxReal force = k * (d.suspension.spring * (compression - d.suspension.targetValue * d.suspensionTravel) + d.suspension.damper * rate);
    // The suspension pushes but does not pull the body down when the damper or target makes the
    // sum negative.
    force = std::max(0.0f, force);
    NxMaterialIndex otherMaterial = hit.shape->featureMaterial(hit.feature);
    bool keep = true;
    // Asked before any force is applied: on false the contact stays cleared and the axle feels the
    // motor torque without the road's.
    if (d.wheelContactModify)
      keep = d.wheelContactModify->onWheelContact(this, point, normal, position, force, hit.shape, otherMaterial, NxU32(hit.feature));
    if (keep)
    {
      ActorImpl &other = hit.shape->actor;
      actor.addForceAtPos(up * force, point, NX_FORCE, false);
      if (other.dynamic)
        other.addForceAtPos(up * -force, point, NX_FORCE, false);
      // Contact frame: longitudinal and lateral on the ground plane, then the normal.
      NxVec3 lng = unit(axle.cross(normal)), lat = unit(normal.cross(lng));
      // Relative to the other actor, so riding on a moving body does not by itself count as slip.
      NxVec3 velocity = actor.getPointVelocity(point) - other.getPointVelocity(point);
      NxReal vLng = velocity.dot(lng), vLat = velocity.dot(lat);
      NxReal lngForce, latForce, roadTorque = 0;
      if (d.wheelContactModify && d.wheelContactModify->hasOwnTyreForces())
      {
        NxMat33 contactFrame, wheelFrame;
        contactFrame.col[0] = lng, contactFrame.col[1] = lat, contactFrame.col[2] = normal;
        wheelFrame.col[0] = forward, wheelFrame.col[1] = axle, wheelFrame.col[2] = up;
        // On this path the slips keep their cleared values and the returned forces are not clamped
        // to the load. latForce comes before lngForce in the argument order.
        d.wheelContactModify->tyreForces(this, NxU32(hit.feature), force, contactFrame, point, wheelFrame, velocity, latForce,
          lngForce, roadTorque);
      }
      else
      {
        // The floor of 1 keeps slip finite near standstill. Axle speed 10, radius 0.3 and vLng 2
        // give (3 - 2) / 2 = 0.5.
        NxReal denominator = std::max(std::fabs(vLng), 1.0f);
        w.contact.longitudalSlip = (w.axleSpeed * d.radius - vLng) / denominator;
        w.contact.lateralSlip = std::atan2(vLat, denominator);
        lngForce = d.longitudalTireForceFunction.hermiteEval(w.contact.longitudalSlip);
        latForce = -d.lateralTireForceFunction.hermiteEval(w.contact.lateralSlip);
        // Never more grip than the load.
        lngForce = std::clamp(lngForce, -force, force);
        latForce = std::clamp(latForce, -force, force);
        // The reaction to the tyre force: driving the body forward slows the axle.
        roadTorque = -lngForce * d.radius;
      }
      actor.addForceAtPos(lng * lngForce + lat * latForce, point, NX_FORCE, false);
      if (other.dynamic)
        other.addForceAtPos((lng * lngForce + lat * latForce) * -1.0f, point, NX_FORCE, false);
      freeTorque += roadTorque;
      w.contactShape = hit.shape;
      w.contact.contactPoint = point;
      w.contact.contactNormal = normal;
      w.contact.longitudalDirection = lng;
      w.contact.lateralDirection = lat;
      w.contact.contactForce = force;
      w.contact.longitudalImpulse = lngForce * dt;
      w.contact.lateralImpulse = latForce * dt;
      w.contact.otherShapeMaterialIndex = otherMaterial;
      w.contact.contactPosition = position;
    }
  }
  else
    w.lastCompression = -1;
  // The axle speed then stays as it is, though the slip above still used it.
  if (override)
    return;
  // The axle: motor and road torques spin it, the brake holds it toward rest without reversing it.
  NxReal spin = w.axleSpeed + freeTorque * d.inverseWheelMass * dt;
  NxReal brake = d.brakeTorque * d.inverseWheelMass * dt;
  // Spin 2 with brake 3 stops at 0; spin -5 with brake 3 becomes -2.
  w.axleSpeed = std::fabs(spin) <= brake ? 0 : spin - std::copysign(brake, spin);
}
} // namespace nx
