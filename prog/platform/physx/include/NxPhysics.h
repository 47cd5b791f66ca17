// PhysX 2.6 interfaces of our stand-in layer over Bullet 3: the SDK object, scenes, actors, shapes
// (box, sphere, capsule, triangle mesh, heightfield, wheel), materials, spherical and revolute joints,
// group filtering, ray casts and contact reports. Scenes step synchronously with a fixed time step and
// call every callback inside fetchResults' step; nothing runs on another thread. Only what the engine
// calls is declared; the few places where Bullet decides the outcome say so.
// Where it differs from the SDK: one friction coefficient per contact (the combined static one), a
// body's centre of mass at its actor's origin, anisotropic friction and per-body solver iteration
// counts kept but not simulated, the spherical joint's swing cone a pyramid of the same half angle.
#pragma once

#include "NxFoundation.h"
#include <vector>

template <class T>
class NxArray : public std::vector<T>
{
public:
  void pushBack(const T &v) { this->push_back(v); }
};

class NxScene;
class NxActor;
class NxShape;
class NxWheelShape;
class NxMaterial;
class NxJoint;
class NxTriangleMesh;
class NxHeightField;
class NxUserContactReport;
class NxUserWheelContactModify;

enum NxParameter
{
  NX_PENALTY_FORCE = 0,
  NX_SKIN_WIDTH = 1, // collision margin of every shape created afterwards
  NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
  NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
  NX_BOUNCE_THRESHOLD = 4,
  NX_DYN_FRICT_SCALING = 5,
  NX_STA_FRICT_SCALING = 6,
  NX_MAX_ANGULAR_VELOCITY = 7,
  NX_CONTINUOUS_CD = 8,
  NX_VISUALIZATION_SCALE = 9,
  NX_PARAMS_NUM_VALUES = 128, // visualisation switches are stored and not acted on
};

enum NxTimeStepMethod
{
  NX_TIMESTEP_FIXED = 0,
  NX_TIMESTEP_VARIABLE = 1,
};

enum NxSimulationStatus
{
  NX_RIGID_BODY_FINISHED = 1 << 0,
};

enum NxFilterOp
{
  NX_FILTEROP_AND,
  NX_FILTEROP_OR,
  NX_FILTEROP_XOR,
  NX_FILTEROP_NAND,
  NX_FILTEROP_NOR,
  NX_FILTEROP_NXOR,
  NX_FILTEROP_SWAP_AND,
};

struct NxGroupsMask
{
  NxU32 bits0 = 0, bits1 = 0, bits2 = 0, bits3 = 0;
};

enum NxBodyFlag
{
  NX_BF_DISABLE_GRAVITY = 1 << 0,
  NX_BF_FROZEN_POS_X = 1 << 1,
  NX_BF_FROZEN_POS_Y = 1 << 2,
  NX_BF_FROZEN_POS_Z = 1 << 3,
  NX_BF_FROZEN_ROT_X = 1 << 4,
  NX_BF_FROZEN_ROT_Y = 1 << 5,
  NX_BF_FROZEN_ROT_Z = 1 << 6,
  NX_BF_KINEMATIC = 1 << 7,
  NX_BF_VISUALIZATION = 1 << 8,
  NX_BF_ENERGY_SLEEP_TEST = 1 << 11,
};

enum NxShapeFlag
{
  NX_SF_VISUALIZATION = 1 << 3,
  NX_SF_DISABLE_COLLISION = 1 << 4,
  NX_SF_FEATURE_INDICES = 1 << 5,
  NX_SF_DISABLE_RAYCASTING = 1 << 6,
};

enum NxContactPairFlag
{
  NX_IGNORE_PAIR = 1 << 0,
  NX_NOTIFY_ON_START_TOUCH = 1 << 1,
  NX_NOTIFY_ON_END_TOUCH = 1 << 2,
  NX_NOTIFY_ON_TOUCH = 1 << 3,
  NX_NOTIFY_ON_IMPACT = 1 << 4,
  NX_NOTIFY_ON_ROLL = 1 << 5,
  NX_NOTIFY_ON_SLIDE = 1 << 6,
  NX_NOTIFY_FORCES = 1 << 7,
};

enum NxForceMode
{
  NX_FORCE,
  NX_IMPULSE,
  NX_VELOCITY_CHANGE,
  NX_SMOOTH_IMPULSE,
  NX_SMOOTH_VELOCITY_CHANGE,
  NX_ACCELERATION,
};

enum NxShapeType
{
  NX_SHAPE_PLANE,
  NX_SHAPE_SPHERE,
  NX_SHAPE_BOX,
  NX_SHAPE_CAPSULE,
  NX_SHAPE_WHEEL,
  NX_SHAPE_CONVEX,
  NX_SHAPE_MESH,
  NX_SHAPE_HEIGHTFIELD,
};

enum NxCombineMode
{
  NX_CM_AVERAGE = 0,
  NX_CM_MIN = 1,
  NX_CM_MULTIPLY = 2,
  NX_CM_MAX = 3,
};

enum NxMaterialFlag
{
  NX_MF_ANISOTROPIC = 1 << 0,
  NX_MF_DISABLE_FRICTION = 1 << 4,
  NX_MF_DISABLE_STRONG_FRICTION = 1 << 5,
};

enum NxMeshFlags
{
  NX_MF_FLIPNORMALS = 1 << 0,
  NX_MF_16_BIT_INDICES = 1 << 1,
};

enum NxJointFlag
{
  // The two joined actors do not collide with each other.
  NX_JF_COLLISION_DISABLED = 1 << 1,
  NX_JF_VISUALIZATION = 1 << 2,
};

enum NxSphericalJointFlag
{
  NX_SJF_TWIST_LIMIT_ENABLED = 1 << 0,
  NX_SJF_SWING_LIMIT_ENABLED = 1 << 1,
  NX_SJF_TWIST_SPRING_ENABLED = 1 << 2,
  NX_SJF_SWING_SPRING_ENABLED = 1 << 3,
  NX_SJF_JOINT_SPRING_ENABLED = 1 << 4,
};

enum NxRevoluteJointFlag
{
  NX_RJF_LIMIT_ENABLED = 1 << 0,
  NX_RJF_MOTOR_ENABLED = 1 << 1,
  NX_RJF_SPRING_ENABLED = 1 << 2,
};

enum NxWheelShapeFlags
{
  NX_WF_WHEEL_AXIS_CONTACT_NORMAL = 1 << 0,
  NX_WF_INPUT_LAT_SLIPVELOCITY = 1 << 1,
  NX_WF_INPUT_LNG_SLIPVELOCITY = 1 << 2,
  NX_WF_UNSCALED_SPRING_BEHAVIOR = 1 << 3,
  NX_WF_AXLE_SPEED_OVERRIDE = 1 << 4, // the axle speed is the user's; motor and brake torques do nothing
};

enum NxHeightFieldFormat
{
  NX_HF_S16_TM = 1 << 0,
};

enum NxHeightFieldFlags
{
  NX_HF_NO_BOUNDARY_EDGES = 1 << 0,
};

enum NxRaycastBit
{
  NX_RAYCAST_SHAPE = 1 << 0,
  NX_RAYCAST_IMPACT = 1 << 1,
  NX_RAYCAST_NORMAL = 1 << 2,
  NX_RAYCAST_FACE_INDEX = 1 << 3,
  NX_RAYCAST_DISTANCE = 1 << 4,
  NX_RAYCAST_UV = 1 << 5,
  NX_RAYCAST_FACE_NORMAL = 1 << 6,
  NX_RAYCAST_MATERIAL = 1 << 7,
};

struct NxRaycastHit
{
  NxShape *shape = nullptr;
  NxVec3 worldImpact, worldNormal;
  NxU32 faceID = 0, internalFaceID = 0;
  NxReal distance = 0, u = 0, v = 0;
  NxMaterialIndex materialIndex = 0;
  NxU32 flags = 0;
};

// ---- descriptors (constructors set the SDK defaults) ----

struct NxPhysicsSDKDesc
{
  NxU32 hwPageSize = 65536, hwPageMax = 256, hwConvexMax = 2048, flags = 0;
};

struct NxSceneDesc
{
  NxVec3 gravity;
  void *userNotify = nullptr, *userTriggerReport = nullptr;
  NxUserContactReport *userContactReport = nullptr;
  NxReal maxTimestep = 1.0f / 60.0f;
  NxU32 maxIter = 8; // sub-steps at most per simulate
  NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
  bool groundPlane = false, boundsPlanes = false;
  NxU32 flags = 0;
  bool isValid() const { return maxTimestep > 0 && maxIter > 0 && gravity.isFinite(); }
};

struct NxSpringDesc
{
  NxReal spring = 0, damper = 0, targetValue = 0;
};

struct NxMaterialDesc
{
  NxReal dynamicFriction = 0, staticFriction = 0, restitution = 0;
  NxReal dynamicFrictionV = 0, staticFrictionV = 0;
  NxVec3 dirOfAnisotropy{1, 0, 0};
  NxU32 flags = 0;
  NxCombineMode frictionCombineMode = NX_CM_AVERAGE, restitutionCombineMode = NX_CM_AVERAGE;
  NxSpringDesc *spring = nullptr;
  bool isValid() const;
};

struct NxBodyDesc
{
  NxMat34 massLocalPose;
  NxVec3 massSpaceInertia; // zero: computed from the shapes
  NxReal mass = 0; // zero: from the shapes' densities
  NxVec3 linearVelocity, angularVelocity;
  NxReal wakeUpCounter = 0.4f;
  NxReal linearDamping = 0, angularDamping = 0.05f;
  NxReal maxAngularVelocity = -1, CCDMotionThreshold = 0;
  NxU32 flags = NX_BF_VISUALIZATION;
  NxReal sleepLinearVelocity = -1, sleepAngularVelocity = -1;
  NxU32 solverIterationCount = 4;
  NxReal sleepEnergyThreshold = -1, sleepDamping = 0;
  bool isValid() const;
};

struct NxShapeDesc
{
  NxShapeType type;
  NxMat34 localPose;
  NxU32 shapeFlags = NX_SF_VISUALIZATION;
  NxCollisionGroup group = 0;
  NxMaterialIndex materialIndex = 0;
  NxReal density = 1, mass = -1, skinWidth = -1;
  void *userData = nullptr;
  const char *name = nullptr;
  NxGroupsMask groupsMask;
  virtual ~NxShapeDesc() = default;
  virtual bool isValid() const { return localPose.isFinite() && group < 32 && density >= 0; }

protected:
  explicit NxShapeDesc(NxShapeType t) : type(t) {}
};

struct NxBoxShapeDesc : NxShapeDesc
{
  NxVec3 dimensions; // half extents
  NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
  bool isValid() const override { return NxShapeDesc::isValid() && dimensions.x >= 0 && dimensions.y >= 0 && dimensions.z >= 0; }
};

struct NxSphereShapeDesc : NxShapeDesc
{
  NxReal radius = 1;
  NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
  bool isValid() const override { return NxShapeDesc::isValid() && radius >= 0; }
};

// Along the shape's local y axis: two half spheres joined by a cylinder of the given height.
struct NxCapsuleShapeDesc : NxShapeDesc
{
  NxReal radius = 1, height = 1;
  NxU32 flags = 0;
  NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
  bool isValid() const override { return NxShapeDesc::isValid() && radius >= 0 && height >= 0; }
};

struct NxTriangleMeshShapeDesc : NxShapeDesc
{
  NxTriangleMesh *meshData = nullptr;
  NxU32 meshFlags = 0;
  NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
  bool isValid() const override { return NxShapeDesc::isValid() && meshData; }
};

// Sample (row r, column c) stands at (r * rowScale, height * heightScale, c * columnScale).
struct NxHeightFieldShapeDesc : NxShapeDesc
{
  NxHeightField *heightField = nullptr;
  NxReal heightScale = 1, rowScale = 1, columnScale = 1;
  NxMaterialIndex materialIndexHighBits = 0, holeMaterial = 0;
  NxU32 meshFlags = 0;
  NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
  bool isValid() const override;
};

// A tyre-force curve of slip: 0 at 0, rising to the extremum, falling to the asymptote, then flat;
// scaled by stiffnessFactor.
struct NxTireFunctionDesc
{
  NxReal extremumSlip = 1.0f, extremumValue = 0.02f;
  NxReal asymptoteSlip = 2.0f, asymptoteValue = 0.01f;
  NxReal stiffnessFactor = 1000000.0f;
  NxReal hermiteEval(NxReal slip) const;
};

// A wheel is a ray cast from the shape's local origin along its local -y over suspensionTravel +
// radius; it has no collision volume. Suspension: with compression c (metres from full extension)
// the spring pushes with k * (spring * (c - targetValue * suspensionTravel) + damper * dc/dt), never
// pulling; k = (radius + suspensionTravel) / suspensionTravel, or 1 with NX_WF_UNSCALED_SPRING_BEHAVIOR.
// The axle is the local x axis turned about local y by the steer angle; forward is axle x up.
struct NxWheelShapeDesc : NxShapeDesc
{
  NxReal radius = 1, suspensionTravel = 1;
  NxSpringDesc suspension;
  NxTireFunctionDesc longitudalTireForceFunction, lateralTireForceFunction;
  NxReal inverseWheelMass = 1;
  NxU32 wheelFlags = 0;
  NxReal motorTorque = 0, brakeTorque = 0, steerAngle = 0;
  NxUserWheelContactModify *wheelContactModify = nullptr;
  NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
  bool isValid() const override { return NxShapeDesc::isValid() && radius > 0 && suspensionTravel >= 0 && inverseWheelMass > 0; }
};

struct NxActorDesc
{
  NxMat34 globalPose;
  const NxBodyDesc *body = nullptr; // null: a static actor
  NxReal density = 0;
  NxU32 flags = 0;
  NxCollisionGroup group = 0;
  NxArray<NxShapeDesc *> shapes;
  void *userData = nullptr;
  const char *name = nullptr;
  bool isValid() const;
};

struct NxJointLimitDesc
{
  NxReal value = 0, restitution = 0, hardness = 1;
};

struct NxJointLimitPairDesc
{
  NxJointLimitDesc low, high;
};

struct NxMotorDesc
{
  NxReal velTarget = NX_MAX_REAL, maxForce = 0;
  bool freeSpin = false;
};

enum NxJointType
{
  NX_JOINT_REVOLUTE = 1,
  NX_JOINT_SPHERICAL = 2,
};

// Frames in each actor's space (world space for a null actor): anchor, axis and normal.
struct NxJointDesc
{
  NxJointType type;
  NxActor *actor[2] = {nullptr, nullptr};
  NxVec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
  NxVec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
  NxVec3 localAnchor[2];
  NxReal maxForce = NX_MAX_REAL, maxTorque = NX_MAX_REAL;
  void *userData = nullptr;
  const char *name = nullptr;
  NxU32 jointFlags = NX_JF_VISUALIZATION;
  virtual ~NxJointDesc() = default;
  virtual bool isValid() const;
  // Sets both actors' anchors (axes, normals) from a world-space anchor (axis) at their current poses.
  void setGlobalAnchor(const NxVec3 &anchor);
  void setGlobalAxis(const NxVec3 &axis);

protected:
  explicit NxJointDesc(NxJointType t) : type(t) {}
};

// The twist axis is the joint axis; the swing limit is a cone about it.
struct NxSphericalJointDesc : NxJointDesc
{
  NxVec3 swingAxis{0, 0, 1};
  NxReal projectionDistance = 1;
  NxJointLimitPairDesc twistLimit;
  NxJointLimitDesc swingLimit;
  NxSpringDesc twistSpring, swingSpring, jointSpring;
  NxU32 flags = 0;
  NxU32 projectionMode = 0;
  NxSphericalJointDesc() : NxJointDesc(NX_JOINT_SPHERICAL) {}
};

struct NxRevoluteJointDesc : NxJointDesc
{
  NxJointLimitPairDesc limit;
  NxMotorDesc motor;
  NxSpringDesc spring;
  NxReal projectionDistance = 1, projectionAngle = 0.0872f;
  NxU32 flags = 0;
  NxU32 projectionMode = 0;
  NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
};

struct NxTriangleMeshDesc
{
  NxU32 numVertices = 0, numTriangles = 0;
  NxU32 pointStrideBytes = 0, triangleStrideBytes = 0;
  const void *points = nullptr, *triangles = nullptr;
  NxU32 flags = 0;
  NxU32 materialIndexStride = 0;
  const void *materialIndices = nullptr; // NxMaterialIndex per triangle, or null
  bool isValid() const;
};

// One 32-bit sample: int16 height, then a byte of 7-bit material of the sample's first triangle and
// the tessellation flag, then a byte of 7-bit material of its second triangle.
struct NxHeightFieldSample
{
  NxI16 height;
  NxU8 materialIndex0 : 7;
  NxU8 tessFlag : 1;
  NxU8 materialIndex1 : 7;
  NxU8 unused : 1;
};
static_assert(sizeof(NxHeightFieldSample) == 4);

struct NxHeightFieldDesc
{
  NxU32 nbRows = 0, nbColumns = 0;
  NxHeightFieldFormat format = NX_HF_S16_TM;
  NxU32 sampleStride = 0;
  const void *samples = nullptr;
  NxReal verticalExtent = 0, convexEdgeThreshold = 0;
  NxU32 flags = 0;
  bool isValid() const { return nbRows >= 2 && nbColumns >= 2 && samples && sampleStride >= 4 && format == NX_HF_S16_TM; }
};

// ---- objects ----

class NxMaterial
{
public:
  virtual NxMaterialIndex getMaterialIndex() = 0;
  virtual void loadFromDesc(const NxMaterialDesc &desc) = 0;
  virtual void saveToDesc(NxMaterialDesc &desc) const = 0;
  virtual void setStaticFriction(NxReal v) = 0;
  virtual void setDynamicFriction(NxReal v) = 0;
  virtual void setRestitution(NxReal v) = 0;
  virtual void setFrictionCombineMode(NxCombineMode mode) = 0;
  virtual void setRestitutionCombineMode(NxCombineMode mode) = 0;
  virtual NxReal getStaticFriction() const = 0;
  virtual NxReal getDynamicFriction() const = 0;
  virtual NxReal getRestitution() const = 0;
  virtual NxScene &getScene() = 0;
  void *userData = nullptr;

protected:
  virtual ~NxMaterial() = default;
};

class NxShape
{
public:
  virtual NxShapeType getType() const = 0;
  virtual NxActor &getActor() const = 0;
  virtual void setGroup(NxCollisionGroup group) = 0; // 32 or above is an error
  virtual NxCollisionGroup getGroup() const = 0;
  virtual void setGroupsMask(const NxGroupsMask &mask) = 0;
  virtual NxGroupsMask getGroupsMask() const = 0;
  virtual void setMaterial(NxMaterialIndex index) = 0; // an index with no material is an error
  virtual NxMaterialIndex getMaterial() const = 0;
  virtual void setLocalPose(const NxMat34 &pose) = 0;
  virtual NxMat34 getLocalPose() const = 0;
  virtual NxVec3 getLocalPosition() const = 0;
  virtual NxMat34 getGlobalPose() const = 0;
  virtual NxU32 getFlags() const = 0;
  // The nearest hit of the world-space ray within maxDist; hit.distance and hit.worldNormal filled.
  virtual bool raycast(const NxRay &worldRay, NxReal maxDist, NxU32 hintFlags, NxRaycastHit &hit, bool firstHit) const = 0;
  virtual NxWheelShape *isWheel() { return nullptr; }
  void *userData = nullptr;

protected:
  virtual ~NxShape() = default;
};

// The wheel's last contact, in world space.
struct NxWheelContactData
{
  NxVec3 contactPoint, contactNormal;
  NxVec3 longitudalDirection, lateralDirection;
  NxReal contactForce = 0; // suspension force along the normal
  NxReal longitudalSlip = 0, lateralSlip = 0; // inputs of the tyre functions
  NxReal longitudalImpulse = 0, lateralImpulse = 0; // tyre impulses applied in the step
  NxMaterialIndex otherShapeMaterialIndex = 0;
  NxReal contactPosition = 0; // along the suspension: 0 fully compressed, travel fully extended
};

class NxWheelShape : public NxShape
{
public:
  virtual void setRadius(NxReal r) = 0;
  virtual NxReal getRadius() const = 0;
  virtual void setSuspensionTravel(NxReal travel) = 0;
  virtual NxReal getSuspensionTravel() const = 0;
  virtual void setSuspension(const NxSpringDesc &spring) = 0;
  virtual NxSpringDesc getSuspension() const = 0;
  virtual void setInverseWheelMass(NxReal invMass) = 0;
  virtual NxReal getInverseWheelMass() const = 0;
  virtual void setWheelFlags(NxU32 flags) = 0;
  virtual NxU32 getWheelFlags() const = 0;
  virtual void setMotorTorque(NxReal torque) = 0;
  virtual NxReal getMotorTorque() const = 0;
  virtual void setBrakeTorque(NxReal torque) = 0;
  virtual NxReal getBrakeTorque() const = 0;
  virtual void setSteerAngle(NxReal radians) = 0;
  virtual NxReal getSteerAngle() const = 0;
  virtual void setAxleSpeed(NxReal speed) = 0;
  virtual NxReal getAxleSpeed() const = 0;
  virtual void setLongitudalTireForceFunction(const NxTireFunctionDesc &f) = 0;
  virtual NxTireFunctionDesc getLongitudalTireForceFunction() const = 0;
  virtual void setLateralTireForceFunction(const NxTireFunctionDesc &f) = 0;
  virtual NxTireFunctionDesc getLateralTireForceFunction() const = 0;
  virtual void setUserWheelContactModify(NxUserWheelContactModify *callback) = 0;
  virtual NxUserWheelContactModify *getUserWheelContactModify() = 0;
  // The shape touched in the last step, or null; data.contactPosition is NX_MAX_REAL then.
  virtual NxShape *getContact(NxWheelContactData &data) const = 0;

protected:
  ~NxWheelShape() override = default;
};

// Called once per wheel contact in each step.
class NxUserWheelContactModify
{
public:
  // May move the reported point and change the normal force; false drops the contact.
  virtual bool onWheelContact(NxWheelShape *wheel, NxVec3 &contactPoint, NxVec3 &contactNormal, NxReal &contactPosition,
    NxReal &normalForce, NxShape *otherShape, NxMaterialIndex &otherShapeMaterialIndex, NxU32 otherShapeFeatureIndex) = 0;
  // True: tyreForces decides the tyre forces of this wheel instead of the tyre functions.
  virtual bool hasOwnTyreForces() { return false; }
  // Frames by columns: contact frame (longitudinal, lateral, normal), wheel frame (forward, axle, up).
  // The lateral and longitudinal forces come back as values along the contact frame's axes, the torque
  // of the road on the axle as axleTorque; the SDK applies the two forces at the contact point.
  virtual void tyreForces(NxWheelShape *wheel, NxU32 featureIndex, NxReal normalForce, const NxMat33 &contactFrame,
    const NxVec3 &contactPoint, const NxMat33 &wheelFrame, const NxVec3 &contactVelocity, NxReal &lateralForce,
    NxReal &longitudinalForce, NxReal &axleTorque)
  {
    (void)wheel, (void)featureIndex, (void)normalForce, (void)contactFrame, (void)contactPoint, (void)wheelFrame;
    (void)contactVelocity, (void)axleTorque;
    lateralForce = longitudinalForce = 0;
  }
  virtual ~NxUserWheelContactModify() = default;
};

class NxActor
{
public:
  virtual NxScene &getScene() const = 0;
  virtual void setGlobalPose(const NxMat34 &pose) = 0;
  virtual void setGlobalPosition(const NxVec3 &pos) = 0;
  // Kinematic actors: reaches the pose in the next step, pushing what is in the way.
  virtual void moveGlobalPose(const NxMat34 &pose) = 0;
  virtual NxMat34 getGlobalPose() const = 0;
  virtual NxVec3 getGlobalPosition() const = 0;
  virtual NxVec3 getCMassGlobalPosition() const = 0;
  virtual bool isDynamic() const = 0;
  virtual void setLinearVelocity(const NxVec3 &v) = 0;
  virtual void setAngularVelocity(const NxVec3 &v) = 0;
  virtual NxVec3 getLinearVelocity() const = 0;
  virtual NxVec3 getAngularVelocity() const = 0;
  virtual NxVec3 getPointVelocity(const NxVec3 &worldPoint) const = 0;
  virtual NxVec3 getLocalPointVelocity(const NxVec3 &localPoint) const = 0;
  virtual void setMass(NxReal mass) = 0;
  virtual NxReal getMass() const = 0;
  virtual void setMassSpaceInertiaTensor(const NxVec3 &inertia) = 0;
  virtual NxVec3 getMassSpaceInertiaTensor() const = 0;
  virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
  virtual void clearBodyFlag(NxBodyFlag flag) = 0;
  virtual bool readBodyFlag(NxBodyFlag flag) const = 0;
  virtual void setLinearDamping(NxReal d) = 0;
  virtual void setAngularDamping(NxReal d) = 0;
  virtual NxReal getLinearDamping() const = 0;
  virtual NxReal getAngularDamping() const = 0;
  virtual void setSleepEnergyThreshold(NxReal threshold) = 0;
  virtual bool isSleeping() const = 0;
  virtual void wakeUp(NxReal wakeCounterValue = 0.4f) = 0;
  virtual void putToSleep() = 0;
  virtual void addForce(const NxVec3 &force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
  virtual void addForceAtPos(const NxVec3 &force, const NxVec3 &pos, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
  virtual void addForceAtLocalPos(const NxVec3 &force, const NxVec3 &localPos, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
  virtual void addLocalForceAtLocalPos(const NxVec3 &localForce, const NxVec3 &localPos, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
  virtual void addTorque(const NxVec3 &torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
  virtual NxShape *createShape(const NxShapeDesc &desc) = 0;
  virtual void releaseShape(NxShape &shape) = 0;
  virtual NxU32 getNbShapes() const = 0;
  virtual NxShape *const *getShapes() const = 0;
  virtual NxCollisionGroup getGroup() const = 0;
  void *userData = nullptr;

protected:
  virtual ~NxActor() = default;
};

class NxJoint
{
public:
  virtual NxScene &getScene() const = 0;
  virtual NxJointType getType() const = 0;
  virtual void getActors(NxActor **actor0, NxActor **actor1) = 0;
  void *userData = nullptr;

protected:
  virtual ~NxJoint() = default;
};

class NxTriangleMesh
{
public:
  virtual NxU32 getNbVertices() const = 0;
  virtual NxU32 getNbTriangles() const = 0;
  virtual NxU32 getReferenceCount() const = 0;

protected:
  virtual ~NxTriangleMesh() = default;
};

class NxHeightField
{
public:
  virtual NxU32 getNbRows() const = 0;
  virtual NxU32 getNbColumns() const = 0;
  virtual NxU32 getReferenceCount() const = 0;

protected:
  virtual ~NxHeightField() = default;
};

// ---- contact reports ----

typedef const NxU32 *NxConstContactStream;

struct NxContactPair
{
  NxActor *actors[2] = {nullptr, nullptr};
  NxConstContactStream stream = nullptr;
  // Patch normals point from actor 1 to actor 0; both sums are the forces actor 0 receives.
  NxVec3 sumNormalForce;
  NxVec3 sumFrictionForce;
  bool isDeletedActor[2] = {false, false};
};

// Walks a pair's stream: shape pairs, their patches (one normal each), the patches' points.
class NxContactStreamIterator
{
public:
  explicit NxContactStreamIterator(NxConstContactStream stream);
  bool goNextPair();
  bool goNextPatch();
  bool goNextPoint();
  NxU32 getNumPairs() const;
  NxShape *getShape(NxU32 index) const;
  NxU32 getNumPatches() const;
  NxU32 getNumPatchesRemaining() const;
  const NxVec3 &getPatchNormal() const;
  NxU32 getNumPoints() const;
  NxU32 getNumPointsRemaining() const;
  const NxVec3 &getPoint() const;
  NxReal getSeparation() const;
  NxU32 getFeatureIndex0() const;
  NxU32 getFeatureIndex1() const;
  NxReal getPointNormalForce() const;

private:
  const void *data;
  int pair = -1, patch = -1, point = -1;
};

class NxUserContactReport
{
public:
  virtual void onContactNotify(NxContactPair &pair, NxU32 events) = 0;

protected:
  virtual ~NxUserContactReport() = default;
};

// ---- scene and SDK ----

class NxScene
{
public:
  virtual NxActor *createActor(const NxActorDesc &desc) = 0;
  virtual void releaseActor(NxActor &actor) = 0;
  virtual NxU32 getNbActors() const = 0;
  virtual NxActor **getActors() = 0;
  virtual NxJoint *createJoint(const NxJointDesc &desc) = 0;
  virtual void releaseJoint(NxJoint &joint) = 0;
  virtual NxMaterial *createMaterial(const NxMaterialDesc &desc) = 0;
  virtual void releaseMaterial(NxMaterial &material) = 0;
  // Index 0 is the default material and always exists.
  virtual NxMaterial *getMaterialFromIndex(NxMaterialIndex index) = 0;
  virtual NxU32 getNbMaterials() const = 0;
  virtual void setGravity(const NxVec3 &g) = 0;
  virtual void getGravity(NxVec3 &g) = 0;
  virtual void setUserContactReport(NxUserContactReport *report) = 0;
  virtual NxUserContactReport *getUserContactReport() const = 0;
  // Shapes a and b collide when filterBool equals op2(op0(maskA, k0), op1(maskB, k1)) != 0, with every
  // operation on all four words, and their groups' flag is on.
  virtual void setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2) = 0;
  virtual void setFilterBool(bool flag) = 0;
  virtual void setFilterConstant0(const NxGroupsMask &mask) = 0;
  virtual void setFilterConstant1(const NxGroupsMask &mask) = 0;
  virtual void setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool enable) = 0;
  virtual bool getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const = 0;
  virtual void setActorPairFlags(NxActor &a, NxActor &b, NxU32 flags) = 0;
  virtual NxU32 getActorPairFlags(NxActor &a, NxActor &b) const = 0;
  virtual void saveToDesc(NxSceneDesc &desc) const = 0;
  virtual class NxPhysicsSDK &getPhysicsSDK() = 0;
  // Runs the fixed steps that elapsedTime completes (at most maxIter); flushStream and fetchResults
  // finish the call's bookkeeping. Callbacks come during simulate.
  virtual void simulate(NxReal elapsedTime) = 0;
  virtual void flushStream() = 0;
  virtual bool fetchResults(NxSimulationStatus status, bool block = false, NxU32 *errorState = nullptr) = 0;
  // The nearest shape of the scene that the ray hits within maxDist, honouring the groups mask (null: all).
  virtual NxShape *raycastClosestShape(const NxRay &worldRay, NxRaycastHit &hit, NxReal maxDist = NX_MAX_REAL,
    const NxGroupsMask *groupsMask = nullptr) = 0;
  void *userData = nullptr;

protected:
  virtual ~NxScene() = default;
};

class NxPhysicsSDK
{
public:
  virtual void release() = 0;
  virtual bool setParameter(NxParameter param, NxReal value) = 0;
  virtual NxReal getParameter(NxParameter param) const = 0;
  virtual NxScene *createScene(const NxSceneDesc &desc) = 0;
  virtual void releaseScene(NxScene &scene) = 0;
  virtual NxU32 getNbScenes() const = 0;
  // Reads one mesh of the cooked stream (NxCooking.h); errors are reported, with null back.
  virtual NxTriangleMesh *createTriangleMesh(const NxStream &stream) = 0;
  virtual void releaseTriangleMesh(NxTriangleMesh &mesh) = 0;
  virtual NxHeightField *createHeightField(const NxHeightFieldDesc &desc) = 0;
  virtual void releaseHeightField(NxHeightField &field) = 0;

protected:
  virtual ~NxPhysicsSDK() = default;
};

enum NxSDKCreateError
{
  NXCE_NO_ERROR = 0,
  NXCE_PHYSX_NOT_FOUND = 1,
  NXCE_WRONG_VERSION = 2,
};

// One SDK object per process; the version must be NX_PHYSICS_SDK_VERSION. The allocator (null: the
// C heap) and output stream (null: errors are dropped) are kept for the object's life.
NxPhysicsSDK *NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator *allocator = nullptr,
  NxUserOutputStream *outputStream = nullptr, const NxPhysicsSDKDesc &desc = NxPhysicsSDKDesc(),
  NxSDKCreateError *errorCode = nullptr);

class NxUtilLib
{
public:
  virtual void NxJointDesc_SetGlobalAnchor(NxJointDesc &desc, const NxVec3 &anchor) = 0;
  virtual void NxJointDesc_SetGlobalAxis(NxJointDesc &desc, const NxVec3 &axis) = 0;

protected:
  virtual ~NxUtilLib() = default;
};

NxUtilLib *NxGetUtilLib();
