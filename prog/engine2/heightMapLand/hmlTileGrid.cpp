/*
 * Keeps a square of land texture tiles around the viewer and works out, for a patch, which tile
 * covers it and how positions map into its textures. The tiles are allocated once, and a move only
 * permutes the slot pointers and refills the tiles that fell out of view. Updates run in two
 * passes: pass 2 commits the origin and hands tiles to the land for upload, while another pass
 * only requests the data for the same layout. A recycled tile is marked not ready until its upload
 * raises the flag, and the lookups refuse it until then. The detail texture set is shared input
 * that turns a tile's index bytes into texture ids and tiling factors.
 */
#include "hmlTileGrid.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t COLOR_DXT1 = 0x0B000130, COLOR_ARGB = 0x0E000130, LIGHT_DXT5 = 0x0D0001F0, DETMAP_DXT1 = 0x0B0001F0;
constexpr int ADDRESS_WRAP = 1, ADDRESS_CLAMP = 3;

// C++ division truncates towards zero, so an inexact quotient of mixed signs is lowered by one: -1
// by 64 gives -1, not 0, while -64 by 64 stays -1.
int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

Tex *make_tile_texture(int size, uint32_t flags, int levels, int address, TextureId &id)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, size, size, flags, levels, "hmlTile");
  if (!t)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
  }
  t->setAddress(address);
  char name[64];
  // The address in the name keeps the names of live tiles distinct in the texture manager.
  snprintf(name, sizeof(name), "hml_tex#%p", static_cast<void *>(t));
  id = texmgr_add_texture(name, t);
  return static_cast<Tex *>(t);
}

// The tolerance lets a factor that is 1 up to rounding count as no tiling.
bool differs_from_one(float v) { return std::fabs(v - 1.0f) >= 1e-5f; }
} // namespace

HmlDetailTextures::HmlDetailTextures(const HeightmapLand &land) :
  detTexScale(0.5f * land.cellSize / land.detTexSize),
  sideTexScaleXZ(0.5f * land.cellSize / land.sideTexSizeXZ),
  sideTexScaleY(1.0f / land.sideTexSizeY)
{
  bool anyNmap = false;
  for (TextureId id : land.detailTexIds)
  {
    detailTexIds.append(id);
    texmgr_acquire(id);
  }
  for (TextureId id : land.nmapTexIds)
  {
    // Missing ids are stored too, so that an index byte picks the same entry in this list as in
    // the detail list.
    nmapTexIds.append(id);
    if (id != BAD_TEXTUREID)
    {
      texmgr_acquire(id);
      anyNmap = true;
    }
  }
  for (float f : land.detailTiles)
    detailTiles.append(f);
  // Without normal maps flatNmapId stays BAD_TEXTUREID, and setDetailVars then never needs it.
  if (!anyNmap)
    return;
  TexImage32 *image = alloc_image32(1, 1, main_allocator);
  const uint8_t flat[4] = {0xFF, 0x80, 0x80, 0x00}; // 0x008080FF as B, G, R, A
  memcpy(image->pixels(), flat, 4);
  flatNmap = Driver3d::create_tex(image, 1, 1, 0x30, 1, "flatNmap");
  main_allocator->free(image);
  if (!flatNmap)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
  }
  char name[64];
  snprintf(name, sizeof(name), "%p#hmap#flatNmapTex", static_cast<void *>(flatNmap));
  flatNmapId = texmgr_add_texture(name, flatNmap);
}

HmlDetailTextures::~HmlDetailTextures()
{
  // Mirrors the constructor: each acquired id is released once, and missing normal maps were not
  // acquired.
  for (TextureId id : detailTexIds)
    texmgr_release(id);
  for (TextureId id : nmapTexIds)
    if (id != BAD_TEXTUREID)
      texmgr_release(id);
  if (flatNmap)
  {
    texmgr_evict(flatNmapId);
    flatNmap->destroy();
  }
}

TileGrid::TileGrid(Kind kind_, int n_, int tileSamples_, HeightmapLand &land_, unsigned tileFlags) :
  n(n_), tileSamples(tileSamples_), kind(kind_), land(land_), cellSize(land_.cellSize), diffuseTile(land_.diffuseTile)
{
  // The sizes are read from the store here and not again, so its table must be loaded before the
  // grid is made.
  if (kind == COLOR)
  {
    texSize[0] = land.colorTileStore.colorTexSize;
    texSize[1] = land.colorTileStore.lightTexSize;
    texSize[2] = land.colorTileStore.colorTexSpan;
  }
  else
  {
    texSize[0] = land.detailTileStore.detMapTexSize;
    texSize[1] = land.detailTileStore.detMapTexSpan;
    texSize[2] = 0;
  }
  const int count = n * n;
  // Value-initialised, so tiles start not ready, and the second texture of a detail tile stays
  // null with a bad id.
  tiles = new HmlTile[count]();
  slots = new HmlTile *[count];
  for (int i = 0; i < count; i++)
  {
    HmlTile &t = tiles[i];
    t.id[0] = t.id[1] = BAD_TEXTUREID;
    if (kind == COLOR)
    {
      t.tex[0] = make_tile_texture(texSize[0], tileFlags & 1 ? COLOR_ARGB : COLOR_DXT1, tileFlags & 2 ? 1 : 0,
        ADDRESS_WRAP, t.id[0]);
      t.tex[1] = make_tile_texture(texSize[1], LIGHT_DXT5, tileFlags & 4 ? 1 : 0, ADDRESS_CLAMP, t.id[1]);
    }
    else
      t.tex[0] = make_tile_texture(texSize[0], DETMAP_DXT1, 1, ADDRESS_CLAMP, t.id[0]);
    // Uploads hold pointers into the tiles array, whose elements never move; only these slot
    // pointers are rearranged.
    slots[i] = &t;
  }
}

TileGrid::~TileGrid()
{
  // Queued jobs point at the textures and also at the tiles' ready and detailIndexes fields, so
  // they have to go before either is freed.
  std::vector<BaseTexture *> owned;
  for (int i = 0; i < n * n; i++)
    for (Tex *t : tiles[i].tex)
      if (t)
        owned.push_back(t);
  land.removeUploads(owned.data(), int(owned.size()));
  for (int i = 0; i < n * n; i++)
    for (int k = 0; k < 2; k++)
      if (tiles[i].tex[k])
      {
        texmgr_evict(tiles[i].id[k]);
        tiles[i].tex[k]->destroy();
      }
  delete[] slots;
  delete[] tiles;
}

void TileGrid::placement(float px, float pz, int &ox, int &oz) const
{
  const float world = float(tileSamples) * cellSize;
  // As with the rings, the origin moves by pairs of tiles. With n = 6, tiles 64 wide and px = 400,
  // 400 / 128 - 1.5 = 1.625 rounds to 2, so ox is 4 and the grid spans 256 to 640.
  ox = 2 * int(std::rint(px / (2 * world) - n / 4.0f));
  oz = 2 * int(std::rint(pz / (2 * world) - n / 4.0f));
}

void TileGrid::updateTile(HmlTile *tile, int tx, int tz)
{
  if (kind == COLOR)
  {
    if (!tile)
      return land.requestColorTile(tx, tz);
    // Cleared before the upload is queued, otherwise the old picture would be drawn at the new
    // place.
    tile->ready = false;
    land.uploadColorTile(tx, tz, tile->tex[0], tile->tex[1], &tile->ready);
  }
  else
  {
    if (!tile)
      return land.requestDetailTile(tx, tz);
    tile->ready = false;
    land.uploadDetailTile(tx, tz, tile->tex[0], &tile->detailIndexes, &tile->ready);
  }
}

void TileGrid::fullUpdate(float px, float pz, int pass)
{
  int ox, oz;
  placement(px, pz, ox, oz);
  if (pass == 2)
    originX = ox, originZ = oz;
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
      updateTile(pass == 2 ? slots[col + row * n] : nullptr, ox + col, oz + row);
  if (pass == 2)
    valid = true;
}

void TileGrid::incrementalUpdate(float px, float pz, int pass)
{
  if (!valid)
    return fullUpdate(px, pz, pass);
  int ox, oz;
  placement(px, pz, ox, oz);
  if (ox == originX && oz == originZ)
    return;
  // The origin changes in pass 2 only, so the requesting pass and the uploading pass see the same
  // shift and choose the same tiles.
  const int dx = ox - originX, dz = oz - originZ;
  if (pass == 2)
    originX = ox, originZ = oz;
  // Tiles whose coordinates stay in view keep them; the others are the pool for the new edge.
  std::vector<HmlTile *> pool(slots, slots + n * n), placed(size_t(n) * n, nullptr);
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
    {
      const int oldCol = col + dx, oldRow = row + dz;
      if (oldCol >= 0 && oldCol < n && oldRow >= 0 && oldRow < n)
        std::swap(placed[col + row * n], pool[oldCol + oldRow * n]);
    }
  size_t next = 0;
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
    {
      HmlTile *&tile = placed[col + row * n];
      if (tile)
        continue;
      // No bounds check is needed: each kept tile filled one slot and left one gap in the pool, so
      // there are as many pooled tiles as empty slots.
      while (!pool[next])
        next++;
      std::swap(tile, pool[next]);
      updateTile(pass == 2 ? tile : nullptr, ox + col, oz + row);
    }
  if (pass == 2)
    std::copy(placed.begin(), placed.end(), slots);
}

const HmlTile *TileGrid::readyTile(int x, int z, int &tx, int &tz) const
{
  // Patches left of or below the land's origin belong to negative tiles, not to tile 0.
  const int col = floor_div(x, tileSamples) - originX, row = floor_div(z, tileSamples) - originZ;
  if (col < 0 || col >= n || row < 0 || row >= n)
    return nullptr;
  const HmlTile *tile = slots[col + row * n];
  // Land tile coordinates, not slot indices; they are set for a tile in range even when it is not
  // ready.
  tx = col + originX;
  tz = row + originZ;
  return tile->ready ? tile : nullptr;
}

bool TileGrid::setColorVars(int x, int z, HmlColorVars &out) const
{
  int tx, tz;
  const HmlTile *tile = readyTile(x, z, tx, tz);
  if (!tile)
    return false;
  out.colorTex = tile->id[0];
  out.lightTex = tile->id[1];
  // Texture units per half sample: a tile is 2 * tileSamples half samples wide and covers
  // texSize[2] of the texture's texels.
  const float k = (float(texSize[2]) / float(texSize[0])) / (2.0f * tileSamples);
  // Half a texel expressed in half samples. Adding texOfs before scaling puts the tile's start at
  // a texel centre: with size 128 and span 127 the tile runs from 0.5 / 128 to 127.5 / 128.
  const float l = 0.5f / (texSize[0] * k);
  out.texMul = Point4(k, k, 0, 0);
  out.texOfs = Point4(l - 2.0f * tileSamples * tx, l - 2.0f * tileSamples * tz, 0, 0);
  out.diffuseTile = diffuseTile;
  out.tiling = differs_from_one(diffuseTile);
  return true;
}

bool TileGrid::setDetailVars(int x, int z, const HmlDetailTextures &textures, HmlDetailVars &out) const
{
  int tx, tz;
  const HmlTile *tile = readyTile(x, z, tx, tz);
  if (!tile)
  {
    // Only these two fields are set on failure; the rest of out keeps its former content.
    out.detMap = BAD_TEXTUREID;
    return out.tiling = false;
  }
  out.detMap = tile->id[0];
  const float k = (float(texSize[1]) / float(texSize[0])) / (2.0f * tileSamples);
  const float l = 0.5f / (texSize[0] * k);
  out.detMapMul = Point4(k, k, 0, 0);
  out.detMapOfs = Point4(l - 2.0f * tileSamples * tx, l - 2.0f * tileSamples * tz, 0, 0);
  out.detTexMul = Point4(textures.detTexScale, -textures.detTexScale, -textures.sideTexScaleY, textures.sideTexScaleXZ);
  out.detTexOfs = Point4(0, 0, 0, 0);
  bool anyNmap = false;
  float tiles[4];
  for (int i = 0; i < 4; i++)
  {
    // Byte i picks the entry for slot i: 0x03020100 picks entries 0, 1, 2 and 3. An index past the
    // end of a list gives no texture, or a tiling factor of 1.
    const int k8 = int(tile->detailIndexes >> (8 * i) & 0xFF);
    out.detTex[i] = k8 < textures.detailTexIds.size() ? textures.detailTexIds[k8] : BAD_TEXTUREID;
    tiles[i] = k8 < textures.detailTiles.size() ? textures.detailTiles[k8] : 1.0f;
    out.detNmap[i] = k8 < textures.nmapTexIds.size() ? textures.nmapTexIds[k8] : BAD_TEXTUREID;
    anyNmap |= out.detNmap[i] != BAD_TEXTUREID;
  }
  out.detTexTile = Point4(tiles[0], tiles[1], tiles[2], tiles[3]);
  // One normal map among the four is enough to need all four, so the gaps get the flat one. It
  // exists here, because an id found in the list made the constructor create it.
  if (anyNmap)
  {
    for (TextureId &id : out.detNmap)
      id = id == BAD_TEXTUREID ? textures.flatNmapId : id;
    out.nmapCount = 4;
  }
  else
    out.nmapCount = 1;
  out.tiling = differs_from_one(tiles[0]) || differs_from_one(tiles[1]) || differs_from_one(tiles[2]) ||
               differs_from_one(tiles[3]);
  return true;
}

int TileGrid::textureBytes(int which) const
{
  int bytes = 0;
  // A detail grid has no second texture, so which = 1 gives 0.
  for (int i = 0; i < n * n; i++)
    if (Tex *t = tiles[i].tex[which])
      bytes += t->ressize();
  return bytes;
}
