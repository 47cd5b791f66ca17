// The ray-tracer registry: slots, per-face physical materials turned into face flags, and the
// queries over every tracer.
#include <scene/mvu_sceneRayTracers.h>

#include <ioSys/mvu_genIo.h>
#include <nameMap/mvu_nameMap.h>
#include <scene/mvu_physMat.h>
#include <scene/mvu_rtDumpFormat.h>

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

// Keeps loaded ray tracers in reusable slots and puts ray and capsule queries to the filled ones.
// A load reads the dump, the per-face name indices and the name map in stream order, turns the
// indices into material ids and writes the materials' collision classes into the tracer's face
// flags. Entries and ids are parallel arrays sharing one index, and a null tracer marks a free
// slot.
static_assert(std::endian::native == std::endian::little, "face material indices are read as stored");

using namespace rtdump;

namespace
{
// Collision classes of a material, as face flag bits 2-7.
uint32_t material_flags(const PhysMaterial &m)
{
  // The physics bit is inverted: it is set when the material does not collide, so a material with
  // all classes off yields FACE_NO_PHYSICS, not 0.
  return (m.physicsCollision ? 0 : FACE_NO_PHYSICS) | (m.charactersCollision ? FACE_CHARACTERS : 0) |
    (m.cameraCollision ? FACE_CAMERA : 0) | (m.bulletsCollision ? FACE_BULLETS : 0) |
    (m.charactersCollision2 ? FACE_CHARACTERS2 : 0) | (m.charactersCollision3 ? FACE_CHARACTERS3 : 0);
}

void apply_material_flags(StaticSceneRayTracer &rt, const int32_t *mats)
{
  // Worked out once per material, as the callback below looks it up for each reference. That
  // lookup has no range check, so values in mats must be below materialCount.
  std::vector<uint32_t> flags(PhysMat::materialCount());
  for (size_t m = 0; m < flags.size(); m++)
    flags[m] = material_flags(PhysMat::getMaterial(int(m)));
  rt.rewriteFaceFlags([&](uint32_t ref) { return (ref >> REF_FLAGS_SHIFT & 0xFu) | flags[mats[ref & REF_FACE_MASK]]; });
}
} // namespace

void SceneRayTracerEntry::destroy()
{
  delete tracer;
  tracer = nullptr;
  data_allocator->free(physMats);
  physMats = nullptr;
  physMatCount = 0;
}

void SceneRayTracerEntry::load(IGenLoad &cb)
{
  destroy();
  auto rt = std::make_unique<StaticSceneRayTracer>();
  if (!rt->loadDumpBlock(cb))
    return;
  const int faces = rt->getFaceCount();
  // The count is the image's own, so the array is no larger than what the stream delivered.
  std::unique_ptr<int32_t, void (*)(int32_t *)> mats(
    static_cast<int32_t *>(data_allocator->alloc(size_t(faces) * 4 + 4)), [](int32_t *p) { data_allocator->free(p); });
  cb.read(mats.get(), faces * 4);
  NameMap names(data_allocator);
  names.load(cb);
  std::vector<int32_t> nameMats(names.nameCount());
  for (int i = 0; i < names.nameCount(); i++)
    nameMats[i] = PhysMat::getMaterialId(names.getName(i));
  // The unsigned cast sends negative indices out of range too: with three names, 2 gives
  // nameMats[2], while 3 and -1 give material 0.
  for (int i = 0; i < faces; i++)
    mats.get()[i] = uint32_t(mats.get()[i]) < nameMats.size() ? nameMats[mats.get()[i]] : 0;
  if (PhysMat::materialCount())
    apply_material_flags(*rt, mats.get());
  tracer = rt.release();
  physMats = mats.release();
  physMatCount = faces;
}

SceneRayTracers::SceneRayTracers() : entries(data_allocator), ids(data_allocator) {}

SceneRayTracers::~SceneRayTracers() { clear(); }

int SceneRayTracers::allocSlot()
{
  for (int i = 0; i < entries.size(); i++)
    if (!entries[i].tracer)
      return i;
  const SceneRayTracerEntry empty{nullptr, nullptr, 0};
  ids.append(-1);
  return entries.append(empty);
}

int SceneRayTracers::addFromStream(IGenLoad &cb, int id)
{
  // If the load fails, the slot stays empty for a later allocSlot to reuse, and changeCounter does
  // not move.
  const int i = allocSlot();
  entries[i].load(cb);
  if (!entries[i].tracer)
    return -1;
  changeCounter++;
  ids[i] = id;
  return i;
}

void SceneRayTracers::removeById(int id)
{
  for (int i = 0; i < entries.size(); i++)
    if (entries[i].tracer && ids[i] == id)
    {
      changeCounter++;
      ids[i] = -1;
      entries[i].destroy();
      int n = entries.size();
      // Only empty slots at the end are dropped, so the indices of the remaining tracers hold:
      // with slots A, empty, B, removing B leaves one slot, removing A leaves three.
      while (n > 0 && !entries[n - 1].tracer)
        n--;
      entries.count = ids.count = n;
      return;
    }
}

void SceneRayTracers::clear()
{
  changeCounter++;
  for (SceneRayTracerEntry &e : entries)
    e.destroy();
  entries.clear();
  ids.clear();
}

// t goes from one tracer to the next, and found runs for each tracer that reports a face, so a
// callback must overwrite its outputs: the last call stands.
template <class Found>
bool SceneRayTracers::traceAll(const Point3 &origin, const Point3 &dir, float &t, Found &&found)
{
  bool hit = false;
  for (const SceneRayTracerEntry &e : entries)
    if (e.tracer)
    {
      const int face = e.tracer->traceRay(origin, dir, t);
      if (face >= 0)
      {
        hit = true;
        found(e, face);
      }
    }
  return hit;
}

bool SceneRayTracers::traceRay(const Point3 &origin, const Point3 &dir, float &t)
{
  return traceAll(origin, dir, t, [](const SceneRayTracerEntry &, int) {});
}

bool SceneRayTracers::traceRayMat(const Point3 &origin, const Point3 &dir, float &t, int &phys_mat)
{
  return traceAll(origin, dir, t, [&](const SceneRayTracerEntry &e, int face) { phys_mat = e.physMats[face]; });
}

bool SceneRayTracers::traceRayMatNorm(const Point3 &origin, const Point3 &dir, float &t, int &phys_mat, Point3 &normal)
{
  return traceAll(origin, dir, t, [&](const SceneRayTracerEntry &e, int face) {
    phys_mat = e.physMats[face];
    normal = e.tracer->getFaceRecords()[face].normal;
  });
}

bool SceneRayTracers::rayHit(const Point3 &origin, const Point3 &dir, float length)
{
  // length counts in multiples of dir, so it is scaled as dir is normalized: dir (0, 0, 2) with
  // length 5 becomes (0, 0, 1) with distance 10. A zero dir is passed on undivided.
  const float len = dir.length();
  const Point3 unit = len != 0 ? Point3(dir.x / len, dir.y / len, dir.z / len) : dir;
  return rayHitNormalized(origin, unit, length * len);
}

bool SceneRayTracers::rayHitNormalized(const Point3 &origin, const Point3 &unit_dir, float distance)
{
  for (const SceneRayTracerEntry &e : entries)
    if (e.tracer && e.tracer->rayHit(origin, unit_dir, distance))
      return true;
  return false;
}

bool SceneRayTracers::clipCapsule(const CapsuleQuery &q, Point3 &sphere_point, Point3 &face_point, float &separation, const Point3 &side)
{
  // No early exit: the tracers share the result references, so a later one starts from what
  // earlier ones left there.
  bool improved = false;
  for (const SceneRayTracerEntry &e : entries)
    if (e.tracer && e.tracer->clipCapsule(q, sphere_point, face_point, separation, side) >= 0)
      improved = true;
  return improved;
}
