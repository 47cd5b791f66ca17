// The static-scene ray tracer: nearest-hit and any-hit rays, the deepest contact of a moving sphere
// and the faces near a box, over one level's (or streamed part's) static collision triangles read
// from an "RTdump" image that is used in place. Physical materials and queries over all of a level's
// tracers are the registry's (scene/mvu_sceneRayTracers.h). Queries share per-face visit bits: one
// query at a time, main thread only.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <cstdint>
#include <vector>

class IGenLoad;

// A sphere of radius r swept from start to end (end = start for a sphere that does not move).
struct CapsuleQuery
{
  Point3 start, end, delta;
  Point3 dir; // unit delta, the zero vector for a sphere that does not move
  float radius = 0, radius2 = 0, length = 0;
  BBox3 box; // of the swept sphere

  void set(const Point3 &from, const Point3 &to, float r);
};

// Per face: the unit normal towards the front side ((V1 - V0) x (V2 - V0)) and the bounding sphere,
// whose centre lies in the face plane.
struct RtFaceRecord
{
  Point3 normal;
  Point3 center;
  float radius2;
};
static_assert(sizeof(RtFaceRecord) == 28);

class StaticSceneRayTracer
{
public:
  StaticSceneRayTracer();
  virtual ~StaticSceneRayTracer();
  StaticSceneRayTracer(const StaticSceneRayTracer &) = delete;
  StaticSceneRayTracer &operator=(const StaticSceneRayTracer &) = delete;

  // False for another magic or version (nothing more is read). An image whose offsets, counts or
  // face indices point outside it is a fatal load error.
  bool loadDump(IGenLoad &cb);
  // The same inside a length-prefixed block; the stream ends up behind the block either way.
  bool loadDumpBlock(IGenLoad &cb);

  // Nearest face on origin + dir * t' for 0 < t' < t (dir of any length); sets t on a hit.
  int traceRay(const Point3 &origin, const Point3 &dir, float &t, int ignore_face = -1);
  // The same along a unit direction, measured in distance.
  int traceRayNormalized(const Point3 &origin, const Point3 &unit_dir, float &dist, int ignore_face = -1);
  bool rayHit(const Point3 &origin, const Point3 &unit_dir, float dist);
  // Deepest contact of the swept sphere: the index of the last face that improved separation, or -1.
  // Faces whose solid sides do not face the side vector are skipped.
  int clipCapsule(const CapsuleQuery &q, Point3 &sphere_point, Point3 &face_point, float &separation, const Point3 &side);
  // Appends (int32 elements) each face near the box once; returns how many.
  int getFacesInBox(DynArray &out, const BBox3 &box);

  // Barycentric weights of V1 and V2 at the last accepted ray hit.
  float getHitU() const { return hitU; }
  float getHitV() const { return hitV; }

  int getFaceCount() const { return faceCount; }
  const Point3 *getVerts() const { return verts; }
  const int32_t *getFaceVerts() const { return faceVerts; } // V0, V1, V2 per face
  const RtFaceRecord *getFaceRecords() const { return faceRecords; }
  // Bits 0-23 face index, 24-31 face flags (rtdump::FACE_*).
  const uint32_t *getFaceRefs() const { return faceRefs; }
  // Every reference gets the flags flags_of(reference) answers (the registry's materials); the rays'
  // copies of them follow.
  template <class FlagsOf>
  void rewriteFaceFlags(FlagsOf &&flags_of)
  {
    for (int i = 0; i < faceRefCount; i++)
      faceRefs[i] = (faceRefs[i] & 0xFFFFFFu) | uint32_t(flags_of(faceRefs[i])) << 24;
    copyRayFlags();
  }
  int getFaceRefCount() const { return faceRefCount; }
  const BBox3 &getBox() const { return box; }
  const BSphere3 &getSphere() const { return sphere; }

  // A face is tested only when its flags share a bit with includeMask and none with excludeMask.
  int32_t includeMask = 3;
  int32_t excludeMask = 8;
  // Side bits added to every face's in ray tests.
  int32_t forcedSides = 0;

private:
  struct VisitBits
  {
    int capacityWords = 0;
    int bitCount = 0;
    uint32_t *words = nullptr;
    IAllocator *allocator;
  };
  struct SlotResult
  {
    uint32_t root;   // grid offset of the cell's sphere-tree root, 0 for none
    int emptyShift;  // > 0: the cell lies in an empty region of span 1 << emptyShift
  };
  struct BlockCache;
  struct RayState;
  // Four faces side by side, one per lane, for one four-wide test: what the test reads of them
  // (sphere, V0, the edges to V1 and V2, the flags of their first references), in the order it
  // reads them, a cache line at a time. A lane without a face has flags 0, which no ray takes.
  struct alignas(64) RayTriangles
  {
    uint32_t flags[4];
    float center[3][4], radius2[4];
    float v0[3][4], e1[3][4];
    uint32_t face[4];
    float e2[3][4];
    uint32_t ref[4]; // index into faceRefs
  };
  static_assert(sizeof(RayTriangles) == 256);
  // Rays walk a bounding-box tree over the faces the cells list, made at load: the cells are sized
  // for box queries, and a long ray crosses many of them. A node holds its children's boxes (up to
  // RAY_WIDTH) in steps of scale above origin on each axis, rounded outwards, so that one ray meets
  // four at once and a walk down the tree reads few nodes; one of four children or fewer fits in a
  // cache line. A child is 0 (none), a node (its first line, and RAY_WIDE for one of two lines), or
  // RAY_LEAF with the group and lane of its first face and its face count; the leaves of a node
  // share groups.
  static constexpr int RAY_WIDTH = 8;
  template <int W>
  struct alignas(64) RayNodeOf
  {
    float origin[3], scale[3];
    uint8_t lo[3][W], hi[3][W];
    uint32_t child[W];
  };
  struct alignas(64) RayLine
  {
    unsigned char bytes[64];
  };
  static constexpr uint32_t RAY_WIDE = 1u << 30;
  static constexpr uint32_t RAY_LEAF = 1u << 31;
  static constexpr int RAY_LEAF_COUNT_SHIFT = 27; // faces - 1, four bits
  static constexpr int RAY_LEAF_LANE_SHIFT = 25;  // two bits, above the first group's index
  struct RayEntry
  {
    uint32_t child;
    float enter;
  };

  float hitU = 0, hitV = 0;
  VisitBits visit;
  int visitedLo = 0, visitedHi = -1;
  // The words that got their first bit since the last clear; beyond the list the range is cleared.
  static constexpr int TOUCHED_WORDS = 256;
  int touchedCount = 0;
  int touchedWords[TOUCHED_WORDS];

  // The image header, offsets resolved.
  BBox3 box;
  BSphere3 sphere;
  Point3 cellSize;
  IPoint3 cellLo{2147483647, 2147483647, 2147483647}, cellHi{-2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
  const Point3 *verts = nullptr;
  int vertCount = 0;
  const int32_t *faceVerts = nullptr;
  int faceCount = 0;
  const RtFaceRecord *faceRecords = nullptr;
  uint32_t *faceRefs = nullptr;
  int faceRefCount = 0;
  const uint8_t *grid = nullptr;
  const uint8_t *cellRecords = nullptr;
  int cellRecordCount = 0;
  int levels = 0;
  int blockSpan = 0;

  uint8_t *image = nullptr;
  std::vector<RayTriangles> rayTriangles; // the listed faces by fours, leaf after leaf
  uint32_t rayLanes = 0;                  // lanes of rayTriangles taken
  std::vector<RayLine> rayLines;          // the nodes; empty when no cell lists a face
  uint32_t rayRoot = 0;
  std::vector<RayEntry> rayStack;         // RAY_WIDTH - 1 per level of the tree, and the root's
  Tab<uint32_t> nodeStack; // sphere-tree walks; as deep as the deepest tree of the image

  void freeImage();
  void resizeVisitBits(int bits);
  void beginQuery();
  bool markVisited(int face);
  SlotResult findCellSlot(const int cell[3], BlockCache &cache) const;
  void buildRayTree();
  struct BinaryNode;
  uint32_t addRayLeaf(const uint32_t *faces, const uint32_t *refs, uint32_t n);
  void foldRayTree(const std::vector<BinaryNode> &binary, const std::vector<uint32_t> &faces, const std::vector<uint32_t> &refs);
  void copyRayFlags();
  int rayQuery(const Point3 &origin, const Point3 &dir, float &dist, int ignore_face, bool any_hit);
  void walkRayTree(RayState &ray);
  bool testRayFaces(const RayTriangles &tris, int lanes, RayState &ray);
  template <class Visit>
  void walkBoxCells(const BBox3 &query, Visit &&visit_ref);
};
