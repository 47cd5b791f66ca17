// The layouts the texture loaders read: DTBP tables, footers, prefixes and the DXT file image; the
// demo pictures drawn in code.
#include <dxtCompress/mvu_dxtCompress.h>
#include <gtest/gtest.h>
#include <string.h>
#include <texFile/mvu_ddsHeader.h>
#include <demoPictures.h>
#include <texWriters.h>

namespace
{
int32_t int_at(const std::vector<uint8_t> &b, size_t at)
{
  return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
} // namespace

TEST(TexPackWriter, TablesNamesAndDataInEntryOrder)
{
  TexPackWriter w;
  w.add("tex/a", {1, 2, 3});
  w.add("tex/bb", {4, 5});
  std::vector<uint8_t> b = w.bytes(DTBP_VERSION_1112);
  EXPECT_EQ(int_at(b, 0), int32_t(DTBP_TAG));
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "DTBP");
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "1112");
  EXPECT_EQ(int_at(b, 8), 2);
  const int s = int_at(b, 12);
  ASSERT_EQ(s, 6 + 7);
  EXPECT_STREQ(reinterpret_cast<const char *>(&b[16]), "tex/a");
  EXPECT_STREQ(reinterpret_cast<const char *>(&b[16 + 6]), "tex/bb");
  const size_t entries = 16 + s;
  EXPECT_EQ(int_at(b, entries + 0), 0);
  EXPECT_EQ(int_at(b, entries + 16), 6);
  for (int e = 0; e < 2; e++)
  {
    int at = int_at(b, entries + e * 16 + 4), size = int_at(b, entries + e * 16 + 8);
    ASSERT_LE(size_t(at + size), b.size());
    EXPECT_EQ(size, e == 0 ? 3 : 2);
    EXPECT_EQ(b[at], e == 0 ? 1 : 4);
    EXPECT_EQ(int_at(b, entries + e * 16 + 12), 0);
  }
  EXPECT_EQ(b.size(), entries + 32 + 5);
  std::vector<uint8_t> empty = TexPackWriter().bytes();
  ASSERT_EQ(empty.size(), 16u);
  EXPECT_EQ(std::string(empty.begin() + 4, empty.begin() + 8), "1111");
}

TEST(TextureDataForms, FooterPrefixAndSizePrefix)
{
  std::vector<uint8_t> pixels(16 * 4, 0x40);
  std::vector<uint8_t> dds = dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 4, 4, 1);
  ASSERT_EQ(dds.size(), size_t(DDS_HEADER_BYTES + 8));
  TextureFileInfo info;
  info.format = 2;
  info.addrU = 3;

  std::vector<uint8_t> dtx = with_texture_footer(dds, info);
  ASSERT_EQ(dtx.size(), dds.size() + TEXTURE_FOOTER_BYTES);
  EXPECT_EQ(int_at(dtx, dds.size()), 2);
  EXPECT_EQ(int_at(dtx, dds.size() + 4), 3);
  EXPECT_EQ(int_at(dtx, dtx.size() - 4), 2); // check word = format

  for (int length : {32, 40, 8})
  {
    std::vector<uint8_t> pre = prefixed_texture_bytes(dds, info, length);
    ASSERT_EQ(pre.size(), 4 + length + dds.size()) << length;
    EXPECT_EQ(int_at(pre, 0), length);
    EXPECT_EQ(int_at(pre, 8), 3);
    EXPECT_EQ(memcmp(pre.data() + 4 + length, dds.data(), dds.size()), 0) << length;
  }

  std::vector<uint8_t> sized = size_prefixed(dtx);
  EXPECT_EQ(int_at(sized, 0), int32_t(dtx.size()));
  EXPECT_EQ(memcmp(sized.data() + 4, dtx.data(), dtx.size()), 0);
}

// The pointer's arrow: white inside a black outline from its tip down and right, transparent
// everywhere else, so nothing of the square around it covers what lies under the cursor.
TEST(DemoPictures, ArrowCursorIsOpaqueOnlyOnTheArrow)
{
  const std::vector<uint8_t> px = arrow_cursor_pixels();
  ASSERT_EQ(px.size(), size_t(ARROW_SIZE * ARROW_SIZE * 4));
  auto at = [&](int x, int y) { return &px[(size_t(y) * ARROW_SIZE + x) * 4]; };
  struct Case
  {
    int x, y;
    uint8_t value, alpha;
  } cases[] = {{ARROW_HOT_SPOT, ARROW_HOT_SPOT, 255, 255}, {10, 16, 255, 255}, {ARROW_HOT_SPOT - 1, 16, 0, 255},
    {0, 0, 0, 0}, {31, 31, 0, 0}, {24, 10, 0, 0}, {10, 30, 0, 0}};
  for (const Case &c : cases)
  {
    const uint8_t *p = at(c.x, c.y);
    EXPECT_EQ(p[3], c.alpha) << c.x << ", " << c.y;
    EXPECT_EQ(p[0], c.value) << c.x << ", " << c.y;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << c.x << ", " << c.y;
  }
  int opaque = 0;
  for (int y = 0; y < ARROW_SIZE; y++)
    for (int x = 0; x < ARROW_SIZE; x++)
      if (at(x, y)[3])
      {
        opaque++;
        EXPECT_TRUE(x >= ARROW_HOT_SPOT - 1 && y >= ARROW_HOT_SPOT - 1) << x << ", " << y;
      }
  EXPECT_GT(opaque, 100);
  EXPECT_LT(opaque, ARROW_SIZE * ARROW_SIZE / 3);
}

// The tyre mark: dark rubber everywhere (it darkens the road it is drawn over), densest on the tread
// blocks, lighter in the grooves, fading to nothing at both edges.
TEST(DemoPictures, TireMarkIsDarkDenseOnTheBlocksAndFadesAtTheEdges)
{
  const std::vector<uint8_t> px = tire_mark_pixels();
  ASSERT_EQ(px.size(), size_t(TIRE_MARK_SIZE * TIRE_MARK_SIZE * 4));
  auto alpha = [&](int x, int y) { return px[(size_t(y) * TIRE_MARK_SIZE + x) * 4 + 3]; };
  for (size_t i = 0; i < px.size(); i += 4)
    EXPECT_TRUE(px[i] < 40 && px[i + 1] < 40 && px[i + 2] < 40) << i / 4;
  const int n = TIRE_MARK_SIZE, block = n / 4 + 1, groove = n / 2;
  EXPECT_GT(alpha(block, 8), 200);
  EXPECT_LT(alpha(groove, 8), alpha(block, 8));
  EXPECT_GT(alpha(groove, 8), 60); // a groove is lighter, not a gap in the mark
  for (int y = 0; y < n; y++)
  {
    EXPECT_LT(alpha(0, y), 40) << y;
    EXPECT_LT(alpha(n - 1, y), 40) << y;
  }
}
