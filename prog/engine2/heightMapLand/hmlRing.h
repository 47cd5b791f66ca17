// One ring of land patches at one height level, its toroidal placement around the viewer and the
// building of its patches from the land's heights and holes.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_vertexChannels.h>
#include <stdint.h>

class IHeightmapLandData;
class Vbuffer;
class Ibuffer;

// 12 bytes: position in land-local half samples, height in world units, normal as 255, nx, ny, nz.
struct LandVertex
{
  int16_t x, z;
  float h;
  uint32_t normal;
};
static_assert(sizeof(LandVertex) == 12);
// Position index 0 (x, z), position index 1 (height), normal; shadow receivers take the first two.
inline constexpr ShaderChannel LAND_CHANNELS[3] = {{CHANNEL_SHORT2, CHANNEL_USAGE_POSITION, 0},
  {CHANNEL_FLOAT1, CHANNEL_USAGE_POSITION, 1}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_NORMAL, 0}};

struct LandPatch
{
  Point3 center; // land-local: X and Z in half samples, Y in world units
  float radius = -1.0f, radiusSq = -1.0f;
  Vbuffer *vb = nullptr;
  Ibuffer *ib = nullptr;
  int triangles = 0;
  int vertexCount = 0;

  explicit LandPatch(int patchSize);
  ~LandPatch();
  LandPatch(const LandPatch &) = delete;
  LandPatch &operator=(const LandPatch &) = delete;
};

// The stitching lift of odd vertices on a border edge, per world unit of the ring's vertex spacing.
inline constexpr float LAND_STITCH_BIAS = 0.01f;

// The packed normal (255, nx, ny, nz) of a direction.
uint32_t pack_land_normal(const Point3 &n);

class LandRing
{
public:
  LandRing(int patchSize, int step, int n, int holeSize, float cellSize);
  virtual ~LandRing();
  LandRing(const LandRing &) = delete;
  LandRing &operator=(const LandRing &) = delete;

  virtual LandPatch *createPatch();
  // No patch: requests the heights; a patch: builds it at sample (x, z) for slot (col, row).
  virtual void updatePatch(LandPatch *patch, int x, int z, int col, int row, IHeightmapLandData &land);

  // Every slot outside the starting hole gets a patch.
  void createPatches();
  // The ring's origin for the viewer position (relative to the land's origin), in patches.
  void placement(float px, float pz, int &ox, int &oz) const;
  // The hole under a finer ring whose origin is (fineX, fineZ).
  void holeFor(int fineX, int fineZ, int ox, int oz, int &hx, int &hz) const
  {
    hx = fineX / 2 - ox;
    hz = fineZ / 2 - oz;
  }
  bool inHole(int col, int row, int hx, int hz) const
  {
    return col >= hx && col < hx + holeSize && row >= hz && row < hz + holeSize;
  }
  // 1 first column, 2 last column, plus 4 first row, 8 last row.
  int borderClass(int col, int row) const
  {
    return (col == 0 ? 1 : col == n - 1 ? 2 : 0) | (row == 0 ? 4 : row == n - 1 ? 8 : 0);
  }

  // finer: the next finer ring (null for ring 0), placed at the same viewer position.
  void fullUpdate(float px, float pz, const LandRing *finer, IHeightmapLandData &land, int pass);
  void incrementalUpdate(float px, float pz, const LandRing *finer, IHeightmapLandData &land, int pass);

  int patchSize, step, n, holeSize;
  float cellSize;
  LandPatch **slots = nullptr;
  int originX = 0, originZ = 0;
  int holeX = 0, holeZ = 0;
  bool valid = false;
  const LandPatch *slot(int col, int row) const { return slots[col + row * n]; }
  float patchWorldSize() const { return cellSize * float(step) * float(patchSize); }

private:
  uint8_t *holesBuf = nullptr;
  float *heightsBuf = nullptr;
  float *edgeBuf = nullptr; // the coarse strip of a stitched edge

  void layout(float px, float pz, const LandRing *finer, int &ox, int &oz, int &hx, int &hz) const;
  void updateSlot(LandPatch *patch, int ox, int oz, int col, int row, IHeightmapLandData &land)
  {
    updatePatch(patch, (ox + col) * step * patchSize, (oz + row) * step * patchSize, col, row, land);
  }
  void stitchEdge(LandVertex *v, int x, int z, int edge, IHeightmapLandData &land);
  void writeIndices(LandPatch &patch, int holes);
};
