// Lands for the tests: made with the lnd1 writer, read from memory or from a file in the test's folder.
#pragma once
#include <heightMapLand/mvu_heightmapLand.h>
#include <ioSys/mvu_memIo.h>
#include <lnd1Writer.h>

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

// A smooth ramp with a bump, different at every sample.
inline float ramp_height(int x, int z) { return 0.5f * x - 0.25f * z + 3.0f * std::sin(0.3f * x + 0.2f * z); }

inline Lnd1Land ramp_land(int width, int depth, int chunkSize = 8, int maxLevel = 2)
{
  Lnd1Land land;
  land.width = width;
  land.depth = depth;
  land.chunkSize = chunkSize;
  land.maxLevel = maxLevel;
  land.heights.resize(size_t(width) * depth);
  for (int z = 0; z < depth; z++)
    for (int x = 0; x < width; x++)
      land.heights[size_t(x) + size_t(z) * width] = ramp_height(x, z);
  return land;
}

// The height step of a chunk bounds the quantisation error.
inline constexpr float HEIGHT_TOLERANCE = 1e-3f;

inline std::unique_ptr<HeightmapLand> land_from_bytes(const std::vector<uint8_t> &bytes, int position = 0)
{
  auto land = std::make_unique<HeightmapLand>();
  MemoryLoadStream *stream = new MemoryLoadStream(bytes.data(), int(bytes.size()));
  stream->seekAbsolute(position);
  land->loadHeader(stream);
  return land;
}

inline std::unique_ptr<HeightmapLand> land_from(const Lnd1Land &source, int prefix = 0)
{
  return land_from_bytes(lnd1_bytes(source, prefix), prefix);
}

inline void patch_int(std::vector<uint8_t> &bytes, int at, int32_t v)
{
  for (int i = 0; i < 4; i++)
    bytes[size_t(at) + i] = uint8_t(uint32_t(v) >> (8 * i));
}

inline float cell_height(HeightmapLand &land, int x, int z)
{
  float h = NAN;
  land.getHeights(x, z, 1, 1, 1, &h, 4);
  return h;
}
