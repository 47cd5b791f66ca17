// Where texture blocks keep their options, and refusals of lengths that leave the block.
#include <dxtCompress/mvu_dxtCompress.h>
#include <texFile/mvu_textureFileInfo.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>

#include <gtest/gtest.h>

namespace
{
std::vector<uint8_t> dds_bytes()
{
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x40);
  return dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 8, 8, 0);
}

// addrV is 0 on purpose: a reader that returns 3 for it has run fixAddressModes. Format 2 lies
// within the 0 to 4 that the footer check accepts.
TextureFileInfo clamp_info()
{
  TextureFileInfo info;
  info.format = 2;
  info.addrU = 3;
  info.addrV = 0;
  info.qualityLevel0 = 1;
  return info;
}

// Overwrites four bytes in place, low byte first. The vector must already reach at + 4, as nothing
// is resized.
void put32(std::vector<uint8_t> &bytes, size_t at, int32_t v)
{
  for (int i = 0; i < 4; i++)
    bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}
} // namespace

// In a block of 1000 bytes the footer takes 964 to 999, with its check word at 996. A matching
// word cuts the data to 964 bytes; a wrong one makes the footer part of the data.
TEST(TextureForms, DdsFooterCountsOnlyWithItsCheckWord)
{
  std::vector<uint8_t> block(1000, 0);
  block[0] = 'D', block[1] = 'D', block[2] = 'S', block[3] = ' ';
  uint8_t footer[TEXTURE_FOOTER_BYTES];
  write_texture_footer(footer, clamp_info());
  std::copy(footer, footer + TEXTURE_FOOTER_BYTES, block.end() - TEXTURE_FOOTER_BYTES);

  TextureFileInfo info;
  int ofs = -1, size = -1;
  ASSERT_TRUE(detect_texture_form(block.data(), 1000, info, ofs, size));
  EXPECT_EQ(ofs, 0);
  EXPECT_EQ(size, 964);
  EXPECT_EQ(info.addrU, 3);
  EXPECT_EQ(info.addrV, 3); // clamp in both directions
  EXPECT_EQ(info.qualityLevel0, 1);

  // 3 no longer matches the stored format 2, so all 1000 bytes count as data.
  put32(block, 996, 3);
  // A new record is needed, since info still holds the footer's values and would hide a missing
  // default.
  TextureFileInfo defaults;
  ASSERT_TRUE(detect_texture_form(block.data(), 1000, defaults, ofs, size));
  EXPECT_EQ(size, 1000);
  EXPECT_EQ(defaults.addrU, 1);
  EXPECT_EQ(defaults.qualityLevel0, 0);
}

TEST(TextureForms, PrefixLengthsOf32And40AndShortBlocks)
{
  const std::vector<uint8_t> dds = dds_bytes();
  struct Case
  {
    // The data starts after the 4-byte length and the prefix, so offset is length + 4. A length of
    // 40 goes beyond the 32-byte record, 12 ends after addrV, and 0 carries no options.
    int length, offset;
  } cases[] = {{32, 36}, {40, 44}, {12, 16}, {0, 4}};
  for (const Case &c : cases)
  {
    const std::vector<uint8_t> block = prefixed_texture_bytes(dds, clamp_info(), c.length);
    TextureFileInfo info;
    int ofs = -1, size = -1;
    ASSERT_TRUE(detect_texture_form(block.data(), int(block.size()), info, ofs, size)) << c.length;
    EXPECT_EQ(ofs, c.offset) << c.length;
    EXPECT_EQ(size, int(block.size()) - c.offset) << c.length;
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + ofs, block.end()), dds) << c.length;
    // addrU lies in bytes 4 to 7 of the record, so a prefix of 8 bytes or more carries it; a
    // shorter one leaves the default 1. V is 0 or absent and follows U.
    EXPECT_EQ(info.addrU, c.length >= 8 ? 3 : 1) << c.length;
    EXPECT_EQ(info.addrV, c.length >= 8 ? 3 : 1) << c.length;
  }
  // 36 bytes or less: whole, with the defaults, whatever they hold.
  for (int n : {0, 4, 20, 36})
  {
    // Read as a prefix length, 0xFF bytes would give -1 and a refusal, so success shows that the
    // length was not looked at.
    std::vector<uint8_t> small(size_t(n), 0xFF);
    TextureFileInfo info;
    int ofs = -1, size = -1;
    ASSERT_TRUE(detect_texture_form(small.data(), n, info, ofs, size)) << n;
    EXPECT_EQ(ofs, 0);
    EXPECT_EQ(size, n);
    EXPECT_EQ(info.addrU, 1);
  }
}

// The largest length that fits is n - 4, so n - 3 is the first one refused. 0x7FFFFFFF would
// overflow if 4 were added before comparing.
TEST(TextureForms, PrefixLengthsOutsideTheBlockAreRefused)
{
  std::vector<uint8_t> block = prefixed_texture_bytes(dds_bytes(), clamp_info(), 32);
  const int n = int(block.size());
  for (int32_t length : {-1, -4, n - 3, n, 0x7FFFFFFF, int32_t(0x80000000)})
  {
    put32(block, 0, length);
    TextureFileInfo info;
    // Left unset, because a refusal promises nothing about them.
    int ofs, size;
    EXPECT_FALSE(detect_texture_form(block.data(), n, info, ofs, size)) << length;
    EXPECT_FALSE(split_pack_texture(block.data(), n, info, ofs, size)) << length;
  }
  put32(block, 0, n - 4); // a prefix and no data fits
  TextureFileInfo info;
  int ofs, size;
  EXPECT_TRUE(detect_texture_form(block.data(), n, info, ofs, size));
  EXPECT_EQ(size, 0);
}

// A pack footer is cut off even when its format is out of range. The shortest data that can hold
// one is 40 bytes, the 4-byte tag and 36 of footer, so 39 is the last length refused.
TEST(TextureForms, PackDdsDataAlwaysEndsWithAnUncheckedFooter)
{
  TextureFileInfo opts = clamp_info();
  opts.format = 7; // not checked in packs
  const std::vector<uint8_t> dds = dds_bytes();
  const std::vector<uint8_t> block = with_texture_footer(dds, opts);
  TextureFileInfo info;
  int ofs = -1, size = -1;
  ASSERT_TRUE(split_pack_texture(block.data(), int(block.size()), info, ofs, size));
  EXPECT_EQ(ofs, 0);
  EXPECT_EQ(size, int(dds.size()));
  EXPECT_EQ(info.addrV, 3);
  // "DDS " data too short to hold the footer is refused, not read before its start.
  for (int n : {4, 20, 39})
    EXPECT_FALSE(split_pack_texture(block.data(), n, info, ofs, size)) << n;
}
