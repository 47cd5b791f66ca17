/*
 * Checks the conversion of 32-bit, grey and grey-alpha pixels to Direct3D 9 texture formats, and
 * the read-back of some formats to 32-bit pixels. A table pairs a source kind and target format
 * with one source pixel and its exact destination bytes, and one test runs the whole table. The
 * rest covers refused formats, the error texts and the list of signed formats. To add a target,
 * add a row to the table; the pixel sizes follow from it.
 */
#include <image/mvu_pixelConvert.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <vector>

namespace
{
// Direct3D 9 format numbers.
enum : uint32_t
{
  R8G8B8 = 20, A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25, A4R4G4B4 = 26,
  R3G3B2 = 27, A8 = 28, A8R3G3B2 = 29, X4R4G4B4 = 30, A8B8G8R8 = 32, L8 = 50, A8L8 = 51, A4L4 = 52, V8U8 = 60,
  L6V5U5 = 61, X8L8V8U8 = 62, Q8W8V8U8 = 63, V16U16 = 64, DXT1 = 0x31545844,
};

// The length of expected also serves as the destination pixel size, so it must list every byte of
// the pixel.
struct ConvertCase
{
  PixelSource kind;
  uint32_t format;
  std::vector<uint8_t> src; // one pixel
  std::vector<uint8_t> expected; // its destination bytes
};

// 16-bit formats are stored low byte first.
std::vector<uint8_t> le16(unsigned v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Source pixel B=0xC8 G=0x64 R=0x32 A=0x90 (sum 350: grey 116, /48 = 7).
const std::vector<uint8_t> P32 = {0xC8, 0x64, 0x32, 0x90};

// Channels are narrowed by dropping low bits, without rounding. P32 to R5G6B5 gives 6 << 11 | 25
// << 5 | 25 = 0x3339, stored as 0x39, 0x33. One-bit alpha is the top bit of the source alpha: 0x90
// sets it and 0x7F does not, and X1R5G5B5 and X4R4G4B4 receive alpha bits just as their A versions
// do. Plain grey counts as opaque, so A4R4G4B4 gets 0xF999, while grey 0x9C with alpha 0x35 gets
// 0x3999. The bump formats take the grey and alpha bytes unchanged.
const ConvertCase cases[] = {
  {PixelSource::TEX32, R8G8B8, P32, {0xC8, 0x64, 0x32}},
  {PixelSource::TEX32, A8R8G8B8, P32, P32},
  {PixelSource::TEX32, X8R8G8B8, P32, P32},
  {PixelSource::TEX32, R5G6B5, P32, le16((0x32 >> 3) << 11 | (0x64 >> 2) << 5 | 0xC8 >> 3)},
  {PixelSource::TEX32, X1R5G5B5, P32, le16(1 << 15 | (0x32 >> 3) << 10 | (0x64 >> 3) << 5 | 0xC8 >> 3)},
  {PixelSource::TEX32, A1R5G5B5, {0xC8, 0x64, 0x32, 0x7F}, le16((0x32 >> 3) << 10 | (0x64 >> 3) << 5 | 0xC8 >> 3)},
  {PixelSource::TEX32, A4R4G4B4, P32, le16(0x9 << 12 | 0x3 << 8 | 0x6 << 4 | 0xC)},
  {PixelSource::TEX32, X4R4G4B4, P32, le16(0x9 << 12 | 0x3 << 8 | 0x6 << 4 | 0xC)},
  {PixelSource::TEX32, R3G3B2, P32, {uint8_t(1 << 5 | 3 << 2 | 3)}},
  {PixelSource::TEX32, A8R3G3B2, P32, le16(0x90 << 8 | 1 << 5 | 3 << 2 | 3)},
  {PixelSource::TEX32, L8, P32, {116}},
  {PixelSource::TEX32, A8L8, P32, {116, 0x90}},
  {PixelSource::TEX32, A4L4, P32, {0x90 | 7}},

  {PixelSource::TEX8, R8G8B8, {0x9C}, {0x9C, 0x9C, 0x9C}},
  {PixelSource::TEX8, A8R8G8B8, {0x9C}, {0x9C, 0x9C, 0x9C, 255}},
  {PixelSource::TEX8, X8R8G8B8, {0x9C}, {0x9C, 0x9C, 0x9C, 255}},
  {PixelSource::TEX8, R5G6B5, {0x9C}, le16((0x9C >> 3) << 11 | (0x9C >> 2) << 5 | 0x9C >> 3)},
  {PixelSource::TEX8, X1R5G5B5, {0x9C}, le16(0x8000 | (0x9C >> 3) << 10 | (0x9C >> 3) << 5 | 0x9C >> 3)},
  {PixelSource::TEX8, A1R5G5B5, {0x9C}, le16(0x8000 | (0x9C >> 3) << 10 | (0x9C >> 3) << 5 | 0x9C >> 3)},
  {PixelSource::TEX8, A4R4G4B4, {0x9C}, le16(0xF999)},
  {PixelSource::TEX8, X4R4G4B4, {0x9C}, le16(0xF999)},
  {PixelSource::TEX8, R3G3B2, {0x9C}, {uint8_t(4 << 5 | 4 << 2 | 2)}},
  {PixelSource::TEX8, A8R3G3B2, {0x9C}, le16(0xFF00 | 4 << 5 | 4 << 2 | 2)},
  {PixelSource::TEX8, L8, {0x9C}, {0x9C}},
  {PixelSource::TEX8, A8L8, {0x9C}, {0x9C, 255}},
  {PixelSource::TEX8, A4L4, {0x9C}, {0xF9}},
  {PixelSource::TEX8, V8U8, {0x9C}, {0x9C, 0x9C}},
  {PixelSource::TEX8, X8L8V8U8, {0x9C}, {0x9C, 0x9C, 0x9C, 0x9C}},
  {PixelSource::TEX8, Q8W8V8U8, {0x9C}, {0x9C, 0x9C, 0x9C, 0x9C}},

  {PixelSource::TEX8A, R8G8B8, {0x9C, 0x35}, {0x9C, 0x9C, 0x9C}},
  {PixelSource::TEX8A, A8R8G8B8, {0x9C, 0x35}, {0x9C, 0x9C, 0x9C, 0x35}},
  {PixelSource::TEX8A, R5G6B5, {0x9C, 0x35}, le16((0x9C >> 3) << 11 | (0x9C >> 2) << 5 | 0x9C >> 3)},
  {PixelSource::TEX8A, A1R5G5B5, {0x9C, 0x85}, le16(0x8000 | (0x9C >> 3) << 10 | (0x9C >> 3) << 5 | 0x9C >> 3)},
  {PixelSource::TEX8A, X1R5G5B5, {0x9C, 0x35}, le16((0x9C >> 3) << 10 | (0x9C >> 3) << 5 | 0x9C >> 3)},
  {PixelSource::TEX8A, A4R4G4B4, {0x9C, 0x35}, le16(0x3999)},
  {PixelSource::TEX8A, R3G3B2, {0x9C, 0x35}, {uint8_t(4 << 5 | 4 << 2 | 2)}},
  {PixelSource::TEX8A, A8R3G3B2, {0x9C, 0x35}, le16(0x3500 | 4 << 5 | 4 << 2 | 2)},
  {PixelSource::TEX8A, L8, {0x9C, 0x35}, {0x9C}},
  {PixelSource::TEX8A, A8L8, {0x9C, 0x35}, {0x9C, 0x35}},
  {PixelSource::TEX8A, V8U8, {0x9C, 0x35}, {0x9C, 0x35}},
  {PixelSource::TEX8A, A4L4, {0x9C, 0x35}, {0x39}},
  {PixelSource::TEX8A, X8L8V8U8, {0x9C, 0x35}, {0x9C, 0x35, 255, 255}},
};

// Must match the length of src in the table rows of that kind.
int source_bytes(PixelSource kind) { return kind == PixelSource::TEX32 ? 4 : kind == PixelSource::TEX8A ? 2 : 1; }
} // namespace

TEST(ConvertPixels, EveryTargetOfEverySource)
{
  for (const ConvertCase &c : cases)
  {
    // Two rows of two pixels, pitches wider than the rows, to see rows land at their pitch.
    const int sb = source_bytes(c.kind), db = int(c.expected.size()), srcPitch = 2 * sb + 3, dstPitch = 2 * db + 5;
    // The source padding is 0 and the destination starts as 0xEE, so a row read or written at the
    // wrong pitch shows up as a wrong pixel or a changed guard byte. For TEX8 to R5G6B5 the
    // pitches are 2 * 1 + 3 = 5 and 2 * 2 + 5 = 9.
    std::vector<uint8_t> src(2 * srcPitch, 0), dst(2 * dstPitch, 0xEE);
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 2; x++)
        std::copy(c.src.begin(), c.src.end(), src.begin() + y * srcPitch + x * sb);
    ASSERT_TRUE(convert_pixels(c.kind, c.format, src.data(), srcPitch, dst.data(), dstPitch, 2, 2))
      << int(c.kind) << " " << c.format;
    for (int y = 0; y < 2; y++)
    {
      for (int x = 0; x < 2; x++)
        EXPECT_EQ(std::vector<uint8_t>(dst.begin() + y * dstPitch + x * db, dst.begin() + y * dstPitch + (x + 1) * db),
          c.expected)
          << int(c.kind) << " " << c.format;
      // Looks at the first padding byte of the row, where a pixel written too wide would spill.
      EXPECT_EQ(dst[y * dstPitch + 2 * db], 0xEE); // nothing written past the row
    }
  }
}

TEST(ConvertPixels, UnsupportedFormatsWriteNothing)
{
  // Support depends on the source kind as well as the format: V8U8 is refused from 32-bit pixels
  // but accepted from grey, and Q8W8V8U8 is accepted from grey but refused from grey with alpha.
  // A8 is refused from all three kinds.
  const std::pair<PixelSource, uint32_t> refused[] = {{PixelSource::TEX32, V8U8}, {PixelSource::TEX32, A8},
    {PixelSource::TEX32, DXT1}, {PixelSource::TEX8, A8}, {PixelSource::TEX8, A8B8G8R8}, {PixelSource::TEX8A, Q8W8V8U8},
    {PixelSource::TEX8A, A8}, {PixelSource::TEX8A, V16U16}};
  for (auto [kind, format] : refused)
  {
    std::vector<uint8_t> src(16, 1), dst(16, 0xEE);
    // The result must be false before any byte is stored; a caller may rely on its destination
    // being unchanged.
    EXPECT_FALSE(convert_pixels(kind, format, src.data(), 4, dst.data(), 4, 1, 1)) << format;
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0xEE));
  }
}

TEST(ConvertPixels, MessagesNameTheFormatInHex)
{
  char text[64];
  // The returned text is itself a printf format, so it must keep a single unsigned hex conversion
  // for the format number. Here 28 prints as 0x1C.
  snprintf(text, sizeof(text), unsupported_format_text(PixelSource::TEX8), A8);
  EXPECT_STREQ(text, "Unsupported tex8 format 0x1C");
  snprintf(text, sizeof(text), unsupported_format_text(PixelSource::TEX32), V8U8);
  EXPECT_STREQ(text, "Unsupported tex32 format 0x3C");
  snprintf(text, sizeof(text), unsupported_format_text(PixelSource::TEX8A), A8);
  EXPECT_STREQ(text, "Unsupported tex8a format 0x1C");
  snprintf(text, sizeof(text), READBACK_UNSUPPORTED_TEXT, L8);
  EXPECT_STREQ(text, "Unsupported gettex32 format 0x32");
}

TEST(ConvertToTex32, ReadBackFormats)
{
  struct Case
  {
    uint32_t format;
    std::vector<uint8_t> src, expected;
  };
  // Fields widen by a left shift with zero low bits, so a full five-bit 0x1F reads back as 248,
  // not 255. R5G6B5 has no alpha and gives 255. The single alpha bit of A1R5G5B5 lands in bit 7
  // and gives 0x80, and X1R5G5B5 with its top bit clear gives 0, not opaque.
  const Case list[] = {
    {A8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {X8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {R5G6B5, le16(0x1F << 11 | 0x2A << 5 | 0x05), {0x05 << 3, 0x2A << 2, 0x1F << 3, 255}},
    {A1R5G5B5, le16(0x8000 | 0x11 << 10 | 0x0A << 5 | 0x1F), {0x1F << 3, 0x0A << 3, 0x11 << 3, 0x80}},
    {X1R5G5B5, le16(0x11 << 10 | 0x0A << 5 | 0x1F), {0x1F << 3, 0x0A << 3, 0x11 << 3, 0}},
  };
  for (const Case &c : list)
  {
    std::vector<uint8_t> dst(4, 0xEE);
    // One pixel is converted, so the pixel size serves as the source pitch.
    ASSERT_TRUE(convert_to_tex32(c.format, c.src.data(), int(c.src.size()), dst.data(), 4, 1, 1)) << c.format;
    EXPECT_EQ(dst, c.expected) << c.format;
  }
  std::vector<uint8_t> src(4), dst(4);
  // Read-back supports fewer formats than convert_pixels, which can write both L8 and R8G8B8.
  EXPECT_FALSE(convert_to_tex32(L8, src.data(), 4, dst.data(), 4, 1, 1));
  EXPECT_FALSE(convert_to_tex32(R8G8B8, src.data(), 4, dst.data(), 4, 1, 1));
}

TEST(SignedFormats, TheBumpFormats)
{
  // Includes the mixed formats L6V5U5 and X8L8V8U8, which carry luminance beside the signed pair.
  for (uint32_t f : {V8U8, L6V5U5, X8L8V8U8, Q8W8V8U8, V16U16})
    EXPECT_TRUE(is_signed_format(f)) << f;
  // A8L8 has the same two-byte layout as V8U8, so only the format number tells signed data from
  // unsigned.
  for (uint32_t f : {A8R8G8B8, A8L8, L8, R5G6B5, DXT1})
    EXPECT_FALSE(is_signed_format(f)) << f;
}
