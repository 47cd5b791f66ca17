// Grass layers of a level: which grass cells have grass (colour and ground height), a tiled table of
// jittered placements, and blade meshes that sway on random springs and are pushed aside by up to
// eight displacers, drawn around the camera as geometry built each frame. Main thread only.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_dynShaderBuf.h>

#include <stdint.h>
#include <vector>

class IGenLoad;
class DataBlock;
class DynamicShadersBuffer;

struct GrassCell
{
  uint32_t color; // 0: no grass in the cell
  float height;   // world Y of the cell's ground
};
static_assert(sizeof(GrassCell) == 8);

struct GrassPlacement
{
  TMatrix tm; // the translation lies within the table's tile
  uint32_t random;
  float keep;
};
static_assert(sizeof(GrassPlacement) == 56);

class GrassData
{
public:
  float cellSize = 1;
  int tableSize = 0; // n: n x n placements
  std::vector<GrassPlacement> table;
  int blockSize = 0; // m: cells along a block side
  int originBX = 0, originBZ = 0, blocksX = 0, blocksZ = 0;
  std::vector<GrassCell> cells; // the file's blocks, m x m cells each, x fastest
  // The block map as runs of grid positions (z x blocksX + x) that take consecutive file blocks; kept
  // as runs so that a large grid with little grass costs no memory per empty block.
  struct Run
  {
    int64_t start;
    int count, firstBlock;
  };
  std::vector<Run> runs; // ascending starts

  // Bad counts, sizes and block-map runs are fatal load errors.
  void load(IGenLoad &stream);
  void clear();
  bool getInstance(int cx, int cz, TMatrix &tm, uint32_t &color, uint32_t &random, float &keep) const;
  // Every instance of the cells x0..x1 by z0..z1, row by row with x rising, as getInstance gives them;
  // a row looks each of its blocks up once.
  void forEachInstance(int x0, int x1, int z0, int z1,
    void (*visit)(void *context, const TMatrix &tm, uint32_t color, uint32_t random, float keep), void *context) const;
  // The file block of grid block (bx, bz) counted from the grid's first block; -1 outside or empty.
  int blockAt(int bx, int bz) const;
};

// 28 bytes as stored; `tc` is filled by init with the packed texture coordinates.
struct GrassBladeVertex
{
  float x, y, z;
  uint8_t bytes[4]; // bytes[2]: sway weight 0..255
  float u, v;
  uint32_t tc;
};
static_assert(sizeof(GrassBladeVertex) == 28);

struct GrassBladeMesh
{
  std::vector<GrassBladeVertex> vertices;
  std::vector<int32_t> indices; // three per triangle, each below the vertex count
  Point3 center;
  float radius = 0;
  int triangles() const { return int(indices.size() / 3); }
};

struct BladeGroup
{
  Point3 pos, vel, target;
  float ik = 0.01f, dk = 0.1f, pk = 1.0f;
};

// As put into the dynamic buffer: position float4 (w: the instance's fade), colour, short2 coordinates.
struct GrassVertex
{
  float x, y, z, w;
  uint32_t color;
  int16_t u, v;
};
static_assert(sizeof(GrassVertex) == 24);

class GrassRenderer
{
public:
  // The most wind groups "numGroups" gives.
  static constexpr int MAX_BLADE_GROUPS = 4096;

  std::vector<GrassBladeMesh> meshes;
  std::vector<BladeGroup> groups;
  float maxDp = 0.3f;
  uint32_t seed = 12345;
  float tcScaleFactor = 1, posScaleFactor = 1, maxBladeExtent = 0;
  int instancesPerBatch = 0, maxVertices = 0, maxTriangles = 0;

  ~GrassRenderer();
  // Fatal for another version, no mesh, negative counts and indices outside their mesh.
  void load(IGenLoad &stream);
  // prepareMeshes, then the dynamic buffer and the material of `shader` ("dynamic_grass" when null or empty).
  void init(TextureId tex, int maxInstances, const char *shader);
  // The packed coordinates, the bounding spheres and the batch size; no driver work.
  void prepareMeshes(int maxInstances);
  void loadGenParams(const DataBlock &blk);
  void update(float dt);
  void release();

  // One frame's drawing: begin (the render-element cache off, shader-mesh state reset), instances,
  // end (the pending batch drawn, shader-mesh rendering ended, the cache's state restored).
  void beginRender(float farRange);
  void addInstance(const TMatrix &tm, uint32_t color, float fade, uint32_t random);
  void endRender();

  // The sway offset of an instance at `pos` of that random value.
  Point3 swayOffset(const Point3 &pos, uint32_t random) const;

  // Draws what the buffer holds.
  void flush();
  // Without a buffer (tests), the instances' vertices gather here and flush counts the batches.
  int flushCount = 0;
  std::vector<GrassVertex> undrawn;
  Matrix44 cullTm = Matrix44::IDENT; // world-view-projection of the current render

private:
  DynamicShadersBuffer *buffer = nullptr;
  DynamicShaderHelper shader;
  bool savedCacheState = false;
  int pendingVertices = 0, pendingFaces = 0; // of the batch gathered without a buffer
  int posScaleVid = -1, tcScaleVid = -1;
  void freeDrawing();
};

class Grass
{
public:
  GrassData data;
  GrassRenderer renderer;
  Point3 cameraPos;
  float fadeStart = 10, visRange = 15, thinning = 1;

  // Reads a "grsL" block and makes its renderer ready to draw.
  static Grass *loadLevelBlock(IGenLoad &stream, const TextureId *textures, int textureCount);
  // The reading alone (the renderer not made ready); `tex` gets the block's texture.
  static Grass *readLevelBlock(IGenLoad &stream, const TextureId *textures, int textureCount, TextureId &tex);
  void render();
};

inline constexpr uint32_t GRASS_BLOCK_VERSION = 0x312E3176; // "v1.1"

struct GrassDisplacer
{
  Point3 pos;
  float phaseSpeed = 1.2566371f, phasePerMeter = 1.0f, strength = 2.0f, push = 1.0f, wave = 0.5f;
  int active = 0;
};
inline constexpr int GRASS_DISPLACERS = 8;
extern GrassDisplacer grass_displacers[GRASS_DISPLACERS];
extern float grassTime;

int grass_displacer_find_free();
void grass_displacer_set(int index, const float pos[3], float phaseSpeed, float phasePerMeter, float strength, float push,
  float wave);
void grass_displacer_set_active(int index, int active);
