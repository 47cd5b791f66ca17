// The demo's land: 256 m square around the world origin, flat where the city block lies (5 cm under
// the block's ground) and out to 80 m, rising into low hills towards the edges and then into a steep rim
// that keeps the cars on the land, with one 8 m hole north-west of the block, off every street.
#include "lnd1Writer.h"
#include <byteWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <texWriters.h>
#include <algorithm>
#include <cmath>

namespace
{
std::vector<uint8_t> solid_dxt(int mode, uint32_t rgb)
{
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; i++)
    pixels.insert(pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
  return dds_dxt_bytes(mode, pixels.data(), 4, 4, 0);
}

float smoothstep(float t)
{
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
} // namespace

Lnd1Land lnd1_demo_land()
{
  Lnd1Land land;
  land.cellSize = DEMO_LAND_CELL;
  land.width = land.depth = DEMO_LAND_SAMPLES;
  land.maxLevel = 3;
  land.detailLevel = 1;
  land.holeShift = 2;
  const float half = 0.5f * DEMO_LAND_CELL * float(DEMO_LAND_SAMPLES);
  land.origin[0] = land.origin[2] = -half;
  land.origin[1] = DEMO_LAND_Y;
  const float sets[2][10] = {{0.7f, 0.68f, 0.6f, 0.3f, 0.33f, 0.38f, 0, 0, 0, 16},
    {0.35f, 0.35f, 0.45f, 0.2f, 0.22f, 0.3f, 0, 0, 0, 16}}; // day, dusk
  std::copy(&sets[0][0], &sets[0][0] + 20, &land.lighting[0][0]);
  land.sunLightDir[0] = 0.3f;
  land.sunLightDir[1] = -0.9f;
  land.sunLightDir[2] = 0.3f;

  land.heights.resize(size_t(DEMO_LAND_SAMPLES) * DEMO_LAND_SAMPLES);
  for (int z = 0; z < DEMO_LAND_SAMPLES; z++)
    for (int x = 0; x < DEMO_LAND_SAMPLES; x++)
    {
      const float wx = float(x) * DEMO_LAND_CELL - half, wz = float(z) * DEMO_LAND_CELL - half;
      const float r = std::max(std::fabs(wx), std::fabs(wz));
      const float ripple = 1.0f + 0.25f * std::sin(0.05f * wx) * std::cos(0.04f * wz);
      // The rim: 20 m up between 118 m and 124 m out, inside the last samples (126 m and 128 m).
      const float rim = 20.0f * smoothstep((r - (half - 10.0f)) / 6.0f);
      land.heights[size_t(x) + size_t(z) * DEMO_LAND_SAMPLES] = 8.0f * ripple * smoothstep((r - DEMO_LAND_FLAT) / 48.0f) + rim;
    }

  const int units = lnd1_hole_units_x(land), unitMeters = int(DEMO_LAND_CELL) << land.holeShift;
  land.holeUnits.assign(size_t(units) * size_t(units), 0);
  const int hx = (DEMO_LAND_HOLE_X + int(half)) / unitMeters, hz = (DEMO_LAND_HOLE_Z + int(half)) / unitMeters;
  land.holeUnits[size_t(hx) + size_t(hz) * size_t(units)] = 1;

  // Colour tiles span 8 << maxLevel samples: 2 x 2 for the whole land.
  land.colorTilesX = land.colorTilesZ = 2;
  land.colorTiles.assign(4, {solid_dxt(DXT_MODE_DXT1, DEMO_LAND_GROUND), solid_dxt(DXT_MODE_DXT5, 0xFFFFFF)});
  land.detailTextures = {solid_dxt(DXT_MODE_DXT1, 0x808080)};
  land.detailTiles.assign(1, {0, solid_dxt(DXT_MODE_DXT1, 0xFF0000)});
  return land;
}

bool write_demo_land(const char *path) { return write_bytes_file(path, lnd1_bytes(lnd1_demo_land())); }
