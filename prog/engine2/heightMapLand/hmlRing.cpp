// Rings of land patches: toroidal placement, full and incremental updates that recycle the patches,
// and the building of a patch's vertices (with the stitching to the coarser ring) and triangles.
#include "hmlRing.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_heightmapLandData.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The line comes from the caller, so the report points at the driver call that failed and not at
// this helper.
[[noreturn]] void driver_failed(int line)
{
  set_fatal_location(MVU_SOURCE_UNIT, line);
  fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
}

// The byte of 0.5 v + 1.5 taken from the float's mantissa: floor(256 (0.5 v + 0.5)), clamped.
uint32_t normal_byte(float v)
{
  // For v in [-1, 1] f lies in [1, 2], where the exponent is fixed and the top eight mantissa bits
  // are the fraction in 256ths: v = 0 gives f = 1.5 and byte 128.
  const float f = 0.5f * v + 1.5f;
  // Written as a negated test so that NaN also ends up as 0.
  if (!(f > 1.0f))
    return 0;
  // v = 1 gives exactly 2, whose mantissa is zero, so the bit extraction below would return 0.
  if (f >= 2.0f)
    return 255;
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits >> 15 & 0xFF;
}

uint32_t land_normal(float dx, float u, float dz) { return pack_land_normal(Point3(dx, u, dz).normalized()); }

// Each byte halved, then added.
uint32_t mean_normal(uint32_t a, uint32_t b) { return (a >> 1 & 0x7F7F7F7F) + (b >> 1 & 0x7F7F7F7F); }

// A vertex row is p + 1 corners followed by p cell centres, and the last row has corners only. For
// p = 8 corner (3, 2) is 2 * 17 + 3 = 37, and the centre of that cell comes p + 1 later, at 46.
int corner_index(int p, int c, int r) { return r * (2 * p + 1) + c; }
} // namespace

uint32_t pack_land_normal(const Point3 &n)
{
  // Straight up, (0, 1, 0), packs to 0xFF80FF80.
  return 0xFF000000u | normal_byte(n.x) << 16 | normal_byte(n.y) << 8 | normal_byte(n.z);
}

// Each cell has its own centre vertex and four triangles, hence 12 indices a cell. The indices are
// 16-bit, which limits p to 180.
LandPatch::LandPatch(int p) : vertexCount((p + 1) * (p + 1) + p * p)
{
  vb = Driver3d::create_vb(0, vertexCount * int(sizeof(LandVertex)), 0x420);
  if (!vb)
    driver_failed(__LINE__);
  ib = Driver3d::create_ib(12 * p * p * int(sizeof(uint16_t)), 0);
  if (!ib)
    driver_failed(__LINE__);
}

LandPatch::~LandPatch()
{
  vb->destroy();
  ib->destroy();
}

LandRing::LandRing(int patchSize_, int step_, int n_, int holeSize_, float cellSize_) :
  patchSize(patchSize_), step(step_), n(n_), holeSize(holeSize_), cellSize(cellSize_)
{
  // A provisional centred hole: createPatches leaves these slots empty, and the first pass 2
  // update sets the real one.
  holeX = holeZ = (n - holeSize) / 2;
  slots = new LandPatch *[size_t(n) * n]();
  holesBuf = new uint8_t[size_t(patchSize) * patchSize];
  // The p + 1 vertices of a side plus one sample beyond each end, which the normals need.
  heightsBuf = new float[size_t(patchSize + 3) * (patchSize + 3)];
  edgeBuf = new float[size_t(3) * (patchSize / 2 + 3)];
}

LandRing::~LandRing()
{
  for (int i = 0; i < n * n; i++)
    delete slots[i];
  delete[] slots;
  delete[] holesBuf;
  delete[] heightsBuf;
  delete[] edgeBuf;
}

LandPatch *LandRing::createPatch() { return new LandPatch(patchSize); }

// Kept out of the constructor because createPatch is virtual and an override would not be reached
// from there. Call it once, since it overwrites the slots without deleting what they hold.
void LandRing::createPatches()
{
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
      if (!inHole(col, row, holeX, holeZ))
        slots[col + row * n] = createPatch();
}

void LandRing::placement(float px, float pz, int &ox, int &oz) const
{
  // Rounding to pairs of patches keeps the origin even, so it falls on a patch boundary of a ring
  // with twice the step. With n = 8, patches 16 wide and px = 100, 100 / 32 - 2 = 1.125 rounds to
  // 1 and ox is 2: the ring spans 32 to 160.
  const float world = patchWorldSize();
  ox = 2 * int(std::rint(px / (2 * world) - float(n) / 4.0f));
  oz = 2 * int(std::rint(pz / (2 * world) - float(n) / 4.0f));
}

void LandRing::layout(float px, float pz, const LandRing *finer, int &ox, int &oz, int &hx, int &hz) const
{
  placement(px, pz, ox, oz);
  hx = hz = 0;
  if (!finer)
    return;
  // The finer origin is recomputed from the viewer, not read from its originX, so the result does
  // not depend on which ring is updated first.
  int fx, fz;
  finer->placement(px, pz, fx, fz);
  holeFor(fx, fz, ox, oz, hx, hz);
}

// Pass 2 commits the layout and rebuilds every patch; another pass only requests the heights for
// the same layout and leaves the ring's state alone.
void LandRing::fullUpdate(float px, float pz, const LandRing *finer, IHeightmapLandData &land, int pass)
{
  int ox, oz, hx, hz;
  layout(px, pz, finer, ox, oz, hx, hz);
  if (pass == 2)
    originX = ox, originZ = oz, holeX = hx, holeZ = hz;
  // The hole area holds the patches the new layout does not need.
  int spare = 0;
  // Moves patches out of the new hole into slots the old hole left empty. With n = 8 and a 4-wide
  // hole moving from column 2 to column 1, the patches of column 1 go to column 5. The counter is
  // kept between calls, so no slot is searched again once emptied.
  auto takeSpare = [&]() -> LandPatch * {
    for (; spare < holeSize * holeSize; spare++)
    {
      const int col = hx + spare % holeSize, row = hz + spare / holeSize;
      if (col < 0 || col >= n || row < 0 || row >= n || !slots[col + row * n])
        continue;
      LandPatch *patch = slots[col + row * n];
      slots[col + row * n] = nullptr;
      return patch;
    }
    return nullptr;
  };
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
    {
      if (inHole(col, row, hx, hz))
        continue;
      if (pass != 2)
      {
        updateSlot(nullptr, ox, oz, col, row, land);
        continue;
      }
      LandPatch *&patch = slots[col + row * n];
      if (!patch)
        patch = takeSpare();
      if (patch)
        updateSlot(patch, ox, oz, col, row, land);
    }
  if (pass == 2)
    valid = true;
}

void LandRing::incrementalUpdate(float px, float pz, const LandRing *finer, IHeightmapLandData &land, int pass)
{
  if (!valid)
    return fullUpdate(px, pz, finer, land, pass);
  int ox, oz, hx, hz;
  layout(px, pz, finer, ox, oz, hx, hz);
  if (ox == originX && oz == originZ && hx == holeX && hz == holeZ)
    return;
  // The shift in patches: what slot col shows now was shown by slot col + dx before. The origin
  // changes in pass 2 only, so both passes work from the same shift.
  const int dx = ox - originX, dz = oz - originZ;
  if (pass == 2)
    originX = ox, originZ = oz, holeX = hx, holeZ = hz;
  // A patch stays when it shows the same place with the same border class; the rest is the pool.
  std::vector<LandPatch *> pool(slots, slots + size_t(n) * n), placed(size_t(n) * n, nullptr);
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
    {
      const int oldCol = col + dx, oldRow = row + dz;
      if (inHole(col, row, hx, hz) || oldCol < 0 || oldCol >= n || oldRow < 0 || oldRow >= n)
        continue;
      LandPatch *&old = pool[size_t(oldCol + oldRow * n)];
      // The stitched edges are baked into the vertices, so a patch that enters or leaves the
      // border must be rebuilt even at the same place. With n = 8 and dx = 2, columns 1 to 4 keep
      // their patches, 0 and 5 change class, and 6 and 7 are new ground.
      if (old && borderClass(col, row) == borderClass(oldCol, oldRow))
        std::swap(placed[size_t(col + row * n)], old);
    }
  size_t next = 0;
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
    {
      LandPatch *&patch = placed[size_t(col + row * n)];
      if (patch || inHole(col, row, hx, hz))
        continue;
      // There are at least as many slots outside the hole as patches, so each pooled patch finds a
      // slot and none is lost. When the pool runs out first, the slot stays null.
      while (next < pool.size() && !pool[next])
        next++;
      if (next < pool.size())
        std::swap(patch, pool[next]);
      if (pass != 2)
        updateSlot(nullptr, ox, oz, col, row, land);
      else if (patch)
        updateSlot(patch, ox, oz, col, row, land);
    }
  if (pass == 2)
    std::copy(placed.begin(), placed.end(), slots);
}

// The block starts one step before the patch and is p + 3 samples wide; the request and the later
// read must ask for the same block.
void LandRing::updatePatch(LandPatch *patch, int x, int z, int col, int row, IHeightmapLandData &land)
{
  const int p = patchSize, w = p + 3;
  if (!patch)
    return land.requestHeights(x - step, z - step, step, w, w);
  land.getHeights(x - step, z - step, step, w, w, heightsBuf, 4);
  auto H = [&](int c, int r) { return heightsBuf[(c + 1) + (r + 1) * w]; };
  void *locked = nullptr;
  if (!patch->vb->lock(0, 0, &locked, VBLOCK_DISCARD) || !locked)
    driver_failed(__LINE__);
  LandVertex *v = static_cast<LandVertex *>(locked);
  // Twice the sample spacing, matching the central differences below. Heights rising by 2 a unit
  // at spacing 1 give (-4, 2, 0), the normal of a slope of 2. A cell centre sums two one-step
  // differences, so the same value fits it.
  const float u = 2.0f * float(step) * cellSize;
  float lo = H(0, 0), hi = lo;
  for (int r = 0; r <= p; r++)
  {
    for (int c = 0; c <= p; c++)
    {
      const float h = H(c, r);
      lo = std::min(lo, h);
      hi = std::max(hi, h);
      // Half samples let cell centres have integer coordinates; the int16_t range limits sample
      // coordinates to -16384 to 16383.
      v[corner_index(p, c, r)] = {int16_t(2 * (x + c * step)), int16_t(2 * (z + r * step)), h,
        land_normal(H(c - 1, r) - H(c + 1, r), u, H(c, r - 1) - H(c, r + 1))};
    }
    // The last row of corners has no cells under it. The centre heights are averages of corners,
    // so they cannot widen lo and hi.
    for (int c = 0; r < p && c < p; c++)
    {
      const float h00 = H(c, r), h10 = H(c + 1, r), h01 = H(c, r + 1), h11 = H(c + 1, r + 1);
      v[corner_index(p, c, r) + p + 1] = {int16_t(2 * (x + c * step) + step), int16_t(2 * (z + r * step) + step),
        0.25f * (h00 + h10 + h01 + h11), land_normal(h00 + h01 - h10 - h11, u, h00 + h10 - h01 - h11)};
    }
  }
  const int edges = borderClass(col, row);
  // Runs after the fill because it overwrites border vertices. A corner patch has two bits set and
  // gets both edges stitched.
  for (int edge : {1, 2, 4, 8})
    if (edges & edge)
      stitchEdge(v, x, z, edge, land);
  if (!patch->vb->unlock())
    driver_failed(__LINE__);

  // Odd border vertices are raised by this much, so the bounds must include it.
  if (edges)
    hi += float(step) * cellSize * LAND_STITCH_BIAS;
  const float half = 0.5f * float(p * step);
  patch->center = Point3(2.0f * (float(x) + half), 0.5f * (hi + lo), 2.0f * (float(z) + half));
  // The half extents are p * step half samples in X and Z and (hi - lo) / 2 in height. For p = 8,
  // step 1 and a height range of 4 this is 128 + 4 = 132.
  patch->radiusSq = 2.0f * float(p * step) * float(p * step) + 0.25f * (hi - lo) * (hi - lo);
  patch->radius = std::sqrt(patch->radiusSq);

  const int holes = land.getHoles(x, z, step, p, holesBuf);
  // Without holes the indices are the same for any place, so a recycled patch that already has the
  // full set keeps it. A new patch, or one that had holes, is rewritten.
  if (holes != 0 || patch->triangles != 4 * p * p)
    writeIndices(*patch, holes);
}

// A border edge meets the coarser ring's vertices: even vertices take the coarse samples, odd ones lie
// on the coarse line between them, lifted a little so that no crack shows.
void LandRing::stitchEdge(LandVertex *v, int x, int z, int edge, IHeightmapLandData &land)
{
  // The strip covers the p / 2 + 1 coarse samples of the edge plus one beyond each end. The patch
  // size must be even for coarse samples to meet both corners.
  const int p = patchSize, s = 2 * step, len = p / 2 + 3;
  const bool vertical = edge == 1 || edge == 2;
  const int ex = edge == 2 ? x + p * step : x, ez = edge == 8 ? z + p * step : z;
  // E(i, j): i across the edge (0..2), j along it (0..len-1).
  float *e = edgeBuf;
  if (vertical)
    land.getHeights(ex - s, z - s, s, 3, len, e, 4);
  else
    land.getHeights(x - s, ez - s, s, len, 3, e, 4);
  auto E = [&](int i, int j) { return vertical ? e[i + j * 3] : e[j + i * len]; };
  auto at = [&](int k) -> LandVertex & {
    return vertical ? v[corner_index(p, edge == 2 ? p : 0, k)] : v[corner_index(p, k, edge == 8 ? p : 0)];
  };
  const float u = 4.0f * float(step) * cellSize;
  // Even vertices come first, since the odd ones are computed from them.
  for (int k = 0; k <= p; k += 2)
  {
    const int j = k / 2 + 1;
    const float across = E(0, j) - E(2, j), along = E(1, j - 1) - E(1, j + 1);
    LandVertex &vert = at(k);
    vert.h = E(1, j);
    vert.normal = vertical ? land_normal(across, u, along) : land_normal(along, u, across);
  }
  const float bias = float(step) * cellSize * LAND_STITCH_BIAS;
  for (int k = 1; k + 1 <= p; k += 2)
  {
    LandVertex &vert = at(k);
    // Neighbours at 10 and 14 with step 2 and cell size 1 give 12 + 0.02.
    vert.h = 0.5f * (at(k - 1).h + at(k + 1).h) + bias;
    vert.normal = mean_normal(at(k - 1).normal, at(k + 1).normal);
  }
}

void LandRing::writeIndices(LandPatch &patch, int holes)
{
  const int p = patchSize;
  uint16_t *out = nullptr;
  if (!patch.ib->lock(0, 0, &out, 0) || !out)
    driver_failed(__LINE__);
  int triangles = 0;
  for (int r = 0; r < p; r++)
    for (int c = 0; c < p; c++)
    {
      if (holes && holesBuf[c + r * p])
        continue;
      // Four triangles fan around the centre f. For p = 8 the first cell has a = 0, b = 1, cc =
      // 17, d = 18 and f = 9.
      const int a = corner_index(p, c, r), b = a + 1, cc = corner_index(p, c, r + 1), d = cc + 1, f = a + p + 1;
      const int tris[12] = {f, a, cc, f, cc, d, f, d, b, f, b, a};
      for (int i : tris)
        *out++ = uint16_t(i);
      triangles += 4;
    }
  if (!patch.ib->unlock())
    driver_failed(__LINE__);
  // Cells with holes are skipped without leaving gaps, so the valid indices are the first 3 *
  // triangles; a patch that is all holes ends with 0.
  patch.triangles = triangles;
}
