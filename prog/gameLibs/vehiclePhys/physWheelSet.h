// The layer between a car body and its PhysX wheel shapes: one record per wheel with suspension,
// spring, steering, motor and brake torques, the axle speeds integrated once per physics step (by a
// drive callback or the set's own rule), the body's speed drag, and every wheel contact handed on.
#pragma once
#include <math/mvu_math3d.h>
#include <NxPhysics.h>
#include <memory>
#include <vector>

class PhysBody;
class PhysWheelSet;

class IWheelDriveCallback
{
public:
  // Fills the accelerations of the wheels it computes; returns their mask.
  virtual int computeAxleAcceleration(float *acc, int count, int mask, float dt, PhysWheelSet *set) = 0;

protected:
  ~IWheelDriveCallback() = default;
};

class ITyreForceProvider
{
public:
  virtual void computeTyreForces(int wheel, int passed, float normalForce, const Point3 &ignored, float radius,
    const Point3 &lng, const Point3 &lat, float axleSpeed, const Point3 &velocity, const Point3 &up, float friction,
    Point3 *lateralOut, Point3 *longitudinalOut, float &axleTorque) = 0;
  // How the last axle torque of the wheel changes with its axle speed (N m per rad/s, at most 0): the
  // spin is integrated implicitly against it, as a stiff tyre makes the explicit step unstable.
  virtual float tyreTorqueSlope(int) const { return 0; }

protected:
  ~ITyreForceProvider() = default;
};

class IWheelContactReceiver
{
public:
  virtual void onWheelContact(int wheel, int groundMaterial, const Point3 &point, const Point3 &normal, const Point3 &unitVelocity,
    const Point3 &rollDir, float slide) = 0;

protected:
  ~IWheelContactReceiver() = default;
};

class PhysWheel final : public NxUserWheelContactModify
{
public:
  Point3 getWheelCentre() const { return centre; }
  float getRotationAngle() const { return rotation; }

  bool onWheelContact(NxWheelShape *wheel, NxVec3 &contactPoint, NxVec3 &contactNormal, NxReal &contactPosition,
    NxReal &normalForce, NxShape *otherShape, NxMaterialIndex &otherShapeMaterialIndex, NxU32 featureIndex) override;
  bool hasOwnTyreForces() override { return provider != nullptr; }
  void tyreForces(NxWheelShape *wheel, NxU32 featureIndex, NxReal normalForce, const NxMat33 &contactFrame, const NxVec3 &contactPoint,
    const NxMat33 &wheelFrame, const NxVec3 &contactVelocity, NxReal &lateralForce, NxReal &longitudinalForce,
    NxReal &axleTorque) override;

  NxWheelShape *shape = nullptr;
  Point3 renderPos, centre, lngForce;
  float inertia = 0, rotation = 0, tyreTorque = 0, tyreSlope = 0, normalForce = 0, groundFriction = 0, centreOffset = 0;
  int index = 0, baseFlags = 0, material = 0;
  bool contact = false;
  float lngSlide = 0, latSlide = 0;
  IWheelContactReceiver *receiver = nullptr;
  ITyreForceProvider *provider = nullptr;
};

class PhysWheelSet final : public IWheelDriveCallback
{
public:
  // Null when the body has no actor.
  static PhysWheelSet *createWheelSet(PhysBody *body);
  ~PhysWheelSet();
  PhysWheelSet(const PhysWheelSet &) = delete;
  PhysWheelSet &operator=(const PhysWheelSet &) = delete;

  int addWheel(float radius, const Point3 &axle, int wheelMaterial);
  void setSuspension(int i, const Point3 &attach, const Point3 &axis, float minimum, float maximum, float third,
    float renderPos = -1, float centreOffset = -1);
  void setSpring(int i, float spring, float damping);
  void setWheelMass(int i, float mass);
  void setDrag(float c) { drag = c; }
  void resetWheels();
  void setTyreForceProvider(unsigned mask, ITyreForceProvider *provider);
  void setDriveCallback(IWheelDriveCallback *cb) { drive = cb ? cb : this; }
  PhysWheel *getWheel(int i) const { return wheels[i].get(); }
  void setMotorTorque(int i, float t);
  void setSteerAngle(int i, float degrees);
  float getSteerAngle(int i) const;
  void setBrakeTorque(int i, float t) { wheels[i]->shape->setBrakeTorque(t); }
  void setContactReceiver(int i, IWheelContactReceiver *r) { wheels[i]->receiver = r; }
  float getAxleSpeed(int i) const { return wheels[i]->shape->getAxleSpeed(); }
  float getTyreTorque(int i) const { return wheels[i]->tyreTorque; }
  float getTyreTorqueSlope(int i) const { return wheels[i]->tyreSlope; }
  float getWheelInertia(int i) const { return wheels[i]->inertia; }
  bool hasContact(int i) const { return wheels[i]->contact; }
  bool getSlide(int i, float &lng, float &lat) const;
  void step(float dt);
  void spinAll(float dt, float speed);

  int wheelCount() const { return int(wheels.size()); }
  NxActor *getActor() const { return actor; }

  int computeAxleAcceleration(float *acc, int count, int mask, float dt, PhysWheelSet *set) override;

private:
  explicit PhysWheelSet(NxActor *actor);
  bool touching(const PhysWheel &w) const;
  void updateWheel(PhysWheel &w, float dt, float acc);

  std::vector<std::unique_ptr<PhysWheel>> wheels;
  NxActor *actor;
  IWheelDriveCallback *drive;
  int lastHandled = 0;
  float drag = 0.3f;
};
