// The software occlusion map: a small depth grid of the current view, filled each frame on the CPU from the
// level's occluder meshes, with a min/max pyramid, that rejects boxes lying wholly behind occluders.
// One map at a time; it takes the OCCL sections of level dumps while it exists. Nothing here draws.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <scene/mvu_binDump.h>

#include <stdint.h>

// Outcodes of a sphere against the clip volume: 0 inside, 0xfff straddling, else one outside bit (12..24).
enum
{
  SPHERE_CLIP_INSIDE = 0,
  SPHERE_CLIP_STRADDLES = 0xfff,
  SPHERE_CLIP_NEAR = 0x20fff,
  SPHERE_CLIP_FAR = 0x10fff,
  SPHERE_CLIP_LEFT = 0x1fff,
  SPHERE_CLIP_RIGHT = 0x2fff,
  SPHERE_CLIP_BOTTOM = 0x8fff,
  SPHERE_CLIP_TOP = 0x4fff,
  SPHERE_CLIP_OUTSIDE_BITS = 0x1fff000,
};
// clipExtent: per column c of worldViewProj, |M0c| + |M1c| + |M2c|.
int test_sphere_clip(const BSphere3 &sphere, const Matrix44 &worldViewProj, const Point4 &clipExtent);
Point4 clip_extent_of(const Matrix44 &worldViewProj);

class OcclusionMap final : public IDumpOccluderSink
{
public:
  // The largest side the map takes; the grid is square, its side rounded up to a power of two.
  static constexpr int MAX_SIZE = 1024;
  // Occluder indices are 16-bit.
  static constexpr int MAX_OCCLUDER_VERTICES = 65536;

  struct Occluder
  {
    Tab<Point3> vertices;
    Tab<uint16_t> indices;
    BSphere3 bounds;
    int32_t setId = 0;
  };

  OcclusionMap(int width, int height);
  ~OcclusionMap();
  OcclusionMap(const OcclusionMap &) = delete;
  OcclusionMap &operator=(const OcclusionMap &) = delete;

  // An occluder with more vertices than 16-bit indices reach, or with an index outside its vertices, is refused.
  int addOccluders(const DumpOccluder *records, int count) override;
  void removeOccluders(int setId) override;

  // For the driver's current view and projection (sets the world transform to identity).
  void prepare();
  void prepareFor(const Matrix44 &viewProj);
  // For the driver's current view and projection.
  bool isOccluded(const BBox3 &box) const;
  bool isOccludedFor(const BBox3 &box, const Matrix44 &viewProj) const;

  int getWidth() const { return width; }
  int getHeight() const { return height; }
  int occluderCount() const { return occluders.size(); }
  float cellDepth(int x, int y) const { return depth[y * width + x]; }
  float cellCoverage(int x, int y) const { return coverage[y * width + x]; }

private:
  int width, height;
  int levels;
  float **pyramid;
  float *depth, *savedDepth, *coverage;
  Tab<Occluder *> occluders;
  int32_t nextSetId = 0;

  struct Vertex
  {
    float x, y, z; // projected
  };
  void rasterize(const Vertex &p0, const Vertex &p1, const Vertex &p2);
  void merge(int cell, float z, float w);
  void buildPyramid();
};

// The one map: made by scene visibility when the settings ask for it; it is the dump loader's occluder
// sink while it lives.
OcclusionMap *create_occlusion_map(int size);
void destroy_occlusion_map();
OcclusionMap *get_occlusion_map();
