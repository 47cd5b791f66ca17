// The heightmap land: the level's ground as a grid of 16-bit height chunks with coarser levels, hole
// bits and two grids of texture tiles, all in one "lnd1" file (or a section of the level file). Only the
// header and tables are read at load; chunks and tiles are queued on request and read by a loader fiber
// in 15 ms slices. Drawing is the renderer's job, the physics heightfield the collision code's.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <heightMapLand/mvu_heightmapLandData.h>
#include <heightMapLand/mvu_hmlTileStore.h>
#include <ioSys/mvu_loadStall.h>
#include <math/mvu_math3d.h>
#include <stdint.h>

class HeightmapLandRenderer;

struct HeightChunk
{
  float minHeight, maxHeight, heightStep;
  uint16_t samples[1]; // chunkSize * chunkSize, x fastest
};

struct HeightLevel
{
  int chunksX = 0, chunksZ = 0;
  uint8_t *chunkOffsets = nullptr; // int32 each
  HeightChunk **chunks = nullptr;
  Tab<int, 20> pending;
};

struct HoleMap
{
  int cellsX = 0, cellsZ = 0;
  uint8_t *buffer = nullptr; // the cell table (uint32 byte offsets into buffer), then the bit data
};

struct LandLighting
{
  Point3 sunColor, skyColor, specularColor;
  float specularPower;
};

class HeightmapLand final : public IHeightmapLandData, public LoadStallCallback
{
public:
  HeightmapLand();
  ~HeightmapLand();
  HeightmapLand(const HeightmapLand &) = delete;
  HeightmapLand &operator=(const HeightmapLand &) = delete;

  // The land data starts at byte position of the file (0 for a land file of its own, the section's
  // position when a level file embeds it).
  bool loadFile(const char *name, int position);
  // Reads the header and tables from the stream's position; the land owns the stream from here on.
  void loadHeader(IGenLoad *stream);
  void unload();

  // Made after loadFile (the renderer copies the land's sizes and detail textures); altLighting picks
  // the second lighting set. The renderer is deleted before the land.
  HeightmapLandRenderer *createRenderer(int baseStep, int innerSize, int ringWidth, int ringLimit, int detailLimit,
    bool altLighting);

  // IHeightmapLandData
  void requestHeights(int x, int z, int step, int nx, int nz) override;
  void getHeights(int x, int z, int step, int nx, int nz, float *out, int strideBytes) override;
  void requestColorTile(int tx, int tz) override;
  void uploadColorTile(int tx, int tz, Tex *color, Tex *light, bool *done) override;
  void requestDetailTile(int tx, int tz) override;
  void uploadDetailTile(int tx, int tz, Tex *detMap, uint32_t *detailIndexes, bool *done) override;
  int getHoles(int x, int z, int step, int n, uint8_t *out) override;
  bool isIdle() override;
  int removeUploads(BaseTexture *const *textures, int count) override;

  bool isHole(int x, int z) const;
  // Level-0 heights of the cell's corners and their average from loaded chunks only; false for a hole
  // or a corner that is not loaded.
  bool getCellHeights(const int cell[2], float &h00, float &h10, float &h01, float &h11, float &average);
  // The same, reading missing chunks at once (the heightfield builder needs every cell); false only for
  // a hole or a corner outside the land.
  bool getCellHeightsNow(const int cell[2], float &h00, float &h10, float &h01, float &h11, float &average);
  // A height in the heightfield's 16-bit units of 0.05 m, truncated toward zero; heights beyond
  // +-1638.35 m are clamped (reported once per land in the console).
  int16_t heightfieldUnits(float height);

  // Background loading.
  bool startLoaderFiber();
  void continueLoading();
  void finishLoading();
  void stopLoading();
  enum SliceEnd
  {
    SLICE_NONE,      // no slice ran yet
    SLICE_MARK,      // the budget ran out at a progress point
    SLICE_IDLE,      // the budget ran out while a read was outstanding
    SLICE_PASS_DONE, // the loader ran out of work
    SLICE_PARKED,    // the loader parked for finishLoading or its end
  };
  SliceEnd lastSliceEnd() const { return sliceEnd; }
  // True while the loader is suspended in the middle of a read or an upload.
  bool isLoaderBusy() const { return io.busy > 0; }
  bool hasLoaderFiber() const { return loaderFiber != nullptr; }

  // LoadStallCallback: the points where a slice may end.
  bool markPoint(const char *file, int line) override;
  void idle(int wait_ms) override;

  float diffuseTile = 1.0f;
  float cellSize = 1.0f;
  float detTexSize = 4.0f;
  float sideTexSizeXZ = 0, sideTexSizeY = 0;
  int dataBase = 0;
  int maxLevel = 4;
  int detailLevel = 2;
  int holeShift = 2;
  int chunkSize = 8;
  int width = 0, depth = 0;
  float sideCosHigh = 0, sideCosLow = 0;
  LandLighting lighting[2] = {};
  Point3 sunLightDir = Point3(0, 0, 0);
  Point3 origin = Point3(0, 0, 0);
  Tab<TextureId, 20> detailTexIds, nmapTexIds;
  Tab<BaseTexture *, 20> detailTextures, nmapTextures;
  Tab<float, 20> detailTiles;
  int version = 1;
  int preloadRect[4];
  int budgetUs = 15000;

  int levelCount() const { return numLevels; }
  const HeightLevel &level(int i) const { return levels[i]; }
  const HoleMap &holeMap() const { return holes; }
  ColorTileStore colorTileStore;
  DetailTileStore detailTileStore;

private:
  HeightLevel *levels = nullptr;
  int numLevels = 0;
  HoleMap holes;
  HmlStream io;
  uint8_t *chunkInRead = nullptr; // the samples of the chunk under way
  bool clampReported = false;

  void *mainFiber = nullptr;
  void *loaderFiber = nullptr;
  uint64_t sliceStart = 0;
  bool stopRequested = false;
  bool finishing = false;
  bool parked = true;
  bool onLoader = false;
  bool inPass = false;
  enum Rush
  {
    RUSH_NONE,
    RUSH_TO_QUIET_STREAM, // to the first point where no read or upload is under way
    RUSH_TO_PASS_END,
  } rushing = RUSH_NONE;
  SliceEnd sliceEnd = SLICE_NONE;

  void readHeaderFields(IGenLoad &stream);
  void readLevels(IGenLoad &stream);
  void readDetailBlock(IGenLoad &stream);
  void readHoles(IGenLoad &stream);
  void freeData();
  void releaseDetailTextures();

  int chooseLevel(int &x, int &z, int &step) const;
  HeightChunk *getChunk(int level, int index);
  HeightChunk *loadedChunk(int level, int index) const;
  float heightAt(int level, int x, int z);
  bool loadedHeightAt(int level, int x, int z, bool readMissing, float &height);
  bool cellHeights(const int cell[2], bool readMissing, float h[4], float &average);
  template <class F>
  void forChunksInRect(int level, int x0, int z0, int x1, int z1, F &&visit);
  void requestRect(int level, int x0, int z0, int x1, int z1);
  void readRectNow(int level, int x0, int z0, int x1, int z1);
  void loadPendingNow(int level);
  void loadPendingSliced(int level);

  static void loaderEntry(void *land);
  [[noreturn]] void loaderMain();
  void runSlice();
  void quietLoader(Rush until = RUSH_TO_QUIET_STREAM);
  void switchToMain(SliceEnd reason);
  bool sliceOver(int64_t extraUs) const;
};
