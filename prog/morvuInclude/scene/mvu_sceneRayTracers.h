// The registry of a level's static-scene ray tracers: one per ray-tracer section of the level dump
// (or of a streamed part), each with a physical material per face that decides which queries see
// the face. Queries run over every tracer so that callers see one scene. Main thread only.
#pragma once
#include <generic/mvu_dynArray.h>
#include <scene/mvu_staticSceneRayTracer.h>

class IGenLoad;

// Section tag of the level dump: the bytes 00 'F' 'R' 'T'.
inline constexpr int32_t RAYTRACER_SECTION_TAG = 0x54524600;

struct SceneRayTracerEntry
{
  StaticSceneRayTracer *tracer; // owned; null = free entry
  int32_t *physMats;            // per face, owned
  int32_t physMatCount;

  // Reads a ray-tracer section payload: the tracer block, the face material indices and the name
  // table. Leaves the entry empty when the block is not an "RTdump" of this version.
  void load(IGenLoad &cb);
  void destroy();
};

class SceneRayTracers
{
public:
  SceneRayTracers();
  ~SceneRayTracers();
  SceneRayTracers(const SceneRayTracers &) = delete;
  SceneRayTracers &operator=(const SceneRayTracers &) = delete;

  // The level loader's handler of a ray-tracer section (the section's stream, positioned at its
  // payload): the index of the entry that now holds the tracer, or -1 when none could be read.
  int addFromStream(IGenLoad &cb, int id);
  // Removes the first tracer with this id (a streamed part's, or the dump's).
  void removeById(int id);
  void clear();

  bool traceRay(const Point3 &origin, const Point3 &dir, float &t);
  bool traceRayMat(const Point3 &origin, const Point3 &dir, float &t, int &phys_mat);
  bool traceRayMatNorm(const Point3 &origin, const Point3 &dir, float &t, int &phys_mat, Point3 &normal);
  bool rayHit(const Point3 &origin, const Point3 &dir, float length);
  bool rayHitNormalized(const Point3 &origin, const Point3 &unit_dir, float distance);
  bool clipCapsule(const CapsuleQuery &q, Point3 &sphere_point, Point3 &face_point, float &separation, const Point3 &side);

  // Read directly by the car-shadow drawing.
  int entryCount() const { return entries.size(); }
  const SceneRayTracerEntry &getEntry(int i) const { return entries[i]; }
  int getId(int i) const { return ids[i]; }
  int getChangeCounter() const { return changeCounter; }

private:
  Tab<SceneRayTracerEntry> entries;
  Tab<int32_t> ids;
  int changeCounter = 0;

  int allocSlot();
  template <class Found>
  bool traceAll(const Point3 &origin, const Point3 &dir, float &t, Found &&found);
};
