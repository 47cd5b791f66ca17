// The engine's rigid-body physics over the PhysX SDK: the process-wide SDK object with its allocator
// (two fixed-block pools), output stream and contact report, and the physical world (one SDK scene per
// level with its step, default material, SDK materials, class collision switches and the level's static
// collision: cooked meshes of the level file and the heightmap land's heightfield).
#pragma once
#include <NxPhysics.h>
#include <math/mvu_math3d.h>
#include <generic/mvu_dynArray.h>
#include <nameMap/mvu_nameMap.h>
#include <stdint.h>

class PhysBody;
class IGenLoad;
class HeightmapLand;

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

// The SDK reads cooked meshes from an engine load stream through this; stores write nothing. Read
// errors are the load stream's (fatal).
class PhysMeshStream final : public NxStream
{
public:
  explicit PhysMeshStream(IGenLoad *load_stream) : stream(load_stream) {}
  NxU8 readByte() const override;
  NxU16 readWord() const override;
  NxU32 readDword() const override;
  NxF32 readFloat() const override;
  NxF64 readDouble() const override;
  void readBuffer(void *buffer, NxU32 size) const override;
  NxStream &storeByte(NxU8) override { return *this; }
  NxStream &storeWord(NxU16) override { return *this; }
  NxStream &storeDword(NxU32) override { return *this; }
  NxStream &storeFloat(NxF32) override { return *this; }
  NxStream &storeDouble(NxF64) override { return *this; }
  NxStream &storeBuffer(const void *, NxU32) override { return *this; }

private:
  IGenLoad *stream;
};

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

  // A level's static-mesh section ("NXRT"), the stream at its data: a static actor per present mesh
  // with its material's SDK material and class. False, with only the version read, for a version other
  // than 3; the material names replace the world's.
  bool loadStaticMeshes(IGenLoad &stream);
  // The land's heightfield as a static actor at the land's origin, reading the chunks not loaded yet;
  // the two integers are not used. False for a land that makes no heightfield: fewer than 2 samples
  // along x or z, samples beyond its chunks or a 32-bit size, a cell size that is not positive.
  bool createHeightfield(HeightmapLand &land, int, int);

  NxScene *getScene() const { return scene; }
  NxMaterial *getDefaultMaterial() const { return defaultMaterial; }
  NameMap &staticMeshMaterialNames() { return staticMeshMaterials; }

private:
  NxScene *scene = nullptr;
  NxMaterial *defaultMaterial = nullptr;
  NameMap staticMeshMaterials;
  // SDK objects of the level collision, released with the scene.
  Tab<NxTriangleMesh *> levelMeshes;
  Tab<NxHeightField *> levelFields;
};

// The land's width x depth samples in the heightfield's layout, sample (x, z) at x * depth + z: even
// cells fill 2 x 2 blocks from their corners, hole cells with hole samples (height -32767, both
// materials 127); the last sample line of an odd width or depth is filled sample by sample.
void fill_heightfield_samples(HeightmapLand &land, NxHeightFieldSample *samples);

inline NxVec3 to_nx(const Point3 &p) { return {p.x, p.y, p.z}; }
inline Point3 to_point3(const NxVec3 &v) { return {v.x, v.y, v.z}; }
NxMat34 to_nx(const TMatrix &tm);
TMatrix to_tmatrix(const NxMat34 &m);
