/*
 * Runs upload_levels against a mip chain held in memory and checks which bytes land in which
 * level. FakeLevels hands out its own byte vectors from lockLevel, the upload fills them, and the
 * tests read them back with at(). The memory starts as 0xEE, so a pixel still holding that value
 * was not written, and the two counters show that successful locks are paired with unlocks.
 */
#include <image/mvu_textureUpload.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
enum : uint32_t
{
  A8R8G8B8 = 21,
  L8 = 50,
  V8U8 = 60,
  A8 = 28,
};

// A mip chain in memory with padded rows, counting locks; one level may refuse its lock.
class FakeLevels final : public UploadTarget
{
public:
  FakeLevels(int width, int height, int levels, int bytesPerPixel) : bpp(bytesPerPixel)
  {
    for (int i = 0; i < levels; i++, width = half_size(width), height = half_size(height))
    {
      // The 8 spare bytes make the pitch differ from width * bpp, so rows written without regard
      // to the returned pitch land in the wrong place.
      const int pitch = width * bpp + 8;
      this->levels.push_back(Level{width, height, pitch, std::vector<uint8_t>(size_t(pitch) * height, 0xEE)});
    }
  }
  int levelCount() const override { return int(levels.size()); }
  bool lockLevel(int level, int *width, int *height, uint8_t **bits, int *pitch) override
  {
    // Refusing before the count keeps locked equal to unlocked for a correct caller. The default
    // of -1 matches no level.
    if (level == refuse)
      return false;
    Level &l = levels[level];
    *width = l.width;
    *height = l.height;
    *bits = l.bytes.data();
    *pitch = l.pitch;
    locked++;
    return true;
  }
  void unlockLevel(int) override { unlocked++; }

  // Channel c of pixel (x, y) of a level.
  int at(int level, int x, int y, int c = 0) const { return levels[level].bytes[y * levels[level].pitch + x * bpp + c]; }

  struct Level
  {
    int width, height, pitch;
    std::vector<uint8_t> bytes;
  };
  std::vector<Level> levels;
  int bpp, refuse = -1, locked = 0, unlocked = 0;
};
} // namespace

TEST(UploadLevels, RowOfFourBuildsTwoAndOne)
{
  FakeLevels tex(4, 1, 3, 4);
  // 30 + 41 = 71 halves to 35, so averages round down. The last level is built from those rounded
  // values: (15 + 35) / 2 = 25.
  const uint8_t px[16] = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 41, 0, 0, 255};
  ASSERT_EQ(upload_levels(PixelSource::TEX32, A8R8G8B8, px, 16, 0, true, tex), UploadResult::DONE);
  EXPECT_EQ(tex.at(0, 3, 0), 41);
  EXPECT_EQ(tex.at(1, 0, 0), 15);
  EXPECT_EQ(tex.at(1, 1, 0), 35);
  EXPECT_EQ(tex.at(2, 0, 0), 25);
  EXPECT_EQ(tex.at(2, 0, 0, 3), 255);
  EXPECT_EQ(tex.locked, 3);
  EXPECT_EQ(tex.unlocked, 3);
}

TEST(UploadLevels, WithoutMipsOnlyTheLevel)
{
  FakeLevels tex(4, 4, 3, 1);
  std::vector<uint8_t> grey(2 * 2 + 2, 99); // level 1 is 2 x 2; the source pitch is 3
  ASSERT_EQ(upload_levels(PixelSource::TEX8, L8, grey.data(), 3, 1, false, tex), UploadResult::DONE);
  EXPECT_EQ(tex.at(1, 1, 1), 99);
  EXPECT_EQ(tex.at(0, 0, 0), 0xEE);
  EXPECT_EQ(tex.at(2, 0, 0), 0xEE);
  EXPECT_EQ(tex.locked, 1);
}

TEST(UploadLevels, SignedBumpLevelsAverageSigned)
{
  FakeLevels tex(2, 1, 2, 2);
  // As signed bytes 0x80 and 0x7F are -128 and 127; their sum of -1 halves downwards to -1, which
  // is 0xFF. Unsigned averaging would give 0x7F.
  const uint8_t px[4] = {0x80, 0x10, 0x7F, 0x20};
  ASSERT_EQ(upload_levels(PixelSource::TEX8A, V8U8, px, 4, 0, true, tex), UploadResult::DONE);
  EXPECT_EQ(tex.at(1, 0, 0, 0), 0xFF);
  EXPECT_EQ(tex.at(1, 0, 0, 1), 0x18);
}

TEST(UploadLevels, FailuresKeepWhatWasWrittenAndUnlock)
{
  std::vector<uint8_t> px(8 * 8 * 4, 50);
  FakeLevels refusing(8, 8, 4, 4);
  // Level 1 is complete before level 2 refuses, and the loop then ends, so level 3 keeps its 0xEE.
  refusing.refuse = 2;
  EXPECT_EQ(upload_levels(PixelSource::TEX32, A8R8G8B8, px.data(), 32, 0, true, refusing), UploadResult::LOCK_FAILED);
  EXPECT_EQ(refusing.at(1, 3, 3), 50);
  EXPECT_EQ(refusing.at(3, 0, 0), 0xEE);
  EXPECT_EQ(refusing.locked, refusing.unlocked);

  FakeLevels alpha(8, 8, 4, 1);
  EXPECT_EQ(upload_levels(PixelSource::TEX8, A8, px.data(), 8, 0, true, alpha), UploadResult::UNSUPPORTED_FORMAT);
  EXPECT_EQ(alpha.locked, 1);
  EXPECT_EQ(alpha.unlocked, 1); // a failed conversion still unlocks
  EXPECT_EQ(alpha.at(0, 0, 0), 0xEE);
}

TEST(UploadLevels, LastLevelNeedsNoBuffer)
{
  // With no level after this one the upload returns before it allocates a halving buffer, even
  // though mips are asked for.
  FakeLevels tex(1, 1, 1, 4);
  const uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_EQ(upload_levels(PixelSource::TEX32, A8R8G8B8, px, 4, 0, true, tex), UploadResult::DONE);
  EXPECT_EQ(tex.at(0, 0, 0, 3), 4);
  EXPECT_EQ(tex.locked, 1);
}
