// Writing shots: the TGA and JPEG files, the names that skip shots already in the folder, and the
// messages of success and failure.
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <screenShot/mvu_screenShot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{
// Reads the whole file in binary mode. A file that can't be opened gives an empty vector, so a
// missing file shows up as a failed size or content check.
std::vector<uint8_t> file_bytes(const std::string &name)
{
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A w x h shot of its own memory; rows padded to stride.
struct OwnShot : ScreenShot
{
  // Fills the whole buffer, padding included, with 0xEE, so that padding bytes written by mistake
  // would stand out in a file. The shot is marked huge, which is why the messages of save() below
  // begin with "Huge".
  OwnShot(int w, int h, int rowStride)
  {
    width = w, height = h, stride = rowStride;
    pixels = static_cast<uint8_t *>(main_allocator->alloc(size_t(rowStride) * h));
    memset(pixels, 0xEE, size_t(rowStride) * h);
    huge = true;
  }
  ~OwnShot() { release(); }
  // Copies the value as it lies in memory: on a little-endian machine 0x40302010 becomes the bytes
  // 10 20 30 40, that is B, G, R, A.
  void set(int x, int y, uint32_t bgra) { memcpy(pixels + y * stride + x * 4, &bgra, 4); }
};

class ShotFiles : public ::testing::Test
{
protected:
  // Runs before each test. Files left by an earlier run would shift the numbers that the tests
  // expect, so all names beginning with "shot" are removed from the current folder, and the writer
  // goes back to the default.
  void SetUp() override
  {
    add_base_path("");
    for (const auto &e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind("shot", 0) == 0)
        std::filesystem::remove(e.path());
    set_screenshot_writer(nullptr, nullptr);
  }
  void TearDown() override { set_screenshot_writer(nullptr, nullptr); }
};

bool failing_writer(const char *, const uint8_t *, int, int, int) { return false; }
} // namespace

TEST_F(ShotFiles, ATgaIsTheHeaderThenTheRowsBottomFirst)
{
  OwnShot two(2, 1, 8);
  two.set(0, 0, 0x40302010), two.set(1, 0, 0x80706050);
  ASSERT_TRUE(save_screenshot_tga("two.tga", two.pixels, 2, 1, 8));
  const std::vector<uint8_t> tga = file_bytes("two.tga");
  // The header is 18 bytes: type 2 is uncompressed true colour, then come width 2 and height 1 as
  // little-endian words, 32 bits a pixel, and a descriptor of 8 for eight alpha bits with the
  // origin at the bottom left. The pixels follow in memory order.
  const std::vector<uint8_t> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8,
    0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  EXPECT_EQ(tga, expected);

  OwnShot tall(1, 2, 12); // rows padded: only width x 4 bytes of each are written
  tall.set(0, 0, 0xAABBCCDD), tall.set(0, 1, 0x11223344);
  ASSERT_TRUE(save_screenshot_tga("tall.tga", tall.pixels, 1, 2, 12));
  const std::vector<uint8_t> t = file_bytes("tall.tga");
  // 18 header bytes and two rows of 4 make 26; with the padding written too, it would be 18 + 2 *
  // 12 = 42.
  ASSERT_EQ(t.size(), 26u);
  // Row 1 of memory, 0x11223344, comes first because the file starts with the bottom row.
  EXPECT_EQ(std::vector<uint8_t>(t.begin() + 18, t.end()), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA}));

  EXPECT_FALSE(save_screenshot_tga("no/such/folder/x.tga", tall.pixels, 1, 2, 12));
  EXPECT_FALSE(save_screenshot_tga("none.tga", nullptr, 1, 2, 12));
}

TEST_F(ShotFiles, AJpegIsABaselineJfifOfTheColoursWithoutAlpha)
{
  OwnShot shot(16, 8, 64);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++)
      shot.set(x, y, x < 8 ? 0x00E01020 : 0xFF2040F0); // bytes B, G, R, A: left red, right blue
  ASSERT_TRUE(save_screenshot_jpeg("shot.jpg", shot.pixels, 16, 8, 64));
  const std::vector<uint8_t> bytes = file_bytes("shot.jpg");
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  // The identifier follows the two-byte start marker, the two-byte segment marker and the two-byte
  // segment length, hence offset 6.
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");

  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  // The decoder reads straight from this vector, so it must stay alive and unchanged until
  // decompression ends.
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  EXPECT_FALSE(cinfo.progressive_mode);
  jpeg_start_decompress(&cinfo);
  EXPECT_EQ(cinfo.output_width, 16u);
  EXPECT_EQ(cinfo.output_height, 8u);
  std::vector<uint8_t> row(16 * 3);
  for (int y = 0; y < 8; y++)
  {
    JSAMPROW r = row.data();
    // Each row has to be read, even though one is checked, because jpeg_finish_decompress treats
    // unread rows as an error.
    jpeg_read_scanlines(&cinfo, &r, 1);
    if (y == 4)
    {
      // Decoded pixels are R, G, B, the reverse of the shot's order. Columns 2 and 13 lie away
      // from the colour edge at x = 8, where lossy compression smears most, and the tolerance of
      // 12 takes up the rest.
      EXPECT_NEAR(row[2 * 3 + 0], 0xE0, 12);
      EXPECT_NEAR(row[2 * 3 + 1], 0x10, 12);
      EXPECT_NEAR(row[2 * 3 + 2], 0x20, 12);
      EXPECT_NEAR(row[13 * 3 + 0], 0x20, 12);
      EXPECT_NEAR(row[13 * 3 + 1], 0x40, 12);
      EXPECT_NEAR(row[13 * 3 + 2], 0xF0, 12);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

TEST_F(ShotFiles, NumbersSkipShotsInTheFolderAndAFailedShotKeepsItsNumber)
{
  for (const char *name : {"shot0001.tga", "shot0002.tga"})
    std::ofstream(name) << "old";
  OwnShot shot(2, 1, 8);
  ASSERT_TRUE(shot.save());
  EXPECT_STREQ(get_screenshot_message(), "Huge Screen shot \"shot0003.tga\"saved");
  ASSERT_TRUE(shot.save());
  EXPECT_TRUE(std::filesystem::exists("shot0004.tga"));
  EXPECT_EQ(file_bytes("shot0001.tga").size(), 3u) << "old shots stay";

  set_screenshot_writer(failing_writer, "png");
  // Both attempts name number 5: a number is used up by a shot that was written, not by one that
  // failed.
  EXPECT_FALSE(shot.save());
  EXPECT_STREQ(get_screenshot_message(), "screen shot \"shot0005.png\" wasn't saved (IO error)");
  EXPECT_FALSE(shot.save());
  EXPECT_STREQ(get_screenshot_message(), "screen shot \"shot0005.png\" wasn't saved (IO error)");

  set_screenshot_writer(save_screenshot_jpeg, "jpg");
  ASSERT_TRUE(shot.save());
  EXPECT_EQ(file_bytes("shot0005.jpg")[1], 0xD8);
  // The folder has no shot0005.tga, yet the next name is 0006, because the JPEG saved just before
  // used number 5.
  set_screenshot_writer(nullptr, "jpg");
  ASSERT_TRUE(shot.save());
  EXPECT_TRUE(std::filesystem::exists("shot0006.tga")) << "a null writer is the TGA writer again";
}

TEST_F(ShotFiles, MessagesTellHugeAndFastShotsAndSaveAsNeedsPixels)
{
  // The fast part brings a space on both sides, so a shot that is huge and fast has two spaces
  // after "Huge".
  const struct
  {
    bool huge, fast;
    const char *message;
  } cases[] = {{false, false, "Screen shot \"a.tga\"saved"}, {false, true, " fast Screen shot \"a.tga\"saved"},
    {true, false, "Huge Screen shot \"a.tga\"saved"}, {true, true, "Huge  fast Screen shot \"a.tga\"saved"}};
  OwnShot shot(2, 1, 8);
  for (const auto &c : cases)
  {
    shot.huge = c.huge, shot.fast = c.fast;
    ASSERT_TRUE(shot.saveAs("a.tga"));
    EXPECT_STREQ(get_screenshot_message(), c.message);
  }
  shot.huge = true;
  // A marker text: saving without pixels must return false and leave the last message as it was.
  set_screenshot_message("kept");
  ScreenShot empty;
  EXPECT_EQ(empty.pixels, nullptr);
  EXPECT_EQ(empty.width, 0);
  EXPECT_FALSE(empty.huge);
  EXPECT_FALSE(empty.saveAs("b.tga"));
  EXPECT_STREQ(get_screenshot_message(), "kept");
  EXPECT_FALSE(std::filesystem::exists("b.tga"));
}
