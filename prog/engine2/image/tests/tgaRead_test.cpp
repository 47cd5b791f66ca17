/*
 * Feeds generated TGA files to the two readers, load_tga32 and load_tga32_into, and compares the
 * result with pixels worked out here independently. For the round trips a TgaCase is turned into
 * stored pixels, then into file bytes by file_of, while expected_image applies the row and column
 * order to the same stored pixels. The remaining tests build small files by hand for packets,
 * skipped fields, refused headers, short files and size mismatches. The two readers differ on a
 * short file: the stream one ends in a fatal read error, the other returns false.
 */
#include "imageTestUtil.h"
#include <tgaFixture.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using testing::HasSubstr;

// Relative names resolve against the test's scratch folder.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
// In descriptor, 0x20 means that the top row is stored first and 0x10 that rows run right to left;
// the other bits do not affect the expected image.
struct TgaCase
{
  const char *name;
  uint8_t type, bits, descriptor;
  int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// raw bytes.
void PrintTo(const TgaCase &c, std::ostream *os) { *os << c.name; }

// What the reader must make of one stored pixel.
std::vector<uint8_t> expected_pixel(const uint8_t *in, int bits)
{
  switch (bits)
  {
    case 32: return {in[0], in[1], in[2], in[3]};
    case 24: return {in[0], in[1], in[2], 255};
    case 16:
    {
      // Five bits shifted up by three leave the low bits zero, so a full channel of 31 becomes
      // 248, not 255. The top bit of the pair is dropped and alpha is 255.
      unsigned v = in[0] | in[1] << 8;
      return {uint8_t((v & 0x1F) << 3), uint8_t(((v >> 5) & 0x1F) << 3), uint8_t(((v >> 10) & 0x1F) << 3), 255};
    }
    default: return {in[0], in[0], in[0], in[0]};
  }
}

// Stored pixels with runs (so run-length packets of both kinds occur), rows in stored order.
std::vector<uint8_t> stored_pixels(const TgaCase &c)
{
  const int bpp = c.bits / 8;
  std::vector<uint8_t> out;
  // Columns 3 to 5 take the value of column 0, which gives a run of three; other neighbours differ
  // by 29 modulo 256, so they form raw packets. The factors for y and b make rows and channels
  // differ, so a swap of either shows up.
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++)
      for (int b = 0; b < bpp; b++)
        out.push_back(uint8_t((x / 3 == 1 ? 0 : x) * 29 + y * 71 + b * 53 + 1));
  return out;
}

std::vector<uint8_t> file_of(const TgaCase &c)
{
  TgaFields f;
  f.imageType = c.type;
  f.bitsPerPixel = c.bits;
  f.descriptor = c.descriptor;
  f.width = uint16_t(c.width);
  f.height = uint16_t(c.height);
  std::vector<uint8_t> stored = stored_pixels(c);
  // Types 10 and 11 hold run-length packets; for the others the stored pixels go into the file
  // unchanged.
  bool rle = c.type == 10 || c.type == 11;
  return tga_file(f, rle ? tga_rle_rows(stored, c.width, c.height, c.bits / 8) : stored);
}

std::vector<uint8_t> expected_image(const TgaCase &c)
{
  const int bpp = c.bits / 8;
  std::vector<uint8_t> stored = stored_pixels(c), out(size_t(c.width) * c.height * 4);
  for (int i = 0; i < c.height; i++)
  {
    // Without 0x20 the first stored row is the bottom one: with a height of 5, stored row 0 goes
    // to image row 4.
    int row = (c.descriptor & 0x20) ? i : c.height - 1 - i;
    for (int x = 0; x < c.width; x++)
    {
      // With 0x10 the first stored pixel is the rightmost: with a width of 5, x = 0 goes to column
      // 4.
      int col = (c.descriptor & 0x10) ? c.width - 1 - x : x;
      std::vector<uint8_t> px = expected_pixel(&stored[(size_t(i) * c.width + x) * bpp], c.bits);
      std::copy(px.begin(), px.end(), out.begin() + (size_t(row) * c.width + col) * 4);
    }
  }
  return out;
}

// The widths of 300 and 140 exceed the 128 pixels that one packet can hold, so those rows need
// several packets. The names become both test names and corpus file names, so they must be unique.
const TgaCase round_trips[] = {
  {"type2_32_top", 2, 32, 0x28, 7, 5},
  {"type2_32_bottom", 2, 32, 0x08, 7, 5},
  {"type2_24_bottom", 2, 24, 0x00, 9, 4},
  {"type2_16_top", 2, 16, 0x20, 6, 3},
  {"type2_24_mirrored", 2, 24, 0x30, 5, 2},
  {"type3_top", 3, 8, 0x20, 8, 3},
  {"type3_bottom_mirrored", 3, 8, 0x10, 4, 4},
  {"type10_32_top", 10, 32, 0x28, 300, 3},
  {"type10_24_bottom", 10, 24, 0x00, 11, 6},
  {"type10_16_mirrored", 10, 16, 0x30, 10, 2},
  {"type11_top", 11, 8, 0x20, 140, 2},
  {"type11_bottom", 11, 8, 0x00, 5, 5},
};

// Empty because the tests need only the parameter; TEST_P requires a fixture type to attach it to.
class TgaRoundTrip : public testing::TestWithParam<TgaCase>
{
};

// GoogleTest accepts only letters, digits and underscores in these names.
std::string case_name(const testing::TestParamInfo<TgaCase> &info) { return info.param.name; }

void write_corpus_file(const TgaCase &c, const std::vector<uint8_t> &bytes)
{
  // The parent folder comes first because mkdir creates a single level. Its result is ignored,
  // since the call fails when an earlier case has already made the folder.
  mkdir(MVU_FUZZ_CORPUS, 0755);
  std::string folder = MVU_FUZZ_CORPUS "/fuzz_tga";
  mkdir(folder.c_str(), 0755);
  write_bytes_file((folder + "/" + c.name + ".tga").c_str(), bytes);
}
} // namespace

TEST_P(TgaRoundTrip, BothReadersGiveTheStoredPixels)
{
  const TgaCase &c = GetParam();
  std::vector<uint8_t> bytes = file_of(c);
  ASSERT_TRUE(write_bytes_file("case.tga", bytes));
  write_corpus_file(c, bytes); // the starting corpus of fuzz_tga

  ImagePtr image(load_tga32("case.tga", main_allocator));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, c.width);
  EXPECT_EQ(image->height, c.height);
  EXPECT_EQ(pixel_bytes(image.get()), expected_image(c));

  // The second reader fills an image that already exists, so it must be made with the size of the
  // file.
  ImagePtr into = make_image(c.width, c.height);
  ASSERT_TRUE(load_tga32_into(into.get(), "case.tga"));
  EXPECT_EQ(pixel_bytes(into.get()), expected_image(c));
}

INSTANTIATE_TEST_SUITE_P(Types, TgaRoundTrip, testing::ValuesIn(round_trips), case_name);

namespace
{
// Goes through the stream overload, so bytes that run out end in the stream's fatal error, while
// an unsupported header or a bad packet gives null.
ImagePtr load_bytes(const std::vector<uint8_t> &bytes)
{
  MemoryLoadStream crd(bytes.data(), int(bytes.size()));
  return ImagePtr(load_tga32(crd, main_allocator));
}

// The default descriptor stores the top row first, so expected pixels can be listed in the same
// order as the stored ones.
TgaFields fields(uint8_t type, uint8_t bits, int width, int height, uint8_t descriptor = 0x20)
{
  TgaFields f;
  f.imageType = type;
  f.bitsPerPixel = bits;
  f.width = uint16_t(width);
  f.height = uint16_t(height);
  f.descriptor = descriptor;
  return f;
}
} // namespace

TEST(TgaRead, BottomLeftFileStartsWithItsSecondStoredRow)
{
  // The first six pixel bytes are the bottom row, so they come last in memory.
  ImagePtr image = load_bytes(tga_file(fields(2, 24, 2, 2, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel_bytes(image.get()), (std::vector<uint8_t>{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(TgaRead, RunAndRawPackets)
{
  // 0x83: one pixel four times; 0x02: three pixels as they come.
  ImagePtr image = load_bytes(tga_file(fields(10, 24, 7, 1), {0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel_bytes(image.get()),
    (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12,
      255}));
}

TEST(TgaRead, GreyGivesAlphaEqualToGrey)
{
  ImagePtr image = load_bytes(tga_file(fields(3, 8, 2, 1), {0x40, 0xC8}));
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel_bytes(image.get()), (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x40, 0xC8, 0xC8, 0xC8, 0xC8}));
}

TEST(TgaRead, IdentificationAndColourMapAreSkipped)
{
  TgaFields f = fields(2, 32, 1, 1);
  // The reader has to pass 5 + 3 * 2 = 11 bytes before the pixel; any other count would give
  // different pixel bytes.
  f.idLength = 5;
  f.colorMapType = 1;
  f.colorMapLength = 3;
  f.colorMapEntryBits = 15; // two bytes an entry
  ImagePtr image = load_bytes(tga_file(f, {9, 8, 7, 6}));
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel_bytes(image.get()), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(TgaRead, UnsupportedHeadersGiveNull)
{
  // Each entry pairs a type with a depth the reader does not take. The 16 bytes behind the header
  // are enough for one pixel of any of them, so a refusal cannot come from a short read.
  const TgaFields bad[] = {fields(1, 8, 1, 1), fields(3, 32, 1, 1), fields(2, 8, 1, 1), fields(10, 15, 1, 1),
    fields(11, 16, 1, 1), fields(0, 32, 1, 1)};
  for (const TgaFields &f : bad)
  {
    ASSERT_TRUE(write_bytes_file("bad.tga", tga_file(f, std::vector<uint8_t>(16, 1))));
    EXPECT_FALSE(ImagePtr(load_tga32("bad.tga", main_allocator))) << int(f.imageType) << "/" << int(f.bitsPerPixel);
    ImagePtr into = make_image(1, 1);
    EXPECT_FALSE(load_tga32_into(into.get(), "bad.tga"));
  }
}

TEST(TgaRead, RunCrossingTheRowEndIsRefused)
{
  // A run of four pixels in a row of three: decoding it would spill into the next row.
  std::vector<uint8_t> bytes = tga_file(fields(10, 24, 3, 2), {0x83, 1, 2, 3, 0x83, 4, 5, 6});
  EXPECT_FALSE(load_bytes(bytes));
  ASSERT_TRUE(write_bytes_file("cross.tga", bytes));
  // The size matches the header, so the refusal comes from the packet and not from the size check.
  ImagePtr into = make_image(3, 2);
  EXPECT_FALSE(load_tga32_into(into.get(), "cross.tga"));
}

TEST(TgaRead, TruncatedFileIsTheStreamsReadError)
{
  std::vector<uint8_t> whole = tga_file(fields(2, 32, 4, 4), std::vector<uint8_t>(64, 7));
  // The whole file is 18 + 64 = 82 bytes. The cuts fall inside the header, right after it, inside
  // the second row (bytes 34 to 49) and one byte before the end.
  for (size_t cut : {size_t(10), size_t(18), size_t(40), whole.size() - 1})
  {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
    ASSERT_TRUE(write_bytes_file("short.tga", part));
    EXPECT_THAT(mvu::fatal_text_of([] { load_tga32("short.tga", main_allocator); }), HasSubstr("read error")) << cut;
    ImagePtr into = make_image(4, 4);
    EXPECT_FALSE(load_tga32_into(into.get(), "short.tga")) << cut;
  }
  // The first packet fills row one; the second announces a run of two pixels, but the file ends
  // before their value.
  std::vector<uint8_t> rle = tga_file(fields(11, 8, 4, 4), {0x83, 1, 0x81});
  EXPECT_THAT(mvu::fatal_text_of([&] { load_bytes(rle); }), HasSubstr("read error"));
}

// A header claiming 65535 x 65535 pixels over a few bytes: the read error comes before memory for
// the whole image (17 GB) is asked for.
TEST(TgaRead, HugeHeaderOverAFewBytesCostsNoImageMemory)
{
  // One row needs 65535 * 4 = 262140 bytes and only 64 are there, so the very first row read
  // fails.
  const std::vector<uint8_t> bytes = tga_file(fields(2, 32, 65535, 65535), std::vector<uint8_t>(64, 7));
  const int64_t before = get_mem_stats().memoryMax;
  EXPECT_THAT(mvu::fatal_text_of([&] { load_bytes(bytes); }), HasSubstr("read error"));
  // The bound of 64 MiB leaves room for row buffers yet lies far below the size of the image.
  EXPECT_LT(get_mem_stats().memoryMax - before, int64_t(64) << 20);
}

TEST(TgaRead, IntoAnImageOfAnotherSizeIsRefusedAndLeavesItAlone)
{
  ASSERT_TRUE(write_bytes_file("four.tga", tga_file(fields(2, 32, 4, 4), std::vector<uint8_t>(64, 7))));
  // Besides a smaller and a larger image, 4 x 3 matches in width alone, so the height has to be
  // compared too. The comparison comes before any pixel is decoded, which is why the image stays
  // as it was.
  for (auto [w, h] : {std::pair{2, 2}, std::pair{4, 3}, std::pair{8, 8}})
  {
    ImagePtr into = pattern_image(w, h);
    std::vector<uint8_t> before = pixel_bytes(into.get());
    EXPECT_FALSE(load_tga32_into(into.get(), "four.tga"));
    EXPECT_EQ(pixel_bytes(into.get()), before);
  }
}

TEST(TgaRead, MissingFileAndNullImage)
{
  EXPECT_FALSE(ImagePtr(load_tga32("absent.tga", main_allocator)));
  ImagePtr into = make_image(1, 1);
  EXPECT_FALSE(load_tga32_into(into.get(), "absent.tga"));
  // The file is valid, so only the null image can cause the refusal.
  ASSERT_TRUE(write_bytes_file("one.tga", tga_file(fields(2, 32, 1, 1), {1, 2, 3, 4})));
  EXPECT_FALSE(load_tga32_into(nullptr, "one.tga"));
}
