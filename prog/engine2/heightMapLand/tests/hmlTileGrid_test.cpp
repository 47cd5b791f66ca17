// The renderer's tile grids: sizes, toroidal placement, full and incremental updates through the land's
// tile stores, the per-patch texture values, and destruction with uploads still queued.
#include "hmlTileGrid.h"
#include "tileFixture.h"

namespace
{
// Supplies a small land whose tile values can be worked out by hand. Textures are 4 texels wide,
// of which a tile spans 3 in the colour maps and 2 in the detail map.
class LandTileGrid : public LandTiles
{
protected:
  // 4 x 4 tiles of 8 samples on a 32 x 32 land; detail tile i uses the slots i, i+1, i+2, 9.
  std::unique_ptr<HeightmapLand> gridLand(bool normalMaps)
  {
    Lnd1Land source = tiled_land();
    source.width = source.depth = 32;
    // The heights have to be resized along with width and depth.
    source.heights.assign(32 * 32, 0.0f);
    for (Lnd1ColorTile &tile : source.colorTiles)
      tile = {dds(DXT_MODE_DXT1, 0x20, 0), dds(DXT_MODE_DXT5, 0x30, 0)}; // the textures have full chains
    for (int i = 0; i < 16; i++)
      source.detailTiles[i].detailIndexes = uint32_t(i) | uint32_t(i + 1) << 8 | uint32_t(i + 2) << 16 | 9u << 24;
    source.colorTexSize = source.lightTexSize = 4;
    source.colorTexSpan = 3;
    source.detMapTexSize = 4;
    source.detMapTexSpan = 2;
    // The third detail texture is empty, and slots from 3 on lie beyond the list; both cases must
    // end in BAD_TEXTUREID.
    source.detailTextures = {dds(DXT_MODE_DXT1, 1), dds(DXT_MODE_DXT1, 2), {}};
    if (normalMaps)
    {
      source.writeNormalMaps = true;
      // Only slot 1 has a normal map; slot 0 has an empty entry and needs the flat one when the
      // two are used together.
      source.normalMaps = {{}, dds(DXT_MODE_DXT1, 3)};
      source.writeTiling = true;
      source.detailTiling = {1.0f, 2.0f, 1.0f};
    }
    return land_from(source);
  }
};

// ASSERT_TRUE needs a void function, and when it fails it leaves only this helper, not the calling
// test.
void serve(HeightmapLand &land)
{
  land.finishLoading();
  ASSERT_TRUE(land.isIdle());
}
} // namespace

// At the ring's own level the side is the ring's side. For coarser tiles it is the ring's side in
// tiles plus one: 12 / 2 + 1 = 7, 12 / 4 + 1 = 4.
TEST(LandTileGridSize, SideFollowsTheRingItCovers)
{
  EXPECT_EQ(TileGrid::side_for_ring(12, 0), 12);
  EXPECT_EQ(TileGrid::side_for_ring(12, 1), 7);
  EXPECT_EQ(TileGrid::side_for_ring(12, 2), 4);
  EXPECT_EQ(TileGrid::side_for_ring(10, 1), 6);
}

// The values follow origin = 2 * round(px / 16 - 1) for a side of 4. Here 8 gives round(-0.5) = 0,
// but 24 gives round(0.5) = 0 as well, and 25 is the first listed position to reach 2.
TEST_F(LandTileGrid, OriginMovesByTwoTilesOnlyPastHalfWay)
{
  auto land = gridLand(false);
  TileGrid grid(TileGrid::COLOR, 4, 8, *land, 0);
  struct Case
  {
    float px;
    int origin;
  } cases[] = {{0, -2}, {7, -2}, {8, 0}, {24, 0}, {25, 2}, {40, 4}, {-7, -2}, {-9, -4}}; // ties to even
  for (const Case &c : cases)
  {
    grid.fullUpdate(c.px, 0, 2);
    EXPECT_EQ(grid.originX, c.origin) << c.px;
    EXPECT_EQ(grid.originZ, -2);
  }
}

TEST_F(LandTileGrid, PassOneRequestsAndPassTwoUploadsClampedTiles)
{
  auto land = gridLand(false);
  TileGrid grid(TileGrid::COLOR, 4, 8, *land, 0);
  grid.fullUpdate(16, 16, 1);
  EXPECT_FALSE(grid.valid);
  EXPECT_EQ(land->colorTileStore.pendingCount(), 16); // tiles 0..3 x 0..3, each once
  EXPECT_EQ(land->colorTileStore.jobCount(), 0);
  grid.fullUpdate(16, 16, 2);
  EXPECT_TRUE(grid.valid);
  EXPECT_EQ(land->colorTileStore.jobCount(), 16);
  HmlColorVars vars;
  EXPECT_FALSE(grid.setColorVars(8, 8, vars)); // queued, not ready
  serve(*land);
  ASSERT_TRUE(grid.setColorVars(8, 16, vars));
  EXPECT_EQ(vars.colorTex, grid.slot(1, 2)->id[0]);
  EXPECT_EQ(vars.lightTex, grid.slot(1, 2)->id[1]);
  // k maps a tile's 16 doubled units onto 3 of 4 texels, and l is half a texel in those units. The
  // tile's start thus lands on 0.125 and its end on 0.875, the centres of the first and last
  // texel.
  const float k = (3.0f / 4.0f) / 16.0f, l = 0.5f / (4 * k);
  EXPECT_FLOAT_EQ(vars.texMul.x, k);
  EXPECT_FLOAT_EQ(vars.texOfs.x, l - 16.0f * 1);
  EXPECT_FLOAT_EQ(vars.texOfs.y, l - 16.0f * 2);
  EXPECT_FALSE(vars.tiling);
  // Sample 40 is tile 5, and the grid ends at tile 3.
  EXPECT_FALSE(grid.setColorVars(40, 0, vars)); // outside the grid
  // A patch just left of the origin lies in tile -1, which the grid does not show.
  grid.fullUpdate(0, 16, 2);
  serve(*land);
  EXPECT_EQ(grid.originX, -2);
  ASSERT_TRUE(grid.setColorVars(-8, 16, vars));
  EXPECT_FLOAT_EQ(vars.texOfs.x, l + 16.0f);
}

// Moving from origin 0 to 2 keeps two columns and reuses the tiles of the other two. The kept ones
// must stay ready, while the reused ones are not ready until their new upload has been served.
TEST_F(LandTileGrid, AMoveReuploadsOnlyTheNewEdge)
{
  auto land = gridLand(false);
  TileGrid grid(TileGrid::DETAIL, 4, 8, *land, 0);
  grid.fullUpdate(16, 16, 2);
  serve(*land);
  const HmlTile *kept = grid.slot(2, 0);
  grid.incrementalUpdate(17, 16, 2); // the origin stays
  EXPECT_EQ(land->detailTileStore.jobCount(), 0);
  grid.incrementalUpdate(32, 16, 1);
  EXPECT_EQ(grid.originX, 0); // pass 1 changes nothing
  EXPECT_EQ(land->detailTileStore.jobCount(), 0);
  grid.incrementalUpdate(32, 16, 2);
  EXPECT_EQ(grid.originX, 2);
  // Tile 2 was in slot 2 and is now in slot 0, the same object with its textures untouched.
  EXPECT_EQ(grid.slot(0, 0), kept);
  EXPECT_TRUE(kept->ready);
  EXPECT_EQ(land->detailTileStore.jobCount(), 2 * 4);
  EXPECT_FALSE(grid.slot(2, 1)->ready);
  serve(*land);
  EXPECT_TRUE(grid.slot(3, 3)->ready);
}

TEST_F(LandTileGrid, DetailValuesChooseTexturesAndNormalMaps)
{
  auto land = gridLand(true);
  HmlDetailTextures textures(*land);
  ASSERT_NE(textures.flatNmapId, BAD_TEXTUREID);
  EXPECT_EQ(texmgr_get_refcount(land->detailTexIds[0]), 1);
  TileGrid grid(TileGrid::DETAIL, 4, 8, *land, 0);
  HmlDetailVars vars;
  // Before the first update there is nothing to show: the call fails and still resets detMap.
  EXPECT_FALSE(grid.setDetailVars(0, 0, textures, vars));
  EXPECT_EQ(vars.detMap, BAD_TEXTUREID);
  grid.fullUpdate(16, 16, 2);
  serve(*land);
  ASSERT_TRUE(grid.setDetailVars(0, 0, textures, vars)); // tile 0: slots 0, 1, 2, 9
  EXPECT_EQ(vars.detTex[0], land->detailTexIds[0]);
  EXPECT_EQ(vars.detTex[1], land->detailTexIds[1]);
  EXPECT_EQ(vars.detTex[2], BAD_TEXTUREID); // a slot without texture
  EXPECT_EQ(vars.detTex[3], BAD_TEXTUREID); // beyond the detail textures
  EXPECT_EQ(vars.detTexTile.y, 2.0f);
  EXPECT_EQ(vars.detTexTile.w, 1.0f);
  EXPECT_TRUE(vars.tiling);
  // One normal map among the four slots is enough to switch them on for all four; slots without
  // their own get the flat map.
  EXPECT_EQ(vars.nmapCount, 4);
  EXPECT_EQ(vars.detNmap[0], textures.flatNmapId);
  EXPECT_EQ(vars.detNmap[1], land->nmapTexIds[1]);
  const float k = (2.0f / 4.0f) / 16.0f;
  EXPECT_FLOAT_EQ(vars.detMapMul.x, k);
  EXPECT_FLOAT_EQ(vars.detTexMul.x, 0.5f / 4.0f);
  EXPECT_FLOAT_EQ(vars.detTexMul.y, -0.5f / 4.0f);
  // None of the slots 6 to 9 has a normal map or a tiling other than 1, so the tile falls back to
  // the simple values below.
  ASSERT_TRUE(grid.setDetailVars(16, 8, textures, vars)); // tile (2, 1) = 6: slots 6, 7, 8, 9
  EXPECT_EQ(vars.detTex[0], BAD_TEXTUREID);
  EXPECT_EQ(vars.nmapCount, 1);
  EXPECT_EQ(vars.detNmap[0], BAD_TEXTUREID);
  EXPECT_FALSE(vars.tiling);
}

TEST_F(LandTileGrid, WithoutNormalMapsNoFlatMapIsMade)
{
  auto land = gridLand(false);
  HmlDetailTextures textures(*land);
  EXPECT_EQ(textures.flatNmapId, BAD_TEXTUREID);
}

TEST_F(LandTileGrid, TilesHaveTheirTexturesAndGoWithTheirQueuedUploads)
{
  auto land = gridLand(false);
  {
    TileGrid grid(TileGrid::COLOR, 4, 8, *land, 1 | 2);
    TextureInfo info;
    ASSERT_TRUE(grid.slot(0, 0)->tex[0]->getinfo(&info, 0));
    // The flags matter only for the light texture here: the colour texture keeps a single level
    // although its source has a full chain.
    EXPECT_EQ(grid.slot(0, 0)->tex[0]->level_count(), 1);
    EXPECT_GT(grid.slot(0, 0)->tex[1]->level_count(), 1);
    EXPECT_NE(texmgr_get_name(grid.slot(3, 3)->id[1]), nullptr);
    EXPECT_GT(grid.textureBytes(0), grid.textureBytes(1)); // A8R8G8B8 colour, DXT5 light
    grid.fullUpdate(16, 16, 2);
    EXPECT_EQ(land->colorTileStore.jobCount(), 16);
  }
  // The grid's destructor took its 16 uploads out of the queue, so the land can go on loading
  // without touching the destroyed tiles.
  EXPECT_EQ(land->colorTileStore.jobCount(), 0);
  serve(*land);
}
