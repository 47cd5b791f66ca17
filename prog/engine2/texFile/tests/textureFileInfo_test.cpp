/*
 * Tests the texture options record as bytes, as a checked footer, as read from files and as
 * presets from a config block. The byte tests need no files; the others run in the TexFiles
 * fixture, which prepares the case tables and base path before names are looked up. Several tests
 * fill a record with odd values first, to show that a refused read leaves it alone.
 */
#include "scratch.h"
#include <blkWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <string.h>
#include <texFile/mvu_textureFileInfo.h>
#include <texWriters.h>

namespace
{
class TexFiles : public ScratchTest
{
protected:
  void SetUp() override
  {
    ScratchTest::SetUp();
    init_case_tables();
    add_base_path("");
  }
  // The temporary pixels live until the end of the full expression, so the pointer is good for the
  // whole call.
  static std::vector<uint8_t> some_dds() { return dds_argb_bytes(std::vector<uint8_t>(16 * 4, 0x80).data(), 4, 4, 1); }
};
} // namespace

TEST(TextureFileInfoBytes, DefaultsAndLayout)
{
  uint8_t b[32];
  TextureFileInfo().toBytes(b);
  // The last three bytes are not listed and are therefore zero.
  const uint8_t expected[32] = {4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2};
  EXPECT_EQ(memcmp(b, expected, 32), 0);

  TextureFileInfo info;
  info.format = 2;
  info.addrU = 3;
  info.qualityLevel1 = -2;
  info.reserved2 = 0x01020304;
  info.reserved3 = 7;
  uint8_t footer[TEXTURE_FOOTER_BYTES];
  write_texture_footer(footer, info);
  // The check word follows the 32 record bytes and repeats the format.
  EXPECT_EQ(footer[32], 2);
  TextureFileInfo back;
  back.overlayBytes(footer, 32);
  EXPECT_EQ(memcmp(&back, &info, 32), 0);

  // A short prefix lies over the first bytes only.
  TextureFileInfo prefixed;
  // Eight bytes cover format and addrU; the fields after them keep their defaults.
  prefixed.overlayBytes(footer, 8);
  EXPECT_EQ(prefixed.format, 2);
  EXPECT_EQ(prefixed.addrU, 3);
  EXPECT_EQ(prefixed.addrV, 1);
  EXPECT_EQ(prefixed.qualityLevel1, 1);
}

TEST(TextureFileInfoBytes, FootersCountWithTheirCheckWord)
{
  TextureFileInfo written;
  written.format = 2;
  written.addrU = 3;
  written.addrV = 0;
  uint8_t footer[TEXTURE_FOOTER_BYTES];
  write_texture_footer(footer, written);
  TextureFileInfo info;
  ASSERT_TRUE(read_texture_footer(footer, info));
  EXPECT_EQ(info.format, 2);
  EXPECT_EQ(info.addrU, 3);
  // The stored 0 is mended on reading: addrV takes the value of addrU.
  EXPECT_EQ(info.addrV, 3);

  struct
  {
    // The first pair differs from its check word. The other two match theirs and are still
    // refused, so a match alone is not enough.
    int format, checkWord;
  } refused[] = {{2, 3}, {5, 5}, {-1, -1}};
  for (auto r : refused)
  {
    written.format = r.format;
    write_texture_footer(footer, written);
    footer[32] = uint8_t(r.checkWord);
    // Extends the sign, so that -1 fills all four bytes of the check word.
    footer[33] = footer[34] = footer[35] = r.checkWord < 0 ? 0xFF : 0;
    TextureFileInfo kept;
    // Differs from the default, so a record reset by the refused read would show.
    kept.qualityLevel0 = 9;
    EXPECT_FALSE(read_texture_footer(footer, kept)) << r.format << " " << r.checkWord;
    EXPECT_EQ(kept.format, 4);
    EXPECT_EQ(kept.qualityLevel0, 9);
  }
}

TEST(TextureFileInfoBytes, AddressModesWithoutLowBitsAreFixed)
{
  struct
  {
    // A bad U becomes 1, and a bad V takes the mended U: {8, 2} gives 1 and 2, while {2, 16} gives
    // 2 and 2.
    int u, v, fixedU, fixedV;
  } cases[] = {{0, 0, 1, 1}, {3, 0, 3, 3}, {8, 2, 1, 2}, {2, 16, 2, 2}, {4, 4, 4, 4}};
  for (auto c : cases)
  {
    TextureFileInfo info;
    info.addrU = c.u;
    info.addrV = c.v;
    info.fixAddressModes();
    EXPECT_EQ(info.addrU, c.fixedU) << c.u << " " << c.v;
    EXPECT_EQ(info.addrV, c.fixedV) << c.u << " " << c.v;
  }
}

TEST_F(TexFiles, DtxFootersAreReadAndDdsNamesParsed)
{
  TextureFileInfo options;
  options.addrU = 3;
  options.addrV = 0;
  options.qualityLevel0 = 1;
  ASSERT_TRUE(write_bytes_file("clamped.dtx", with_texture_footer(some_dds(), options)));
  TextureFileInfo info;
  EXPECT_TRUE(info.readFromFile("clamped.dtx"));
  EXPECT_EQ(info.addrU, 3);
  EXPECT_EQ(info.addrV, 3);
  EXPECT_EQ(info.qualityLevel0, 1);

  // Both modes are now 0, so U falls back to 1 and V follows it. The upper-case extension must be
  // recognised as well.
  options.addrU = 0;
  ASSERT_TRUE(write_bytes_file("zero.DTX", with_texture_footer(some_dds(), options)));
  EXPECT_TRUE(info.readFromFile("zero.DTX"));
  EXPECT_EQ(info.addrU, 1);
  EXPECT_EQ(info.addrV, 1);

  // A ".dds" file is never opened: its name carries the options.
  TextureFileInfo byName;
  EXPECT_TRUE(byName.readFromFile("nowhere@Am.DDS"));
  EXPECT_EQ(byName.addrU, 2);
  EXPECT_FALSE(byName.readFromFile("nowhere.dds"));

  TextureFileInfo untouched;
  // Not a value that a finished read leaves behind, so mending the record after a failed read
  // would show.
  untouched.addrU = 0;
  EXPECT_FALSE(untouched.readFromFile("missing.dtx"));
  // 20 bytes cannot hold even the 32-byte record.
  ASSERT_TRUE(write_bytes_file("short.dtx", std::vector<uint8_t>(20, 9)));
  EXPECT_FALSE(untouched.readFromFile("short.dtx"));
  EXPECT_EQ(untouched.addrU, 0);
}

TEST_F(TexFiles, PresetsComeFromTheConfigBlockAndPGroupsCopyThem)
{
  std::filesystem::create_directories("config");
  FILE *f = fopen("config/gameparams.blk", "wb");
  ASSERT_NE(f, nullptr);
  // Presets are numbered by their order in the block, so a is P0 and d is P3. The third refers to
  // the first, which must already be in the table when it is parsed.
  fputs("texturesPresets{\n  a:t=\"Ac\"\n  b:t=\"Frgbm_Am_Q333\"\n  c:t=\"P0\"\n  d:i=5\n}\n", f);
  fclose(f);
  TexturePresets &presets = get_texture_presets("config/gameparams.blk");
  ASSERT_EQ(presets.size(), 4);
  EXPECT_EQ(presets[0].addrU, 3);
  EXPECT_EQ(presets[1].rgbm, 1);
  EXPECT_EQ(presets[1].qualityLevel2, 3);
  EXPECT_EQ(presets[2].addrV, 3); // "P0" as the table stood
  EXPECT_EQ(presets[3].addrU, 1); // not a text: the defaults
  // Null asks for the table already loaded, which is how parseNameSuffix reaches it.
  EXPECT_EQ(&get_texture_presets(nullptr), &presets);

  TextureFileInfo info;
  // The F group takes "dxt1" and P1 follows without an underscore. The copied preset then brings
  // its own rgbm of 1.
  EXPECT_TRUE(info.parseNameSuffix("tex@Fdxt1P1.dds"));
  EXPECT_EQ(info.addrU, 2);
  EXPECT_EQ(info.rgbm, 1);
  EXPECT_EQ(info.qualityLevel0, 3);
  TextureFileInfo bad;
  // Four presets end at P3, so 4 is the first index out of range.
  EXPECT_FALSE(bad.parseNameSuffix("tex@P4.dds"));
  EXPECT_FALSE(bad.parseNameSuffix("tex@P-1.dds"));
  EXPECT_EQ(bad.addrU, 1);
  EXPECT_EQ(bad.qualityLevel2, 2);

  // A missing config empties the shared table, so even P0 is refused afterwards.
  EXPECT_EQ(get_texture_presets("config/none.blk").size(), 0);
  EXPECT_FALSE(bad.parseNameSuffix("tex@P0.dds"));
}
