// The renderer's two grids of land texture tiles (colour and light maps; detail maps with their four
// detail textures) that follow the viewer toroidally, and the per-patch texture values drawn from them.
// Tiles are made once and recycled; their images come from the land's tile stores. Binding the values
// to shader variables is the renderer's part.
#pragma once
#include <3d/mvu_texMgr.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <stdint.h>

class HeightmapLand;
class Tex;

struct HmlTile
{
  Tex *tex[2];        // colour and light map, or the detail map and null
  TextureId id[2];
  uint32_t detailIndexes; // the detail-texture slots of detTex1, detTex2, detTex3 and sideTex, a byte each
  bool ready;
};

struct HmlColorVars
{
  TextureId colorTex, lightTex;
  Point4 texMul, texOfs;
  float diffuseTile;
  bool tiling;
};

struct HmlDetailVars
{
  TextureId detMap;
  Point4 detMapMul, detMapOfs, detTexMul, detTexOfs, detTexTile;
  TextureId detTex[4];   // detTex1, detTex2, detTex3, sideTex
  TextureId detNmap[4];  // detNmap1, detNmap2, detNmap3, sideNmap
  int nmapCount;         // 4, or 1 when no slot has a normal map (only detNmap1, -1)
  bool tiling;
};

// The renderer's copies of the land's detail textures, normal maps and tiling factors, acquired for
// its lifetime, with the flat normal map that stands in for missing ones.
class HmlDetailTextures
{
public:
  explicit HmlDetailTextures(const HeightmapLand &land);
  ~HmlDetailTextures();
  HmlDetailTextures(const HmlDetailTextures &) = delete;
  HmlDetailTextures &operator=(const HmlDetailTextures &) = delete;

  Tab<TextureId, 20> detailTexIds, nmapTexIds;
  Tab<float, 20> detailTiles;
  TextureId flatNmapId = BAD_TEXTUREID;
  float detTexScale, sideTexScaleXZ, sideTexScaleY;

private:
  BaseTexture *flatNmap = nullptr;
};

class TileGrid
{
public:
  enum Kind
  {
    COLOR,
    DETAIL,
  };
  // tileFlags bit 0: colour maps A8R8G8B8 instead of DXT1; bit 1: colour maps, bit 2: light maps of
  // one level. The land must outlive the grid.
  TileGrid(Kind kind, int n, int tileSamples, HeightmapLand &land, unsigned tileFlags);
  // Queued uploads into the grid's textures are dropped before the textures go.
  ~TileGrid();
  TileGrid(const TileGrid &) = delete;
  TileGrid &operator=(const TileGrid &) = delete;

  // Tiles along a side for the ring of n patches whose level lies s below the grid's.
  static int side_for_ring(int ringN, int s) { return (ringN + (2 << s) - 2) >> s; }

  // Viewer position relative to the land's origin; pass 1 requests, pass 2 queues the uploads.
  void fullUpdate(float px, float pz, int pass);
  void incrementalUpdate(float px, float pz, int pass);

  // For a patch whose first sample is (x, z); false when the patch must not be drawn.
  bool setColorVars(int x, int z, HmlColorVars &out) const;
  // False when there is no ready detail tile (detMap -1, no detail textures); out.tiling tells tiling.
  bool setDetailVars(int x, int z, const HmlDetailTextures &textures, HmlDetailVars &out) const;

  int n, tileSamples;
  int originX = 0, originZ = 0;
  bool valid = false;
  // Colour grid: colorTexSize, lightTexSize, colorTexSpan; detail grid: detMapTexSize, detMapTexSpan, 0.
  int texSize[3];
  const HmlTile *slot(int col, int row) const { return slots[col + row * n]; }
  // Bytes of the grid's textures: 0 colour or detail maps, 1 light maps.
  int textureBytes(int which) const;

private:
  Kind kind;
  HeightmapLand &land;
  HmlTile *tiles = nullptr;
  HmlTile **slots = nullptr;
  float cellSize, diffuseTile;

  void placement(float px, float pz, int &ox, int &oz) const;
  void updateTile(HmlTile *tile, int tx, int tz);
  const HmlTile *readyTile(int x, int z, int &tx, int &tz) const;
};
