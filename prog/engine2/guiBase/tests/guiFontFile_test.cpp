// The font file reader without a device: a written font reads back; damaged files (bad magic,
// lengths, tables, counts, the name, glyph indices, texel counts) are refused; the file names tried
// for a screen height.
#include <byteWriter.h>
#include <fontWriter.h>
#include <guiBase/mvu_guiFont.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// The texture declares 4 x 2 = 8 texels and carries 6. That is a valid font: the reader accepts
// fewer texels than the area holds and returns just the ones stored. The damage cases count back
// from the file's end by these 6 bytes, so changing the texels means changing those offsets too.
GuiFontDesc two_glyph_font()
{
  GuiFontDesc f;
  f.name = "gui/system";
  f.ascent = 12;
  f.lineSpacing = 15;
  f.biasX = -1;
  f.biasY = -12;
  f.glyphs = {{0, 0, 0, 0, 0, 0, 0, 0, 4, 1}, {0, 0, 1, 1, 1, 0, 7, 12, 7, 0}};
  f.glyphIndex[int('A')] = 1;
  f.textures.push_back({4, 2, {1, 2, 3, 4, 5, 6}}); // two texels short
  return f;
}

bool read(const std::vector<uint8_t> &bytes, GuiFontFileData &out)
{
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  return read_gui_font_file(s, int(bytes.size()), out);
}

constexpr size_t HEADER = 8; // file offset of the font header
} // namespace

TEST(GuiFontFile, AWrittenFontReadsBack)
{
  GuiFontFileData data;
  // The written bytes are a temporary that is gone after this statement, so the checks below read
  // only what the reader stored in data.
  ASSERT_TRUE(read(write_gui_font(two_glyph_font()), data));
  EXPECT_EQ(data.header.glyphCount, 2);
  EXPECT_EQ(data.header.ascent, 12);
  EXPECT_EQ(data.header.lineSpacing, 15);
  EXPECT_EQ(data.header.biasX, -1);
  EXPECT_EQ(data.header.glyphIndex[int('A')], 1);
  // nameOfs counts from the start of the file, while block begins after the first 8 bytes, hence
  // the subtraction.
  EXPECT_STREQ(reinterpret_cast<const char *>(data.block.data() + data.header.nameOfs - 8), "gui/system");
  ASSERT_EQ(data.textures.size(), 1u);
  EXPECT_EQ(data.textures[0].width, 4);
  EXPECT_EQ(data.textures[0].height, 2);
  EXPECT_EQ(data.textures[0].texels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(GuiFontFile, DamagedFilesAreRefused)
{
  const std::vector<uint8_t> good = write_gui_font(two_glyph_font());
  GuiFontHeader h;
  // The intact header is copied out because the unterminated name case needs nameOfs: the name has
  // 10 characters, so its terminating zero is at nameOfs + 10.
  memcpy(&h, good.data() + HEADER, sizeof(h));
  // The block length is little-endian, and the block starts at offset 8.
  const size_t textureBlock = 8 + size_t(good[4] | good[5] << 8 | good[6] << 16); // M, after the block
  // Each case spoils one field of an otherwise good file. Glyph indices are two bytes each from
  // header offset 32, and with two glyphs the first bad index is 2. From the end backwards lie 6
  // texel bytes, a 4-byte texel count (9 exceeds 4 x 2) and, 8 bytes before the texels, the width
  // with its low byte first: a high byte of 0x20 gives 0x2000 + 4 = 8196.
  const struct
  {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> damage;
  } cases[] = {
    {"magic", [](auto &b) { b[3] = 2; }},
    {"block longer than the file", [](auto &b) { set_i32(b, 4, int32_t(b.size())); }},
    {"texture part size", [&](auto &b) { set_i32(b, textureBlock, 1); }},
    {"trailing byte", [](auto &b) { b.push_back(0); }},
    {"glyph table outside the block", [&](auto &b) { set_i32(b, HEADER + 0, int32_t(b.size())); }},
    {"glyph table before the block", [&](auto &b) { set_i32(b, HEADER + 0, 4); }},
    {"glyph count beyond the block", [&](auto &b) { set_i32(b, HEADER + 4, 100000); }},
    {"negative glyph count", [&](auto &b) { set_i32(b, HEADER + 4, -1); }},
    {"no glyphs", [&](auto &b) { set_i32(b, HEADER + 4, 0); }},
    {"texture table outside", [&](auto &b) { set_i32(b, HEADER + 16, 0x7FFFFFF0); }},
    {"texture count beyond the block", [&](auto &b) { set_i32(b, HEADER + 20, 1000); }},
    {"second table outside", [&](auto &b) { set_i32(b, HEADER + 8, 0x7FFFFFF0), set_i32(b, HEADER + 12, 1); }},
    {"name outside", [&](auto &b) { set_i32(b, HEADER + 544, int32_t(b.size() + 10)); }},
    {"unterminated name", [&](auto &b) { b[h.nameOfs + 10] = 'x'; }},
    {"glyph index at the count", [&](auto &b) { b[HEADER + 32 + 2 * 'B'] = 2; }},
    {"texels beyond width x height", [](auto &b) { set_i32(b, b.size() - 6 - 4, 9); }},
    {"zero width", [](auto &b) { b[b.size() - 6 - 8] = 0; }},
    {"width beyond the limit", [](auto &b) { b[b.size() - 6 - 7] = 0x20; }}, // 8196
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damages from adding up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    GuiFontFileData data;
    bool ok = true;
    try
    {
      // Refusal may come as a false result or as a fatal error. Inside this scope the latter is
      // thrown, so both end as ok == false.
      mvu::FatalThrowScope fatal;
      ok = read(bytes, data);
    }
    catch (const mvu::FatalError &)
    {
      ok = false; // the stream's read error
    }
    EXPECT_FALSE(ok);
  }
}

TEST(GuiFontFile, FileChoiceByScreenHeight)
{
  // The exact height comes first, then the fixed heights downwards, then the file without a
  // height. A height not among the fixed ones starts at a chosen one, which is listed twice: 1000
  // starts at 1024, 2000 at the largest, 1440, and 300 at the smallest, 480.
  const struct
  {
    int height;
    std::vector<int> tried; // 0: the file without a height
  } cases[] = {
    {768, {768, 768, 720, 600, 576, 480, 0}},
    {1000, {1000, 1024, 1024, 960, 900, 864, 768, 720, 600, 576, 480, 0}},
    {2000, {2000, 1440, 1440, 1200, 1080, 1050, 1024, 960, 900, 864, 768, 720, 600, 576, 480, 0}},
    {300, {300, 480, 480, 0}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.height);
    std::vector<std::string> expected;
    for (int h : c.tried)
      expected.push_back(h ? "gui/system." + std::to_string(h) + ".bin" : "gui/system.bin");
    EXPECT_EQ(gui_font_file_candidates("gui/system", c.height), expected);
  }
}
