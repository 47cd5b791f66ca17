// The heightmap land's heightfield: 16-bit samples of 0.05 m with hole cells, one static actor.
#include "physLevel_local.h"
#include <phys/mvu_physNovodeX.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <memory/mvu_mem.h>
#include <scene/mvu_physMat.h>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
const NxI16 HOLE_HEIGHT = -32767;
// The shape descriptor names this same index as its hole material, and the two must agree for the
// marked cells to be open.
const NxU8 HOLE_MATERIAL = 127;
// Must match the unit in which heightfieldUnits expresses heights, or the collision surface would
// be stretched against the land.
const float HEIGHT_SCALE = 0.05f;
const NxU32 FIELD_SHAPE_FLAGS = 8;

NxHeightFieldSample hole_sample()
{
  NxHeightFieldSample s{};
  s.height = HOLE_HEIGHT;
  s.materialIndex0 = s.materialIndex1 = HOLE_MATERIAL;
  return s;
}

NxHeightFieldSample height_sample(HeightmapLand &land, float height)
{
  NxHeightFieldSample s{};
  s.height = land.heightfieldUnits(height);
  return s;
}

// Reads the sample's chunk when it is not loaded.
NxHeightFieldSample single_sample(HeightmapLand &land, int x, int z)
{
  // Holes are settled first, so no height is read for them.
  if (land.isHole(x, z))
    return hole_sample();
  float h;
  land.getHeights(x, z, 1, 1, 1, &h, sizeof(h));
  return height_sample(land, h);
}

bool land_makes_heightfield(const HeightmapLand &land)
{
  // Writing the test as a negated comparison also rejects a NaN cell size, which a check for zero
  // or less would let through.
  if (!land.levelCount() || land.width < 2 || land.depth < 2 || !(land.cellSize > 0) || !std::isfinite(land.cellSize) ||
    !std::isfinite(land.origin.x) || !std::isfinite(land.origin.y) || !std::isfinite(land.origin.z))
    return false;
  // The product is taken in 64 bits because 65536 by 65536 samples would already overflow 32, and
  // the buffer's byte size must fit an int.
  if (int64_t(land.width) * land.depth > INT_MAX / int64_t(sizeof(NxHeightFieldSample)))
    return false;
  // Samples beyond the chunks would have no heights.
  const HeightLevel &base = land.level(0);
  // Level 0 must cover the whole land: four chunks of 64 reach 256 samples, so a width of 257 is
  // refused.
  return int64_t(base.chunksX) * land.chunkSize >= land.width && int64_t(base.chunksZ) * land.chunkSize >= land.depth;
}

// Owns the sample memory for one scope and starts it zeroed. Copying is disabled because two
// owners would free the same block.
struct SampleBuffer
{
  NxHeightFieldSample *samples;
  explicit SampleBuffer(size_t count)
    : samples(static_cast<NxHeightFieldSample *>(main_allocator->alloc(count * sizeof(NxHeightFieldSample))))
  {
    memset(static_cast<void *>(samples), 0, count * sizeof(NxHeightFieldSample));
  }
  ~SampleBuffer() { main_allocator->free(samples); }
  SampleBuffer(const SampleBuffer &) = delete;
  SampleBuffer &operator=(const SampleBuffer &) = delete;
};
} // namespace

void fill_heightfield_samples(HeightmapLand &land, NxHeightFieldSample *samples)
{
  const int W = land.width, D = land.depth;
  // Samples are stored row by row along x, with z running fastest: at depth 5, sample (2, 3) has
  // index 13. The descriptor's rows and columns, width and depth, must follow this order.
  auto at = [&](int x, int z) -> NxHeightFieldSample & { return samples[size_t(x) * D + z]; };
  for (int x = 0; x + 1 < W; x += 2)
    for (int z = 0; z + 1 < D; z += 2)
    {
      // Missing chunks are read now: collision built right after the land's load must not see holes.
      const int cell[2] = {x, z};
      float h00, h10, h01, h11, average;
      if (!land.getCellHeightsNow(cell, h00, h10, h01, h11, average))
      {
        // Without heights for the cell, all four of its samples become holes.
        at(x, z) = at(x + 1, z) = at(x, z + 1) = at(x + 1, z + 1) = hole_sample();
        continue;
      }
      at(x, z) = height_sample(land, h00);
      at(x + 1, z) = height_sample(land, h10);
      at(x, z + 1) = height_sample(land, h01);
      at(x + 1, z + 1) = height_sample(land, h11);
    }
  // An odd count leaves a last line that no 2 x 2 block covers.
  if (W & 1)
    for (int z = 0; z < D; z++)
      at(W - 1, z) = single_sample(land, W - 1, z);
  // When both counts are odd the previous loop has already written the shared corner, so this one
  // stops a sample short: width 5 covers x from 0 to 3.
  if (D & 1)
    for (int x = 0; x < W - (W & 1); x++)
      at(x, D - 1) = single_sample(land, x, D - 1);
}

bool PhysWorld::createHeightfield(HeightmapLand &land, int, int)
{
  if (!scene || !land_makes_heightfield(land))
    return false;
  NxHeightField *field;
  {
    // The samples are needed only until createHeightField returns, and the enclosing block frees
    // them before the actor is built.
    SampleBuffer buffer(size_t(land.width) * land.depth);
    fill_heightfield_samples(land, buffer.samples);
    NxHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = NxU32(land.width);
    fieldDesc.nbColumns = NxU32(land.depth);
    fieldDesc.format = NX_HF_S16_TM;
    fieldDesc.sampleStride = sizeof(NxHeightFieldSample);
    fieldDesc.samples = buffer.samples;
    fieldDesc.verticalExtent = -2000;
    fieldDesc.convexEdgeThreshold = 0;
    fieldDesc.flags = NX_HF_NO_BOUNDARY_EDGES;
    field = scene->getPhysicsSDK().createHeightField(fieldDesc);
  }
  if (!field)
    return false;
  // Recorded before the actor is tried, so the field stays in the level's list even when creating
  // the actor fails and the function returns false.
  levelFields.append(field);
  NxHeightFieldShapeDesc shapeDesc;
  shapeDesc.heightField = field;
  shapeDesc.heightScale = HEIGHT_SCALE;
  shapeDesc.rowScale = shapeDesc.columnScale = land.cellSize;
  shapeDesc.materialIndexHighBits = 0;
  shapeDesc.holeMaterial = HOLE_MATERIAL;
  // Only the translation is set; the land is not rotated, so the rotation keeps the descriptor's
  // default.
  shapeDesc.localPose.t = to_nx(land.origin);
  shapeDesc.shapeFlags = FIELD_SHAPE_FLAGS;
  shapeDesc.density = 1;
  shapeDesc.mass = -1;
  shapeDesc.skinWidth = -1;
  // The heightfield keeps collision group 0.
  const NxMaterialIndex material = NxMaterialIndex(PhysMat::getPhysId(PhysMat::getMaterialId("Heightmap")));
  return create_level_actor(*scene, shapeDesc, material, -1) != nullptr;
}
