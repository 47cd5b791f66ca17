// Detail textures and the two tile stores, on the headless driver: requests, clamping, upload jobs and
// their removal by the owner of the textures.
#include "tileFixture.h"
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <string>

using testing::HasSubstr;
using testing::StartsWith;


// A missing entry keeps its slot: an empty source texture becomes BAD_TEXTUREID, so the indexes of
// the textures after it do not shift.
TEST_F(LandTiles, DetailTexturesNormalMapsAndTilingFactors)
{
  Lnd1Land plain = ramp_land(16, 16);
  plain.detailTextures = {dds(DXT_MODE_DXT1, 1), {}, dds(DXT_MODE_DXT1, 2)};
  auto land = land_from(plain);
  // ASSERT rather than EXPECT, because the indexing below needs three slots to exist.
  ASSERT_EQ(land->detailTexIds.size(), 3);
  EXPECT_EQ(land->detailTexIds[1], BAD_TEXTUREID);
  ASSERT_NE(land->detailTexIds[0], BAD_TEXTUREID);
  EXPECT_THAT(texmgr_get_name(land->detailTexIds[0]), StartsWith("landdetail#"));
  EXPECT_EQ(land->detailTextures[1], nullptr);
  EXPECT_EQ(land->nmapTexIds.size(), 0);
  EXPECT_EQ(land->detailTiles.size(), 0);

  Lnd1Land full = plain;
  full.writeNormalMaps = true;
  full.normalMaps = {{}, dds(DXT_MODE_DXT1, 3)};
  full.writeTiling = true;
  full.detailTiling = {2.0f, 0.5f, 1.0f};
  auto withMaps = land_from(full);
  ASSERT_EQ(withMaps->nmapTexIds.size(), 2);
  EXPECT_EQ(withMaps->nmapTexIds[0], BAD_TEXTUREID);
  ASSERT_NE(withMaps->nmapTexIds[1], BAD_TEXTUREID);
  EXPECT_THAT(texmgr_get_name(withMaps->nmapTexIds[1]), StartsWith("landnmap#"));
  ASSERT_EQ(withMaps->detailTiles.size(), 3);
  EXPECT_EQ(withMaps->detailTiles[0], 2.0f);
  EXPECT_EQ(withMaps->detailTiles[1], 0.5f);

  // Copied before unload(), which empties detailTexIds; the copy is what shows afterwards that the
  // texture manager no longer knows the texture.
  const TextureId id = withMaps->detailTexIds[2];
  withMaps->unload();
  EXPECT_EQ(texmgr_get_name(id), nullptr);
  EXPECT_EQ(withMaps->detailTexIds.size(), 0);
  EXPECT_EQ(withMaps->nmapTexIds.size(), 0);
  EXPECT_EQ(withMaps->detailTiles.size(), 3); // kept until the next detail block
}

TEST_F(LandTiles, RequestsAreClampedAndKeptOnce)
{
  auto land = land_from(tiled_land());
  HmlTileStore &store = land->detailTileStore;
  // On the 4 x 4 grid (-3, 99) clamps to (0, 3), so the next request names the same tile and the
  // pending count stays at 1.
  land->requestDetailTile(-3, 99);
  land->requestDetailTile(0, 3);
  EXPECT_EQ(store.pendingCount(), 1);
  land->finishLoading();
  EXPECT_EQ(store.readCount(), 1); // read and held until an upload wants it
  // The tile is already held in memory, so asking again queues no second read.
  land->requestDetailTile(0, 3);
  EXPECT_EQ(store.pendingCount(), 0);
  EXPECT_TRUE(land->isIdle());

  uint32_t indexes = 0;
  bool done = false;
  // The unclamped coordinates must find the tile held as (0, 3), since the upload clamps as the
  // request does.
  land->uploadDetailTile(-3, 99, texture(TEXFMT_DXT1), &indexes, &done);
  EXPECT_FALSE(land->isIdle());
  land->finishLoading();
  EXPECT_TRUE(done);
  // Tiles are numbered x + z * 4, so (0, 3) is tile 12 and its indexes are 0x0C0C0C0C.
  EXPECT_EQ(indexes, 12u * 0x01010101u); // tile (0, 3)
  EXPECT_EQ(store.readCount(), 0);       // its bytes are gone once uploaded
  EXPECT_TRUE(land->isIdle());
}

TEST_F(LandTiles, EmptyTileGridsLoadAndTheirRequestsGiveNothing)
{
  Lnd1Land source = ramp_land(16, 16);
  source.colorTilesX = source.colorTilesZ = 0;
  // One zero dimension is enough to make a grid empty, even though the other one is kept as 3.
  source.detailTilesX = 3;
  source.detailTilesZ = 0;
  auto land = land_from(source);
  EXPECT_EQ(land->colorTileStore.tilesX, 0);
  EXPECT_EQ(land->detailTileStore.tilesX, 3);
  EXPECT_EQ(land->detailTileStore.tilesZ, 0);
  land->requestColorTile(0, 0);
  land->requestDetailTile(1, 0);
  bool colorDone = false, detailDone = false;
  // A non-zero start value, so that a stray write of indexes would show at the end.
  uint32_t indexes = 7;
  land->uploadColorTile(0, 0, texture(TEXFMT_DXT1), texture(TEXFMT_DXT5), &colorDone);
  land->uploadDetailTile(1, 0, texture(TEXFMT_DXT1), &indexes, &detailDone);
  EXPECT_EQ(land->colorTileStore.pendingCount() + land->detailTileStore.pendingCount(), 0);
  EXPECT_EQ(land->colorTileStore.jobCount() + land->detailTileStore.jobCount(), 0);
  land->finishLoading();
  EXPECT_FALSE(colorDone);
  EXPECT_FALSE(detailDone);
  EXPECT_EQ(indexes, 7u);
  EXPECT_TRUE(land->isIdle());
}

// Unlike requests, upload jobs are not merged: each caller waits on its own done flag, so dropping
// a duplicate would leave one flag unset.
TEST_F(LandTiles, EveryJobRunsAlsoForTheSameTileAndTexture)
{
  auto land = land_from(tiled_land());
  Tex *color = texture(TEXFMT_DXT1), *light = texture(TEXFMT_DXT5);
  bool done[3] = {};
  land->uploadColorTile(1, 2, color, light, &done[0]);
  land->uploadColorTile(1, 2, color, light, &done[1]);
  land->uploadColorTile(7, -1, color, light, &done[2]); // tile (3, 0)
  EXPECT_EQ(land->colorTileStore.jobCount(), 3);
  land->finishLoading();
  EXPECT_TRUE(done[0] && done[1] && done[2]);
  // The first two jobs share one tile; its bytes have to last until both have used them and be
  // released after that.
  EXPECT_EQ(land->colorTileStore.readCount(), 0);
  EXPECT_EQ(land->colorTileStore.jobCount(), 0);
}

TEST_F(LandTiles, ATextureThatRefusesTheTileIsFatal)
{
  auto land = land_from(tiled_land());
  bool done = false;
  // The light map is DXT5 data; a DXT1 texture does not take it.
  land->uploadColorTile(0, 0, texture(TEXFMT_DXT1), texture(TEXFMT_DXT1), &done);
  // The upload call above only queues the job, so the error comes up when finishLoading() runs it.
  EXPECT_THAT(mvu::fatal_text_of([&] { land->finishLoading(); }), HasSubstr("Driver3d error:\n"));
}

TEST_F(LandTiles, TheOwnerRemovesItsQueuedJobs)
{
  auto land = land_from(tiled_land());
  Tex *mine = texture(TEXFMT_DXT1), *other = texture(TEXFMT_DXT1);
  uint32_t indexes[3] = {};
  bool done[3] = {};
  land->uploadDetailTile(0, 0, mine, &indexes[0], &done[0]);
  land->uploadDetailTile(1, 0, other, &indexes[1], &done[1]);
  land->uploadDetailTile(2, 0, mine, &indexes[2], &done[2]);
  // The second texture has no job. The result of 2 therefore counts removed jobs, both of them for
  // `mine`, and not textures.
  BaseTexture *owned[] = {mine, texture(TEXFMT_DXT1)};
  EXPECT_EQ(land->removeUploads(owned, 2), 2);
  land->finishLoading();
  // A removed job never sets its flag, so an owner must not wait for it after removeUploads().
  EXPECT_FALSE(done[0]);
  EXPECT_TRUE(done[1]);
  EXPECT_FALSE(done[2]);
  EXPECT_EQ(indexes[1], 0x01010101u);
}

// The loader paused inside an upload into one of the textures: the upload finishes before the
// remaining jobs go, so the textures can be destroyed at once.
TEST_F(LandTiles, RemovingJobsFinishesTheUploadUnderWay)
{
  auto land = land_from(tiled_land());
  ASSERT_TRUE(land->startLoaderFiber());
  land->budgetUs = 0; // every progress point ends the slice
  // Made directly instead of through texture(), because TearDown destroys all it has recorded and
  // this texture is destroyed within the test.
  BaseTexture *mine = Driver3d::create_tex(nullptr, 4, 4, TEXFMT_DXT1, 1, "mine");
  Tex *other = texture(TEXFMT_DXT1);
  bool done[3] = {};
  // The indexes pointer may be null when the caller wants only the texels.
  land->uploadDetailTile(0, 0, static_cast<Tex *>(mine), nullptr, &done[0]);
  land->uploadDetailTile(1, 0, static_cast<Tex *>(mine), nullptr, &done[1]);
  land->uploadDetailTile(2, 0, other, nullptr, &done[2]);
  // Bounded, so that a loader that never pauses inside an upload fails the test instead of hanging
  // it.
  for (int i = 0; i < 100 && !land->isLoaderBusy(); i++)
    land->continueLoading();
  ASSERT_TRUE(land->isLoaderBusy());
  ASSERT_FALSE(done[0]);
  // Job 0 is under way and gets completed, so only job 1 counts as removed; job 2 belongs to
  // another texture and stays queued.
  EXPECT_EQ(land->removeUploads(&mine, 1), 1);
  EXPECT_TRUE(done[0]);
  EXPECT_FALSE(land->isLoaderBusy());
  // Destroyed while job 2 is still waiting: the slices that follow must not touch this texture.
  mine->destroy();
  while (!land->isIdle())
    land->continueLoading();
  EXPECT_FALSE(done[1]);
  EXPECT_TRUE(done[2]);
}
