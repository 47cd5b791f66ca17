// The land file: header fields of both versions, own file or embedded, the preload rectangle and the
// checks of counts, sizes and offsets.
#include "landFixture.h"
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <climits>

using testing::HasSubstr;

TEST(LandFile, ConstructorDefaults)
{
  HeightmapLand land;
  EXPECT_EQ(land.diffuseTile, 1.0f);
  EXPECT_EQ(land.cellSize, 1.0f);
  EXPECT_EQ(land.detTexSize, 4.0f);
  EXPECT_EQ(land.maxLevel, 4);
  EXPECT_EQ(land.detailLevel, 2);
  EXPECT_EQ(land.holeShift, 2);
  EXPECT_EQ(land.chunkSize, 8);
  EXPECT_EQ(land.dataBase, 0);
  EXPECT_EQ(land.version, 1);
  EXPECT_EQ(land.budgetUs, 15000);
  ASSERT_EQ(land.detailTexIds.size(), 1);
  EXPECT_EQ(land.detailTexIds[0], BAD_TEXTUREID);
  // Minimum above maximum is the empty rectangle, so a land whose rectangle was never set preloads
  // nothing.
  EXPECT_EQ(land.preloadRect[0], INT_MAX);
  EXPECT_EQ(land.preloadRect[3], INT_MIN);
  EXPECT_TRUE(land.isIdle());
}

// One file layout: prefix is the number of bytes before the land, sectionTable the distance from
// the land's start to the base its section offsets count from, and diffuseTile the value expected
// after loading, not the one written.
struct HeaderCase
{
  int version, prefix, sectionTable;
  float diffuseTile;
};

class LandHeader : public testing::TestWithParam<HeaderCase>
{};

// The source gets values that mostly differ from the defaults and from each other, so a skipped or
// swapped field shows up as a wrong number.
TEST_P(LandHeader, ReadsEveryFieldAndCountsOffsetsFromTheSectionTable)
{
  const HeaderCase c = GetParam();
  Lnd1Land source = ramp_land(24, 16, 8, 2);
  source.version = c.version;
  source.diffuseTile = 2.5f;
  source.cellSize = 1.5f;
  source.detailLevel = 1;
  source.holeShift = 1;
  source.detTexSize = 6, source.sideTexSizeXZ = 7, source.sideTexSizeY = 3;
  source.sideCosHigh = 0.8f, source.sideCosLow = 0.3f;
  // Numbers the floats 1..10 in the first set and 11..20 in the second, so a value names its
  // place: skyColor.y of set 1 is 15, index 4, and specularPower is the last of each set, 10 and
  // 20.
  for (int s = 0; s < 2; s++)
    for (int i = 0; i < 10; i++)
      source.lighting[s][i] = float(s * 10 + i + 1);
  source.sunLightDir[0] = 0.6f;
  source.origin[0] = 100, source.origin[1] = -20, source.origin[2] = 5;
  source.colorTilesX = 3, source.colorTilesZ = 2, source.colorTexSize = 64, source.lightTexSize = 32;
  source.colorTexSpan = 60;
  source.detailTilesX = 2, source.detMapTexSize = 16, source.detMapTexSpan = 14;

  auto land = land_from(source, c.prefix);
  EXPECT_EQ(land->version, c.version);
  // With 37 bytes in front, a version 7 land has its base at 37 + 176 = 213. In version 8, behind
  // 1000 bytes, it is 1000 + 180 = 1180.
  EXPECT_EQ(land->dataBase, c.prefix + c.sectionTable);
  // The source says 2.5 in every case, but a version 7 land is expected to keep the default of 1.
  EXPECT_EQ(land->diffuseTile, c.diffuseTile);
  EXPECT_EQ(land->cellSize, 1.5f);
  EXPECT_EQ(land->chunkSize, 8);
  EXPECT_EQ(land->maxLevel, 2);
  EXPECT_EQ(land->detailLevel, 1);
  EXPECT_EQ(land->holeShift, 1);
  EXPECT_EQ(land->width, 24);
  EXPECT_EQ(land->depth, 16);
  EXPECT_EQ(land->detTexSize, 6.0f);
  EXPECT_EQ(land->sideTexSizeXZ, 7.0f);
  EXPECT_EQ(land->sideTexSizeY, 3.0f);
  EXPECT_EQ(land->sideCosHigh, 0.8f);
  EXPECT_EQ(land->sideCosLow, 0.3f);
  EXPECT_EQ(land->lighting[0].sunColor.x, 1.0f);
  EXPECT_EQ(land->lighting[0].specularPower, 10.0f);
  EXPECT_EQ(land->lighting[1].skyColor.y, 15.0f);
  EXPECT_EQ(land->lighting[1].specularPower, 20.0f);
  EXPECT_EQ(land->sunLightDir.x, 0.6f);
  EXPECT_EQ(land->origin.y, -20.0f);
  EXPECT_EQ(land->origin.z, 5.0f);
  EXPECT_EQ(land->colorTileStore.tilesX, 3);
  EXPECT_EQ(land->colorTileStore.colorTexSize, 64);
  EXPECT_EQ(land->colorTileStore.lightTexSize, 32);
  EXPECT_EQ(land->colorTileStore.colorTexSpan, 60);
  EXPECT_EQ(land->detailTileStore.tilesX, 2);
  EXPECT_EQ(land->detailTileStore.detMapTexSize, 16);
  EXPECT_EQ(land->detailTileStore.detMapTexSpan, 14);
  // Levels run from 0 to maxLevel inclusive, so a maximum of 2 gives three. At level 0, 24 samples
  // fill 3 chunks of 8; level 2 has a quarter of the samples per side, 6, which fit in one chunk.
  ASSERT_EQ(land->levelCount(), 3);
  EXPECT_EQ(land->level(0).chunksX, 3);
  EXPECT_EQ(land->level(2).chunksX, 1);
  // These columns touch all three chunks across, 0 and 7 in the first, 13 in the second and 23 at
  // the end of the last. Row 9 is in the second chunk row, so the chunk offsets are checked as
  // well as the header.
  for (int x : {0, 7, 13, 23})
    EXPECT_NEAR(cell_height(*land, x, 9), ramp_height(x, 9), HEIGHT_TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Versions, LandHeader,
  testing::Values(HeaderCase{7, 0, 176, 1.0f}, HeaderCase{8, 0, 180, 2.5f}, HeaderCase{7, 37, 176, 1.0f},
    HeaderCase{8, 1000, 180, 2.5f}));

TEST(LandFile, LoadFileOpensTheLandAtItsPositionInALevelFile)
{
  init_case_tables();
  add_base_path("");
  ASSERT_TRUE(lnd1_save("level.bin", ramp_land(16, 16), 333));
  HeightmapLand land;
  // A missing file is reported by the return value, not as a fatal error, and the same object can
  // still load another file afterwards.
  EXPECT_FALSE(land.loadFile("missing.bin", 0));
  ASSERT_TRUE(land.loadFile("level.bin", 333));
  EXPECT_EQ(land.dataBase, 333 + 180);
  EXPECT_TRUE(land.hasLoaderFiber());
  // The chunk is read from the file only now, so a base that ignored the 333 bytes in front would
  // show up here as a wrong height or a failed read.
  EXPECT_NEAR(cell_height(land, 5, 6), ramp_height(5, 6), HEIGHT_TOLERANCE);
}

TEST(LandFile, WrongMagicOrVersionIsFatal)
{
  std::vector<uint8_t> bytes = lnd1_bytes(ramp_land(16, 16));
  // Each copy is damaged in one place only, so the error text can be tied to that field: the first
  // byte of the magic, or the version at byte 4, where 9 is neither 7 nor 8.
  std::vector<uint8_t> badMagic = bytes, badVersion = bytes;
  badMagic[0] = 'L';
  patch_int(badVersion, 4, 9);
  EXPECT_THAT(mvu::fatal_text_of([&] { land_from_bytes(badMagic); }),
    HasSubstr("exception: IGenLoad::LoadException(\"Invalid file format\", loadCb->tell())"));
  EXPECT_THAT(mvu::fatal_text_of([&] { land_from_bytes(badVersion); }),
    HasSubstr("exception: IGenLoad::LoadException(\"Unsupported file version\", loadCb->tell())"));
}

// getCellHeights never loads anything itself, so its result tells whether the preload read the
// cell's chunk.
TEST(LandFile, PreloadRectReadsItsChunksAtOnceAndAnEmptyOneNothing)
{
  const int cellA[2] = {1, 1}, cellB[2] = {12, 12};
  float h[5];
  struct Case
  {
    // In the order x0, z0, x1, z1, in samples. The third case is empty in x alone, and its valid z
    // range must not make it load. The last reaches past the land on all sides and is cut to it.
    int rect[4];
    bool aLoaded, bLoaded;
  } cases[] = {
    {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, false, false},
    {{0, 0, 3, 3}, true, false},
    {{5, 0, 4, 20}, false, false}, // x0 above x1
    {{-10, -10, 100, 100}, true, true},
  };
  for (const Case &c : cases)
  {
    Lnd1Land source = ramp_land(24, 24);
    std::copy(c.rect, c.rect + 4, source.preloadRect);
    auto land = land_from(source);
    EXPECT_EQ(land->getCellHeights(cellA, h[0], h[1], h[2], h[3], h[4]), c.aLoaded) << c.rect[0];
    EXPECT_EQ(land->getCellHeights(cellB, h[0], h[1], h[2], h[3], h[4]), c.bLoaded) << c.rect[0];
    // Preloaded chunks are read during loading rather than queued, so nothing may be pending even
    // when the whole land was asked for.
    EXPECT_TRUE(land->isIdle());
  }
}

// Counts, sizes and offsets that do not fit end in the file error, never in an overrun.
TEST(LandFile, BadCountsSizesAndOffsetsAreInvalidFormat)
{
  Lnd1Land source = ramp_land(16, 16);
  source.holeUnits.assign(8 * 8, 0);
  // Sets one hole, so that the file has hole data for the hole cases below to damage.
  source.holeUnits[0] = 1;
  Lnd1Layout layout;
  const std::vector<uint8_t> good = lnd1_bytes(source, 0, &layout);
  const int header = 8; // magic and version
  // The 32-bit value is written over the good file at byte offset at. Section offsets count from
  // dataBase, so in the last case -dataBase - 10 leads to byte -10, before the start of the file.
  struct Case
  {
    const char *what;
    int at;
    int32_t value;
  } cases[] = {
    {"chunk size 0", header + 8, 0},
    {"chunk size huge", header + 8, 1 << 20},
    {"chunk size past 16-bit patch indices", header + 8, 181},
    {"max level negative", header + 12, -1},
    {"hole shift 40", header + 20, 40},
    {"level chunks X 0", layout.levels, 0},
    {"level chunks Z 0", layout.levels + 4, 0},
    {"level chunk count beyond the file", layout.levels, 1 << 28},
    {"colour tiles Z negative", layout.colorTiles + 4, -2},
    {"detail count negative", layout.detail + 4, -1},
    {"detail count beyond the block", layout.detail + 4, 1000},
    {"detail tiles Z negative", layout.detail + 8 + 4, -1},
    {"hole cells negative", layout.holes, -1},
    {"hole cell into the table", layout.holes + 12, 2},
    {"hole cell past the bits", layout.holes + 12, 8},
    {"hole bit bytes beyond the file", layout.holes + 8, 1 << 30},
    {"levels section offset outside", layout.dataBase, -layout.dataBase - 10},
  };
  for (const Case &c : cases)
  {
    // Starts again from the good bytes, so each case is rejected for its own damage and not for
    // that of an earlier one.
    std::vector<uint8_t> bytes = good;
    patch_int(bytes, c.at, c.value);
    EXPECT_THAT(mvu::fatal_text_of([&] { land_from_bytes(bytes); }), HasSubstr("LoadException(")) << c.what;
  }
}

TEST(LandFile, ChunkOffsetOutsideTheFileFailsWhenTheChunkIsRead)
{
  Lnd1Layout layout;
  std::vector<uint8_t> bytes = lnd1_bytes(ramp_land(16, 16), 0, &layout);
  // The first chunk's offset follows the level's two chunk counts of 4 bytes each. It is not
  // checked on loading: land_from_bytes has to succeed here, and the error comes with the first
  // height that needs the chunk.
  patch_int(bytes, layout.levels + 8, 0x7FFFFFF0);
  auto land = land_from_bytes(bytes);
  EXPECT_THAT(mvu::fatal_text_of([&] { cell_height(*land, 0, 0); }), HasSubstr("LoadException("));
}
