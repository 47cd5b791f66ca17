// Physics resources and physics objects: a PhysicsResource describes named bodies (pose, mass,
// inertia, material, frames, spheres, capsules, boxes) and ball and hinge joints; a PhysSystem is its
// instantiation in a world; a PhysSystemInstance couples one with render instances whose nodes follow
// the bodies.
#pragma once
#include <generic/mvu_DObject.h>
#include <ioSys/mvu_genIo.h>
#include <phys/mvu_physBody.h>
#include <string>
#include <vector>

class GeomNodeTree;
struct GeomNode;

class PhysicsResource : public DObject
{
public:
  static const unsigned classId = 0xABEFB687;
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "PhysicsResource"; }
  // Reads the chunk stream into an empty resource. False for sizes or string lengths that overrun
  // their chunk and for joints naming a body the resource does not have.
  bool load(IGenLoad &stream);

  struct Frame
  {
    TMatrix tm;
    std::string name;
  };
  struct Sphere
  {
    Point3 center;
    float radius;
  };
  struct Box
  {
    TMatrix tm;
    Point3 size; // full sizes
  };
  struct Capsule
  {
    Point3 center, halfAxis; // tip to tip from center - halfAxis to center + halfAxis
    float radius;
  };
  struct Body
  {
    std::string name;
    TMatrix tm, invTm;
    float mass = 0;
    Point3 inertia;
    std::string material;
    std::vector<Frame> frames;
    std::vector<Sphere> spheres;
    std::vector<Box> boxes;
    std::vector<Capsule> capsules;
  };
  struct BallJoint
  {
    int bodyA, bodyB;
    TMatrix tm; // in the resource's space: translation = anchor, x axis = twist axis
    Point3 lowerLimits, upperLimits;
    float swingDamping, twistDamping;
    std::string name;
  };
  struct HingeJoint
  {
    int bodyA, bodyB;
    Point3 anchor, axis, unused1, unused2;
    float unused3, damping;
    std::string name;
  };

  std::vector<Body> bodies;
  std::vector<BallJoint> ballJoints;
  std::vector<HingeJoint> hingeJoints;
};

// The resource-file reader of the "MorvuPhysics" class; registered again on every call.
void register_physics_resource_factory();

class PhysSystem
{
public:
  PhysSystem(PhysicsResource *resource, PhysWorld *world, float sleep_energy);
  ~PhysSystem();
  PhysSystem(const PhysSystem &) = delete;
  PhysSystem &operator=(const PhysSystem &) = delete;

  // Teleports every body to tm x its resource pose (kinematic ones too).
  void setTm(const TMatrix &tm);
  void updateFrames();
  // The world matrix of the first frame of that name (bodies, then frames, in order), or null.
  const TMatrix *findFrameTm(const char *name) const;
  void setGroupsMask(uint32_t mask);

  int bodyCount() const { return int(bodies.size()); }
  PhysBody *getBody(int i) const { return bodies[i].body; }
  int jointCount() const { return int(joints.size()); }
  PhysJoint *getJoint(int i) const { return joints[i]; }
  PhysicsResource *getResource() const { return resource; }

private:
  void createBody(const PhysicsResource::Body &record, PhysWorld *world);
  struct BodyEntry
  {
    PhysBody *body;
    std::vector<TMatrix> frames; // world matrices of the record's frames
  };
  PhysicsResource *resource;
  std::vector<BodyEntry> bodies;
  std::vector<PhysJoint *> joints; // ball joints, then hinge joints
};

// A render instance as a physics object drives it: named nodes whose matrices it sets.
class PhysRenderInstance
{
public:
  virtual ~PhysRenderInstance() = default;
  virtual int nodeCount() = 0;
  virtual const char *nodeName(int node) = 0;
  virtual void setNodeTm(int node, const TMatrix &tm) = 0;
  virtual void setMainNode(int node) = 0;
  virtual void finishNodeUpdate() {}
  virtual void beforeRender() {}
  // The box the owner culled the whole object by.
  virtual void setBoundingBox(const BBox3 &) {}
  // The light the model is drawn in: 27 spherical-harmonics coefficients (nine colours).
  virtual void setLighting(const float *) {}
  virtual void render() {}
  virtual void renderTrans() {}
};
// Makes the render instance of a model resource; until the renderer installs one, models get none.
typedef PhysRenderInstance *(*PhysRenderInstanceMaker)(DObject *model);
void set_phys_render_instance_maker(PhysRenderInstanceMaker maker);
// The installed maker's instance of the model; null without a maker or a model.
PhysRenderInstance *make_phys_render_instance(DObject *model);

// What a physics-object game resource holds: its render models, its physics and an optional node tree.
struct PhysObjSource
{
  std::vector<DObject *> models; // null entries are skipped
  PhysicsResource *physics = nullptr;
  GeomNodeTree *nodeTree = nullptr;
};

class PhysSystemInstance
{
public:
  ~PhysSystemInstance() { clear(); }
  void setTm(const TMatrix &tm);
  void updateRenderInstance();
  void beforeRender();
  void render();
  void renderTrans();
  void setRenderModel(int index, DObject *model);
  void clear();

  PhysSystem *getSystem() const { return system; }
  GeomNodeTree *getNodeTree() const { return nodeTree; }
  int partCount() const { return int(parts.size()); }
  PhysRenderInstance *getPart(int i) const { return parts[i].instance; }

private:
  friend PhysSystemInstance *create_phys_system_instance(const PhysObjSource *, PhysWorld *, const TMatrix *);
  struct Part
  {
    PhysRenderInstance *instance = nullptr;
    std::vector<const TMatrix *> frameTm;
    std::vector<GeomNode *> node;
    std::vector<int> nodeIndex;
  };
  void bindNodes(Part &part);
  void writeNode(Part &part, int j, const TMatrix &tm);
  const PhysObjSource *source = nullptr;
  std::vector<Part> parts;
  PhysSystem *system = nullptr;
  GeomNodeTree *nodeTree = nullptr;
};

// Null when source or world is null.
PhysSystemInstance *create_phys_system_instance(const PhysObjSource *source, PhysWorld *world, const TMatrix *tm = nullptr);
