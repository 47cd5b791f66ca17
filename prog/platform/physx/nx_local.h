// The stand-in's own types behind the PhysX interfaces, and the Bullet objects they own.
#pragma once

#include "nx_meshTree.h"
#include <NxPhysics.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btMinkowskiPenetrationDepthSolver.h>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nx
{
class SceneImpl;
class ActorImpl;
class ShapeImpl;

// Errors go to the SDK's output stream; the failing call then gives up.
void report(NxErrorCode code, const char *file, int line, const char *format, ...);
#define NX_ERROR(...) ::nx::report(NXE_INVALID_PARAMETER, __FILE__, __LINE__, __VA_ARGS__)
NxReal sdk_parameter(NxParameter param);

// Objects of the layer come from the SDK's allocator.
struct Allocated
{
  static void *operator new(size_t size);
  static void operator delete(void *p);
};

inline btVector3 bt(const NxVec3 &v) { return {v.x, v.y, v.z}; }
inline NxVec3 nxv(const btVector3 &v) { return {v.x(), v.y(), v.z()}; }
btTransform bt(const NxMat34 &m);
NxMat34 nxm(const btTransform &t);
NxMat33 nxm(const btMatrix3x3 &m);

class MaterialImpl final : public NxMaterial, public Allocated
{
public:
  MaterialImpl(SceneImpl &scene, NxMaterialIndex index, const NxMaterialDesc &desc) : scene(scene), index(index), desc(desc) {}
  NxMaterialIndex getMaterialIndex() override { return index; }
  void loadFromDesc(const NxMaterialDesc &d) override { desc = d; }
  void saveToDesc(NxMaterialDesc &d) const override { d = desc; }
  void setStaticFriction(NxReal v) override { desc.staticFriction = v; }
  void setDynamicFriction(NxReal v) override { desc.dynamicFriction = v; }
  void setRestitution(NxReal v) override { desc.restitution = v; }
  void setFrictionCombineMode(NxCombineMode m) override { desc.frictionCombineMode = m; }
  void setRestitutionCombineMode(NxCombineMode m) override { desc.restitutionCombineMode = m; }
  NxReal getStaticFriction() const override { return desc.staticFriction; }
  NxReal getDynamicFriction() const override { return desc.dynamicFriction; }
  NxReal getRestitution() const override { return desc.restitution; }
  NxScene &getScene() override;

  SceneImpl &scene;
  NxMaterialIndex index;
  NxMaterialDesc desc;
};

// Per triangle of a mesh, which of its edges (v0v1, v1v2, v2v0) and vertices lie inside a flat region:
// an edge between two triangles of one plane, a vertex all of whose edges are such.
constexpr uint8_t flat_edge(int k) { return uint8_t(1 << k); }
constexpr uint8_t flat_vertex(int k) { return uint8_t(8 << k); }
std::vector<uint8_t> flat_features(const std::vector<btVector3> &vertices, const std::vector<int> &indices);

// Boxes against meshes and heightfields, without the points a flat region's inner edges make.
struct BoxMeshCreateFunc final : btCollisionAlgorithmCreateFunc
{
  explicit BoxMeshCreateFunc(bool swapped) { m_swapped = swapped; }
  btCollisionAlgorithm *CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo &ci, const btCollisionObjectWrapper *w0,
    const btCollisionObjectWrapper *w1) override;
};

class TriangleMeshImpl final : public NxTriangleMesh, public Allocated
{
public:
  TriangleMeshImpl(std::vector<btVector3> vertices, std::vector<int> indices, std::vector<NxMaterialIndex> materials);
  ~TriangleMeshImpl() override;
  NxU32 getNbVertices() const override { return NxU32(vertices.size()); }
  NxU32 getNbTriangles() const override { return NxU32(indices.size() / 3); }
  NxU32 getReferenceCount() const override { return refs; }

  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::vector<NxMaterialIndex> materials; // empty, or one per triangle
  std::vector<uint8_t> flat; // flat_features of the triangles
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<MeshTree> tree; // every shape of the mesh shares it
  NxU32 refs = 0;
};

class HeightFieldImpl final : public NxHeightField, public Allocated
{
public:
  NxU32 getNbRows() const override { return rows; }
  NxU32 getNbColumns() const override { return columns; }
  NxU32 getReferenceCount() const override { return refs; }
  NxHeightFieldSample sample(NxU32 r, NxU32 c) const { return samples[size_t(r) * columns + c]; }

  NxU32 rows = 0, columns = 0;
  std::vector<NxHeightFieldSample> samples;
  NxU32 refs = 0;
};

// The wheel's own state.
struct WheelState
{
  NxWheelShapeDesc d;
  NxReal axleSpeed = 0;
  NxReal lastCompression = -1;
  NxShape *contactShape = nullptr;
  NxWheelContactData contact;
};

// A hit on the segment from..to: the fraction along it, the world normal and the mesh triangle.
struct RayHit
{
  ShapeImpl *shape = nullptr;
  btScalar fraction = 1;
  btVector3 normal{0, 1, 0};
  int feature = 0;
};
void fill_raycast_hit(const NxRay &ray, NxReal reach, const RayHit &h, NxRaycastHit &hit);

// One shape of an actor. Every kind but the wheel has a Bullet shape whose user pointer is this; the
// wheel operations answer only for wheels (isWheel).
class ShapeImpl final : public NxWheelShape, public Allocated
{
public:
  // Null, reported, for a bad description.
  static ShapeImpl *create(ActorImpl &actor, const NxShapeDesc &desc);
  ShapeImpl(ActorImpl &actor, const NxShapeDesc &desc);
  ~ShapeImpl() override;
  NxShapeType getType() const override { return type; }
  NxActor &getActor() const override;
  void setGroup(NxCollisionGroup g) override;
  NxCollisionGroup getGroup() const override { return group; }
  void setGroupsMask(const NxGroupsMask &m) override { mask = m; }
  NxGroupsMask getGroupsMask() const override { return mask; }
  void setMaterial(NxMaterialIndex index) override;
  NxMaterialIndex getMaterial() const override { return material; }
  void setLocalPose(const NxMat34 &pose) override;
  NxMat34 getLocalPose() const override { return local; }
  NxVec3 getLocalPosition() const override { return local.t; }
  NxMat34 getGlobalPose() const override;
  NxU32 getFlags() const override { return flags; }
  bool raycast(const NxRay &ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit &hit, bool firstHit) const override;
  NxWheelShape *isWheel() override { return wheel ? this : nullptr; }

  void setRadius(NxReal r) override { wheel->d.radius = r; }
  NxReal getRadius() const override { return wheel->d.radius; }
  void setSuspensionTravel(NxReal t) override { wheel->d.suspensionTravel = t; }
  NxReal getSuspensionTravel() const override { return wheel->d.suspensionTravel; }
  void setSuspension(const NxSpringDesc &s) override { wheel->d.suspension = s; }
  NxSpringDesc getSuspension() const override { return wheel->d.suspension; }
  void setInverseWheelMass(NxReal m) override { wheel->d.inverseWheelMass = m; }
  NxReal getInverseWheelMass() const override { return wheel->d.inverseWheelMass; }
  void setWheelFlags(NxU32 f) override { wheel->d.wheelFlags = f; }
  NxU32 getWheelFlags() const override { return wheel->d.wheelFlags; }
  void setMotorTorque(NxReal t) override { wheel->d.motorTorque = t; }
  NxReal getMotorTorque() const override { return wheel->d.motorTorque; }
  void setBrakeTorque(NxReal t) override { wheel->d.brakeTorque = t; }
  NxReal getBrakeTorque() const override { return wheel->d.brakeTorque; }
  void setSteerAngle(NxReal a) override { wheel->d.steerAngle = a; }
  NxReal getSteerAngle() const override { return wheel->d.steerAngle; }
  void setAxleSpeed(NxReal s) override { wheel->axleSpeed = s; }
  NxReal getAxleSpeed() const override { return wheel->axleSpeed; }
  void setLongitudalTireForceFunction(const NxTireFunctionDesc &f) override { wheel->d.longitudalTireForceFunction = f; }
  NxTireFunctionDesc getLongitudalTireForceFunction() const override { return wheel->d.longitudalTireForceFunction; }
  void setLateralTireForceFunction(const NxTireFunctionDesc &f) override { wheel->d.lateralTireForceFunction = f; }
  NxTireFunctionDesc getLateralTireForceFunction() const override { return wheel->d.lateralTireForceFunction; }
  void setUserWheelContactModify(NxUserWheelContactModify *c) override { wheel->d.wheelContactModify = c; }
  NxUserWheelContactModify *getUserWheelContactModify() override { return wheel->d.wheelContactModify; }
  NxShape *getContact(NxWheelContactData &data) const override;

  // The material of a feature (a mesh triangle) or of the shape.
  NxMaterialIndex featureMaterial(int feature) const;
  // One fixed step of a wheel's suspension, tyres and axle.
  void stepWheel(NxReal dt);
  // Takes a hit on this shape posed at pose that is nearer than hit's; a segment starting inside a box,
  // sphere or capsule hits at its start.
  bool castRay(const btTransform &pose, const btVector3 &from, const btVector3 &to, RayHit &hit) const;

  ActorImpl &actor;
  NxShapeType type;
  NxMat34 local;
  NxU32 flags;
  NxCollisionGroup group = 0;
  NxGroupsMask mask;
  NxMaterialIndex material = 0;
  btCollisionShape *shape = nullptr; // owned; null for wheels
  NxVec3 halfExtents; // a box's, as described (Bullet's own are shifted by the margin)
  std::unique_ptr<WheelState> wheel;
  TriangleMeshImpl *mesh = nullptr;
  HeightFieldImpl *field = nullptr;
  // A heightfield's own triangles.
  std::vector<btVector3> fieldVertices;
  std::vector<int> fieldIndices;
  std::vector<NxMaterialIndex> fieldMaterials;
  std::unique_ptr<btTriangleIndexVertexArray> fieldArray;
  std::unique_ptr<MeshTree> fieldTree;
  std::vector<uint8_t> fieldFlat;

  // flat_features of a mesh's or heightfield's triangles; empty for other shapes.
  const std::vector<uint8_t> &flatFeatures() const { return mesh ? mesh->flat : fieldFlat; }
};

class ActorImpl final : public NxActor, public Allocated
{
public:
  ActorImpl(SceneImpl &scene, const NxActorDesc &desc, NxU32 id);
  ~ActorImpl() override;
  NxScene &getScene() const override;
  void setGlobalPose(const NxMat34 &pose) override;
  void setGlobalPosition(const NxVec3 &pos) override;
  void moveGlobalPose(const NxMat34 &pose) override;
  NxMat34 getGlobalPose() const override;
  NxVec3 getGlobalPosition() const override { return getGlobalPose().t; }
  NxVec3 getCMassGlobalPosition() const override { return getGlobalPose().t; }
  bool isDynamic() const override { return dynamic; }
  void setLinearVelocity(const NxVec3 &v) override;
  void setAngularVelocity(const NxVec3 &v) override;
  NxVec3 getLinearVelocity() const override;
  NxVec3 getAngularVelocity() const override;
  NxVec3 getPointVelocity(const NxVec3 &worldPoint) const override;
  NxVec3 getLocalPointVelocity(const NxVec3 &localPoint) const override;
  void setMass(NxReal m) override;
  NxReal getMass() const override { return dynamic ? mass : 0; }
  void setMassSpaceInertiaTensor(const NxVec3 &inertia) override;
  NxVec3 getMassSpaceInertiaTensor() const override { return dynamic ? inertia : NxVec3(); }
  void raiseBodyFlag(NxBodyFlag flag) override { setBodyFlags(bodyFlags | flag); }
  void clearBodyFlag(NxBodyFlag flag) override { setBodyFlags(bodyFlags & ~NxU32(flag)); }
  bool readBodyFlag(NxBodyFlag flag) const override { return (bodyFlags & flag) != 0; }
  void setLinearDamping(NxReal v) override;
  void setAngularDamping(NxReal v) override;
  NxReal getLinearDamping() const override { return linearDamping; }
  NxReal getAngularDamping() const override { return angularDamping; }
  void setSleepEnergyThreshold(NxReal threshold) override;
  bool isSleeping() const override;
  void wakeUp(NxReal counter) override;
  void putToSleep() override;
  void addForce(const NxVec3 &force, NxForceMode mode, bool wakeup) override;
  void addForceAtPos(const NxVec3 &force, const NxVec3 &pos, NxForceMode mode, bool wakeup) override;
  void addForceAtLocalPos(const NxVec3 &force, const NxVec3 &localPos, NxForceMode mode, bool wakeup) override;
  void addLocalForceAtLocalPos(const NxVec3 &localForce, const NxVec3 &localPos, NxForceMode mode, bool wakeup) override;
  void addTorque(const NxVec3 &torque, NxForceMode mode, bool wakeup) override;
  NxShape *createShape(const NxShapeDesc &desc) override;
  void releaseShape(NxShape &shape) override;
  NxU32 getNbShapes() const override { return NxU32(shapes.size()); }
  NxShape *const *getShapes() const override { return shapes.data(); }
  NxCollisionGroup getGroup() const override { return actorGroup; }

  bool kinematic() const { return dynamic && (bodyFlags & NX_BF_KINEMATIC); }
  ShapeImpl *impl(NxShape *s) const;
  // Rebuilds the Bullet body's shape (after shapes change) and mass properties.
  void rebuildCollision();
  void applyMass();
  void applyDamping();
  void setBodyFlags(NxU32 flags);
  // Before each fixed step: kinematic targets, the angular-speed cap and the wheels.
  void beforeStep(NxReal dt);
  void addStatic(ShapeImpl &shape);
  void removeStatic(ShapeImpl &shape);

  SceneImpl &scene;
  NxU32 id;
  bool dynamic;
  NxU32 bodyFlags = 0;
  NxU32 actorFlags;
  NxCollisionGroup actorGroup;
  NxReal mass = 0;
  NxVec3 inertia;
  NxReal linearDamping = 0, angularDamping = 0.05f, maxAngularVelocity = -1;
  NxReal sleepEnergy = -1;
  std::vector<NxShape *> shapes;
  std::vector<ShapeImpl *> wheels;
  // A dynamic actor is one body of a compound of its solid shapes (a tiny placeholder child while it
  // has none); a static actor is one Bullet object per solid shape, at pose x local pose.
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;
  std::unique_ptr<btRigidBody> body;
  std::vector<std::unique_ptr<btRigidBody>> statics;
  NxMat34 staticPose;
  bool hasTarget = false;
  NxMat34 target;
};

class JointImpl final : public NxJoint, public Allocated
{
public:
  JointImpl(SceneImpl &scene, const NxJointDesc &desc);
  ~JointImpl() override;
  NxScene &getScene() const override;
  NxJointType getType() const override { return type; }
  void getActors(NxActor **a0, NxActor **a1) override
  {
    *a0 = actors[0];
    *a1 = actors[1];
  }

  // Brakes the relative turn about each damped axis of the joint frame: torque -c w_rel.
  void applyDampers(NxReal dt);

  SceneImpl &scene;
  NxJointType type;
  NxActor *actors[2];
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  NxReal dampers[3] = {0, 0, 0}; // about the frame's x, y and z axes
};

// One reported shape pair: its shapes and the patches of points with one normal each.
struct ContactPatch
{
  NxVec3 normal;
  std::vector<NxVec3> points;
  std::vector<NxReal> separations, forces;
  std::vector<NxU32> features0, features1;
};
struct ContactShapePair
{
  NxShape *shapes[2];
  std::vector<ContactPatch> patches;
};
struct ContactStream
{
  std::vector<ContactShapePair> pairs;
};

// Sliding contacts feel the dynamic friction of their materials, resting ones the static.
void update_contact_friction(btDispatcher &dispatcher);

// Bullet's world with the layer's own step between contact generation and the solver.
class World final : public btDiscreteDynamicsWorld
{
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
  void solveConstraints(btContactSolverInfo &info) override
  {
    update_contact_friction(*getDispatcher());
    btDiscreteDynamicsWorld::solveConstraints(info);
  }
};

class SceneImpl final : public NxScene, public Allocated
{
public:
  SceneImpl(NxPhysicsSDK &sdk, const NxSceneDesc &desc);
  ~SceneImpl() override;
  NxActor *createActor(const NxActorDesc &desc) override;
  void releaseActor(NxActor &actor) override;
  NxU32 getNbActors() const override { return NxU32(actors.size()); }
  NxActor **getActors() override { return actors.data(); }
  NxJoint *createJoint(const NxJointDesc &desc) override;
  void releaseJoint(NxJoint &joint) override;
  NxMaterial *createMaterial(const NxMaterialDesc &desc) override;
  void releaseMaterial(NxMaterial &material) override;
  NxMaterial *getMaterialFromIndex(NxMaterialIndex index) override;
  NxU32 getNbMaterials() const override;
  void setGravity(const NxVec3 &g) override;
  void getGravity(NxVec3 &g) override { g = desc.gravity; }
  void setUserContactReport(NxUserContactReport *r) override { report = r; }
  NxUserContactReport *getUserContactReport() const override { return report; }
  void setFilterOps(NxFilterOp a, NxFilterOp b, NxFilterOp c) override { ops[0] = a, ops[1] = b, ops[2] = c; }
  void setFilterBool(bool flag) override { filterBool = flag; }
  void setFilterConstant0(const NxGroupsMask &m) override { constants[0] = m; }
  void setFilterConstant1(const NxGroupsMask &m) override { constants[1] = m; }
  void setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool enable) override;
  bool getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const override;
  void setActorPairFlags(NxActor &a, NxActor &b, NxU32 flags) override;
  NxU32 getActorPairFlags(NxActor &a, NxActor &b) const override;
  void saveToDesc(NxSceneDesc &d) const override { d = desc; }
  NxPhysicsSDK &getPhysicsSDK() override { return sdk; }
  void simulate(NxReal elapsedTime) override;
  void flushStream() override {}
  bool fetchResults(NxSimulationStatus, bool, NxU32 *errorState) override;
  NxShape *raycastClosestShape(const NxRay &ray, NxRaycastHit &hit, NxReal maxDist, const NxGroupsMask *mask) override;

  // Whether two shapes may touch: different actors, pair not ignored, groups and masks pass.
  bool shapesCollide(const ShapeImpl &a, const ShapeImpl &b) const;
  bool masksPass(const NxGroupsMask &a, const NxGroupsMask &b) const;
  bool actorsMayCollide(const ActorImpl &a, const ActorImpl &b) const;
  const MaterialImpl &material(NxMaterialIndex index) const;
  bool materialExists(NxMaterialIndex index) const { return index < materials.size() && materials[index]; }
  void reportContacts(NxReal dt);
  // The nearest shape on the segment that accept lets through.
  bool castRay(const btVector3 &from, const btVector3 &to, const std::function<bool(const ShapeImpl &)> &accept, RayHit &hit);

  NxPhysicsSDK &sdk;
  NxSceneDesc desc;
  NxUserContactReport *report = nullptr;
  NxFilterOp ops[3] = {NX_FILTEROP_AND, NX_FILTEROP_AND, NX_FILTEROP_AND};
  bool filterBool = false;
  NxGroupsMask constants[2];
  NxU32 groupFlags[32];
  std::map<std::pair<NxU32, NxU32>, NxU32> pairFlags; // by actor ids, lower first
  std::map<std::pair<NxU32, NxU32>, bool> touching;
  std::vector<MaterialImpl *> materials;
  std::vector<NxActor *> actors;
  std::vector<NxActor *> stepActors; // the actors of one step: callbacks may add or release actors
  std::vector<JointImpl *> joints;
  NxU32 nextActorId = 1;
  NxReal pending = 0;
  bool stepped = false;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // Round shapes touch a convex in one point: no perturbed extra points for them.
  btMinkowskiPenetrationDepthSolver depthSolver;
  btConvexConvexAlgorithm::CreateFunc roundConvex{&depthSolver};
  BoxMeshCreateFunc boxMesh{false}, meshBox{true};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;
};

// The user pointer of an actor's placeholder child.
extern char placeholder_mark;
inline ShapeImpl *layer_shape(const btCollisionShape *s)
{
  void *p = s->getUserPointer();
  return p == &placeholder_mark ? nullptr : static_cast<ShapeImpl *>(p);
}
ActorImpl &actor_of(const btCollisionObject *object);
// The layer's shape of a Bullet object's shape or of its compound child.
ShapeImpl *shape_of(const btCollisionObject *object, int childIndex);
// The layer's shape behind a Bullet wrapper chain (a compound child or a mesh triangle), or null.
ShapeImpl *shape_of(const btCollisionObjectWrapper *wrap);
void install_callbacks();
// Reads one cooked mesh; null (reported) for bad data.
TriangleMeshImpl *read_cooked_mesh(const NxStream &stream);
} // namespace nx
