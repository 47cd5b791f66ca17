// Bodies, shapes and joints of a physical world: a PhysBody is one dynamic SDK actor with its shapes,
// mass, material, groups mask and optional contact listener; box, sphere and capsule descriptions;
// ball and hinge joints between bodies.
#pragma once
#include <phys/mvu_physNovodeX.h>

class PhysShape
{
public:
  virtual ~PhysShape() = default;
  virtual const NxShapeDesc &getShapeDesc() = 0;
};

class PhysBoxShape final : public PhysShape
{
public:
  // Full sizes; their signs do not count.
  PhysBoxShape(float size_x, float size_y, float size_z, const TMatrix &tm);
  const NxShapeDesc &getShapeDesc() override { return desc; }
  NxBoxShapeDesc desc;
};

class PhysSphereShape final : public PhysShape
{
public:
  PhysSphereShape(float radius, const TMatrix &tm);
  const NxShapeDesc &getShapeDesc() override { return desc; }
  NxSphereShapeDesc desc;
};

// Tip to tip along the matrix's x axis; a sphere when the cylinder part is 0.001 or less.
class PhysCapsuleShape final : public PhysShape
{
public:
  PhysCapsuleShape(float radius, float length, const TMatrix &tm);
  const NxShapeDesc &getShapeDesc() override;
  NxCapsuleShapeDesc capsule;
  NxSphereShapeDesc sphere;
  bool isSphere;
};

class PhysBody
{
public:
  explicit PhysBody(PhysWorld *world);
  ~PhysBody();
  PhysBody(const PhysBody &) = delete;
  PhysBody &operator=(const PhysBody &) = delete;

  void setTm(const TMatrix &tm);
  TMatrix getTm() const;
  void setLinearVelocity(const Point3 &v);
  void setAngularVelocity(const Point3 &v);
  // A mass of 0 or less makes the body kinematic; a missing inertia component freezes that axis.
  void setMassAndInertia(float mass, float ix, float iy, float iz);
  void getMassAndInertia(float &mass, float &ix, float &iy, float &iz) const;
  void setShapes(PhysShape *const *shapes, int count);
  // Fatal for an SDK material that no physical material owns.
  void setMaterial(int sdk_material);
  void setGroupsMask(uint32_t mask);
  // The force scaled by 100, as a force over the step.
  void addForceAtPos(const Point3 &pos, const Point3 &force, bool wake_up);
  // Switches contact reports on for every actor pair of the world that has a listener's body in it.
  void setContactListener(PhysContactListener *listener);

  PhysContactListener *getContactListener() const { return contactListener; }
  NxActor *getActor() const { return actor; }
  PhysWorld *getWorld() const { return world; }
  bool isKinematic() const { return actor->readBodyFlag(NX_BF_KINEMATIC); }

private:
  PhysWorld *world;
  NxActor *actor;
  PhysContactListener *contactListener = nullptr;
  int sdkMaterial;
  uint32_t groupsMask = 1;
};

class PhysJoint
{
public:
  virtual ~PhysJoint();
  NxJoint *getJoint() const { return joint; }

protected:
  PhysJoint(PhysWorld *world, NxJoint *joint);
  PhysWorld *world;
  NxJoint *joint;
};

class PhysBallJoint final : public PhysJoint
{
public:
  // tm: translation = anchor, x axis = twist axis (world space).
  PhysBallJoint(PhysBody *a, PhysBody *b, const TMatrix &tm, const Point3 &lower_limits, const Point3 &upper_limits,
    float swing_damping, float twist_damping, float sleep_energy);
};

class PhysHingeJoint final : public PhysJoint
{
public:
  // Every hinge turns from -1 to 20 degrees about its axis; the two triples and the float are not used.
  PhysHingeJoint(PhysBody *a, PhysBody *b, const Point3 &anchor, const Point3 &axis, const Point3 &unused1,
    const Point3 &unused2, float unused3, float damping, float sleep_energy);
};
