// Writes heightmap lands in the "lnd1" form (versions 7 and 8), optionally behind other bytes as a
// level file embeds them, for tests, fuzz corpora and the demo data. Levels are sampled from the base
// heights; chunks are quantised to 16 bits between their own minimum and maximum.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

struct Lnd1ColorTile
{
  std::vector<uint8_t> color, light; // DDS data
};

struct Lnd1DetailTile
{
  uint32_t detailIndexes = 0;
  std::vector<uint8_t> detMap; // DDS data
};

struct Lnd1Land
{
  int version = 8;
  float diffuseTile = 1.0f;
  float cellSize = 1.0f;
  int chunkSize = 8, maxLevel = 2, detailLevel = 1, holeShift = 1;
  int width = 16, depth = 16;
  int preloadRect[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  float detTexSize = 4, sideTexSizeXZ = 8, sideTexSizeY = 2, sideCosHigh = 0.9f, sideCosLow = 0.5f;
  float lighting[2][10] = {}; // per set: sun, sky, specular colours, specular power
  float sunLightDir[3] = {0, -1, 0};
  float origin[3] = {0, 0, 0};
  std::vector<float> heights; // width x depth, x fastest; empty: all 0

  std::vector<uint8_t> holeUnits; // hole units along X x along Z (x fastest), nonzero = hole; empty: none

  int colorTilesX = 1, colorTilesZ = 1, colorTexSize = 4, lightTexSize = 4, colorTexSpan = 4;
  std::vector<Lnd1ColorTile> colorTiles; // colorTilesX x colorTilesZ; missing ones are empty

  std::vector<std::vector<uint8_t>> detailTextures; // DDS data; empty = a slot without texture
  bool writeNormalMaps = false;
  std::vector<std::vector<uint8_t>> normalMaps;
  bool writeTiling = false; // also needs writeNormalMaps (the block is read in order)
  std::vector<float> detailTiling;
  int detailTilesX = 1, detailTilesZ = 1, detMapTexSize = 4, detMapTexSpan = 4;
  std::vector<Lnd1DetailTile> detailTiles;
};

// Where the parts of a written land lie, in bytes from the start of the output.
struct Lnd1Layout
{
  int position = 0; // P, the first byte of the land
  int dataBase = 0;
  int levels = 0, colorTiles = 0, detail = 0, holes = 0;
  std::vector<std::vector<int>> chunkAt; // per level, per chunk index
};

// Hole units along X and Z for a land: the samples divided by 2^holeShift, rounded up.
int lnd1_hole_units_x(const Lnd1Land &land);
int lnd1_hole_units_z(const Lnd1Land &land);
// Chunks along X and Z of a level.
int lnd1_chunks_x(const Lnd1Land &land, int level);
int lnd1_chunks_z(const Lnd1Land &land, int level);

// prefix bytes of 0xEE come first; the land starts there.
std::vector<uint8_t> lnd1_bytes(const Lnd1Land &land, int prefix = 0, Lnd1Layout *layout = nullptr);
bool lnd1_save(const char *path, const Lnd1Land &land, int prefix = 0);

// The demo's land, in world metres: DEMO_LAND_SAMPLES squared samples DEMO_LAND_CELL apart centred on
// the origin, height 0 out to DEMO_LAND_FLAT along both axes, one hole unit (8 m) whose corner is at
// (DEMO_LAND_HOLE_X, DEMO_LAND_HOLE_Z), colour tiles of DEMO_LAND_GROUND (0xRRGGBB) under white light tiles.
// Its origin lies DEMO_LAND_Y high: a little under the city block's ground at 0, which covers it there.
inline constexpr float DEMO_LAND_CELL = 2.0f, DEMO_LAND_FLAT = 80.0f, DEMO_LAND_Y = -0.05f;
inline constexpr int DEMO_LAND_SAMPLES = 128, DEMO_LAND_HOLE_X = -80, DEMO_LAND_HOLE_Z = 72;
inline constexpr uint32_t DEMO_LAND_GROUND = 0x6E7A3C;
Lnd1Land lnd1_demo_land();
// The demo land's bytes as the level's "hmap" section carries them (the land starts at its first byte).
bool write_demo_land(const char *path);

// Sample lands for the fuzz_lnd1 starting corpus; returns the number written.
int write_lnd1_corpus(const char *folder);
