// The SDK object: parameters, the allocator every block of the layer and of Bullet comes from, the
// error path, scenes, meshes and heightfields.
#include "nx_local.h"
#include <LinearMath/btAlignedAllocator.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace nx
{
namespace
{
// Owns the scenes, meshes and heightfields it creates. Shapes count their use of a mesh or field
// in refs, and releaseOwned refuses to delete one while that count is above zero.
class SdkImpl final : public NxPhysicsSDK
{
public:
  SdkImpl(NxUserAllocator *a, NxUserOutputStream *o) : allocator(a), output(o)
  {
    params[NX_SKIN_WIDTH] = 0.025f;
    params[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    params[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    params[NX_BOUNCE_THRESHOLD] = -2;
    params[NX_DYN_FRICT_SCALING] = params[NX_STA_FRICT_SCALING] = 1;
    params[NX_MAX_ANGULAR_VELOCITY] = 7;
  }
  void release() override;
  bool setParameter(NxParameter p, NxReal v) override
  {
    // The cast turns negative values into large ones, so one comparison covers both ends of the
    // range. NaN and infinity are refused as well.
    if (unsigned(p) >= NX_PARAMS_NUM_VALUES || !std::isfinite(v))
    {
      NX_ERROR("setParameter: bad parameter %d", int(p));
      return false;
    }
    params[p] = v;
    return true;
  }
  NxReal getParameter(NxParameter p) const override { return unsigned(p) < NX_PARAMS_NUM_VALUES ? params[p] : 0; }
  NxScene *createScene(const NxSceneDesc &desc) override
  {
    if (!desc.isValid())
    {
      NX_ERROR("createScene: desc.isValid() failed");
      return nullptr;
    }
    SceneImpl *s = new SceneImpl(*this, desc);
    scenes.push_back(s);
    return s;
  }
  void releaseScene(NxScene &scene) override
  {
    // A scene that is not in the list is left alone, so nothing is deleted that this object does
    // not own.
    for (size_t i = 0; i < scenes.size(); i++)
      if (scenes[i] == &scene)
      {
        delete scenes[i];
        scenes.erase(scenes.begin() + i);
        return;
      }
  }
  NxU32 getNbScenes() const override { return NxU32(scenes.size()); }
  NxTriangleMesh *createTriangleMesh(const NxStream &stream) override;
  void releaseTriangleMesh(NxTriangleMesh &mesh) override { releaseOwned(meshes, &mesh); }
  NxHeightField *createHeightField(const NxHeightFieldDesc &desc) override;
  void releaseHeightField(NxHeightField &field) override { releaseOwned(fields, &field); }

  template <class T, class U>
  void releaseOwned(std::vector<T *> &list, U *item)
  {
    // The pointers are compared as the interface type U, while the delete goes through the
    // implementation type T.
    for (size_t i = 0; i < list.size(); i++)
      if (list[i] == item)
      {
        if (list[i]->refs)
        {
          NX_ERROR("release: the object is still used by %u shapes", list[i]->refs);
          return;
        }
        delete list[i];
        list.erase(list.begin() + i);
        return;
      }
  }

  // Borrowed, never deleted here. A null allocator means the C heap, and a null output drops the
  // messages.
  NxUserAllocator *allocator;
  NxUserOutputStream *output;
  NxReal params[NX_PARAMS_NUM_VALUES] = {};
  std::vector<SceneImpl *> scenes;
  std::vector<TriangleMeshImpl *> meshes;
  std::vector<HeightFieldImpl *> fields;
};

// The one SDK object, null before creation and after release. The allocation functions, report and
// sdk_parameter all go through it.
SdkImpl *the_sdk = nullptr;

void *user_alloc(size_t size) { return the_sdk && the_sdk->allocator ? the_sdk->allocator->malloc(size) : std::malloc(size); }
// Chooses the heap by the state at the time of the call, not by where the block came from. A block
// must therefore be freed under the same allocator it was taken from, which is why release deletes
// everything before it clears the_sdk.
void user_free(void *p)
{
  if (the_sdk && the_sdk->allocator)
    the_sdk->allocator->free(p);
  else
    std::free(p);
}

void SdkImpl::release()
{
  // Scenes go first: their shapes lower the refs of meshes and fields on destruction and use their
  // trees, so those must still exist.
  for (SceneImpl *s : scenes)
    delete s;
  for (TriangleMeshImpl *m : meshes)
    delete m;
  for (HeightFieldImpl *f : fields)
    delete f;
  scenes.clear(), meshes.clear(), fields.clear();
  // The object itself came from the C heap: the allocator it names may be gone after this.
  the_sdk = nullptr;
  // Null arguments put Bullet back on its default allocation functions, so later Bullet calls do
  // not reach the user's allocator.
  btAlignedAllocSetCustom(nullptr, nullptr);
  // Matches the placement new in NxCreatePhysicsSDK: the destructor is called by hand and the
  // memory goes back with free. A plain delete would pair the wrong functions.
  this->~SdkImpl();
  std::free(this);
}
} // namespace

void *Allocated::operator new(size_t size) { return user_alloc(size); }
void Allocated::operator delete(void *p) { user_free(p); }

void report(NxErrorCode code, const char *file, int line, const char *format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  // Messages longer than 511 characters are cut off, still zero-terminated.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (the_sdk && the_sdk->output)
    the_sdk->output->reportError(code, text, file, line);
}

NxReal sdk_parameter(NxParameter param) { return the_sdk ? the_sdk->params[param] : 0; }

NxTriangleMesh *SdkImpl::createTriangleMesh(const NxStream &stream)
{
  TriangleMeshImpl *mesh = read_cooked_mesh(stream);
  // Only a mesh that was read is listed; on failure the caller gets the null and the list never
  // holds one.
  if (mesh)
    meshes.push_back(mesh);
  return mesh;
}

NxHeightField *SdkImpl::createHeightField(const NxHeightFieldDesc &desc)
{
  if (!desc.isValid())
  {
    NX_ERROR("createHeightField: desc.isValid() failed");
    return nullptr;
  }
  HeightFieldImpl *f = new HeightFieldImpl;
  f->rows = desc.nbRows;
  f->columns = desc.nbColumns;
  // Widened before multiplying, so large row and column counts are not multiplied in 32 bits on a
  // 64-bit build.
  f->samples.resize(size_t(desc.nbRows) * desc.nbColumns);
  const uint8_t *src = static_cast<const uint8_t *>(desc.samples);
  // Copies four bytes per sample, stepping by the caller's stride: with a stride of 8, sample 3 is
  // read at byte 24. The caller's buffer is not needed afterwards.
  for (size_t i = 0; i < f->samples.size(); i++)
    std::memcpy(&f->samples[i], src + i * desc.sampleStride, 4);
  fields.push_back(f);
  return f;
}
} // namespace nx

NxPhysicsSDK *NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator *allocator, NxUserOutputStream *outputStream,
  const NxPhysicsSDKDesc &, NxSDKCreateError *errorCode)
{
  using namespace nx;
  NxSDKCreateError error = NXCE_NO_ERROR;
  // A wrong version answers null even if the SDK exists. A second call with the right version
  // returns the existing object and ignores its allocator and stream.
  if (sdkVersion != NX_PHYSICS_SDK_VERSION)
    error = NXCE_WRONG_VERSION;
  else if (!the_sdk)
  {
    the_sdk = new (std::malloc(sizeof(SdkImpl))) SdkImpl(allocator, outputStream);
    // Set only once the_sdk is in place, because user_alloc finds the user's allocator through it.
    btAlignedAllocSetCustom(user_alloc, user_free);
    install_callbacks();
  }
  if (errorCode)
    *errorCode = error;
  return error == NXCE_NO_ERROR ? the_sdk : nullptr;
}

void NxJointDesc::setGlobalAnchor(const NxVec3 &anchor)
{
  // A missing actor stands for the world, so the anchor stays as given. For an unrotated actor at
  // (5, 0, 0), the anchor (7, 0, 0) becomes (2, 0, 0).
  for (int i = 0; i < 2; i++)
    localAnchor[i] = actor[i] ? actor[i]->getGlobalPose().rigidInverse() * anchor : anchor;
}

void NxJointDesc::setGlobalAxis(const NxVec3 &axis)
{
  NxVec3 a = axis;
  a.normalize();
  // Any unit normal of the axis.
  NxVec3 n = std::fabs(a.x) < 0.9f ? NxVec3(1, 0, 0).cross(a) : NxVec3(0, 1, 0).cross(a);
  n.normalize();
  for (int i = 0; i < 2; i++)
  {
    // The transpose of a rotation is its inverse. Only the rotation is used, since directions do
    // not move with the actor's position.
    NxMat33 inv = actor[i] ? actor[i]->getGlobalPose().M.transposed() : NxMat33();
    localAxis[i] = inv * a;
    localNormal[i] = inv * n;
  }
}

namespace
{
class UtilLib final : public NxUtilLib
{
public:
  void NxJointDesc_SetGlobalAnchor(NxJointDesc &desc, const NxVec3 &anchor) override { desc.setGlobalAnchor(anchor); }
  void NxJointDesc_SetGlobalAxis(NxJointDesc &desc, const NxVec3 &axis) override { desc.setGlobalAxis(axis); }
};
} // namespace

NxUtilLib *NxGetUtilLib()
{
  static UtilLib lib;
  return &lib;
}
