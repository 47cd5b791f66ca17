// The engine's rigid-body physics over the PhysX SDK: the process-wide SDK object with its allocator
// (two fixed-block pools), output stream and contact report, and the physical world (one SDK scene per
// level with its step, default material, SDK materials and class collision switches).
#pragma once
#include <NxPhysics.h>
#include <math/mvu_math3d.h>
#include <nameMap/mvu_nameMap.h>
#include <stdint.h>

class PhysBody;

// Fixed-size blocks from one aligned allocation; bit b of word w marks block w * 32 + b in use.
struct PhysBlockPool
{
  uint8_t *blocks = nullptr;
  uint32_t *bitmap = nullptr;
  int32_t capacity = 0, used = 0;
  uint16_t firstWord = 0, endWord = 0;
  void *raw = nullptr;
  int32_t blockSize = 0;

  void init(int32_t block_size);
  void release();
  // Null when every block is in use.
  void *take();
  bool owns(const void *p) const;
  void give(void *p);
};

// Requests of up to 8 bytes and of exactly 64 bytes come from the pools, the rest (and the overflow
// of a full pool) from the engine's standard allocator.
class PhysSdkAllocator final : public NxUserAllocator
{
public:
  void *mallocDEBUG(size_t size, const char *, int) override { return malloc(size); }
  void *malloc(size_t size) override;
  void *realloc(void *memory, size_t size) override;
  void free(void *memory) override;
  void check() override {}

  PhysBlockPool pool8, pool64;
};

// SDK errors below its information codes and every assertion end the program.
class PhysSdkOutputStream final : public NxUserOutputStream
{
public:
  void reportError(NxErrorCode code, const char *message, const char *file, int line) override;
  NxAssertResponse reportAssertViolation(const char *message, const char *file, int line) override;
  void print(const char *) override {}
};

// The receiver of a body's contacts; normal and impulses as seen from the listener's body.
class PhysContactListener
{
public:
  virtual void onContact(PhysBody *other, const Point3 &point, const Point3 &normal, int ownMaterial, int otherMaterial,
    const Point3 &normalImpulse, const Point3 &frictionImpulse, const Point3 &ownVelocity, const Point3 &otherVelocity) = 0;

protected:
  ~PhysContactListener() = default;
};

// Hands each reported point to the listeners of the two bodies.
class PhysContactReport final : public NxUserContactReport
{
public:
  void onContactNotify(NxContactPair &pair, NxU32 events) override;
};

void physics_init();
void physics_shutdown();
// Null before physics_init.
NxPhysicsSDK *physics_sdk();
PhysSdkAllocator &physics_allocator();

class PhysWorld
{
public:
  // The fourth value is not used.
  PhysWorld(float static_friction, float dynamic_friction, float restitution, float ignored);
  ~PhysWorld();
  PhysWorld(const PhysWorld &) = delete;
  PhysWorld &operator=(const PhysWorld &) = delete;

  // One synchronous step; returns when the SDK has finished it.
  void simulate(float dt);
  NxMaterialIndex createMaterial(float static_friction, float dynamic_friction, float restitution, float ignored);
  // Switches collision between the classes of the physical materials owning the two SDK materials.
  void setMaterialsCollide(int sdk_material_a, int sdk_material_b, bool enable);
  // An SDK material per physical material (friction and restitution of its record with material 0)
  // and the collide switch of every class pair.
  void createPhysMatMaterials();

  NxScene *getScene() const { return scene; }
  NxMaterial *getDefaultMaterial() const { return defaultMaterial; }
  NameMap &staticMeshMaterialNames() { return staticMeshMaterials; }

private:
  NxScene *scene = nullptr;
  NxMaterial *defaultMaterial = nullptr;
  NameMap staticMeshMaterials;
};

inline NxVec3 to_nx(const Point3 &p) { return {p.x, p.y, p.z}; }
inline Point3 to_point3(const NxVec3 &v) { return {v.x, v.y, v.z}; }
NxMat34 to_nx(const TMatrix &tm);
TMatrix to_tmatrix(const NxMat34 &m);
