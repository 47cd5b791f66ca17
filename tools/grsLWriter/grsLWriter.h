// Writes grass level blocks in the "grsL" form (tag "v1.1", renderer version 1, data version 4 with
// the run-length block map) for tests, fuzz corpora and the demo data.
#pragma once
#include <fx/mvu_grass.h>

#include <stdint.h>
#include <vector>

struct GrsLMesh
{
  std::vector<GrassBladeVertex> vertices; // tc is not read back: init fills it
  std::vector<int32_t> indices;
};

struct GrsLBlock
{
  uint32_t version = GRASS_BLOCK_VERSION;
  int textureIndex = 0;
  uint32_t rendererVersion = 1, dataVersion = 4;
  std::vector<GrsLMesh> meshes;
  float cellSize = 1;
  int tableSize = 1;
  std::vector<GrassPlacement> table; // tableSize squared; missing ones are identity placements
  int blockSize = 2;
  int originBX = 0, originBZ = 0, blocksX = 1, blocksZ = 1;
  // Per grid block (x fastest), blockSize squared cells; an empty vector is a block without grass.
  std::vector<std::vector<GrassCell>> grid;
  // Written instead of the map made from grid when not empty: skip, run pairs as given.
  std::vector<uint32_t> rawMap;
  float fadeStart = 10, visRange = 15, thinning = 1;
};

// A one-triangle blade: (0,0,0), (0.1,0,0), (0,1,0) with the top vertex swaying fully.
GrsLMesh grsl_blade_mesh();
// A block of blocksX x blocksZ grid blocks, all cells of every block coloured with that colour and height.
GrsLBlock grsl_filled_block(int blocksX, int blocksZ, int blockSize, uint32_t color, float height);

std::vector<uint8_t> grsl_bytes(const GrsLBlock &block);
bool grsl_save(const char *path, const GrsLBlock &block);
// The demo's grass, in world metres: cells of 1 m from (DEMO_GRASS_X, DEMO_GRASS_Z), DEMO_GRASS_SIZE_X by
// DEMO_GRASS_SIZE_Z of them (whole blocks of 8), coloured DEMO_GRASS_COLOR (0xRRGGBB), on the demo land's
// flat ground at DEMO_GRASS_Y (the land's origin height). Its texture index 0 is the level's first
// texture, the grass blade.
inline constexpr int DEMO_GRASS_X = 64, DEMO_GRASS_Z = -16, DEMO_GRASS_SIZE_X = 16, DEMO_GRASS_SIZE_Z = 32;
inline constexpr float DEMO_GRASS_Y = -0.05f;
inline constexpr uint32_t DEMO_GRASS_COLOR = 0x38B030;
GrsLBlock grsl_demo_block();
// The demo grass as the level's "grsL" section carries it.
bool write_demo_grass(const char *path);

// Sample blocks for the fuzz_grsL starting corpus; returns the number written.
int write_grsl_corpus(const char *folder);
