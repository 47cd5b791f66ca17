// The font file writer: the block laid out as the reader expects, offsets counted from the file start.
#include "fontWriter.h"

#include <byteWriter.h>

#include <cstring>

namespace
{
void put_bytes(std::vector<uint8_t> &out, const void *p, size_t n)
{
  const uint8_t *b = static_cast<const uint8_t *>(p);
  out.insert(out.end(), b, b + n);
}
} // namespace

std::vector<uint8_t> write_gui_font(const GuiFontDesc &font)
{
  // The magic and the block size, 4 bytes each, come before the block. Offsets count from the file
  // start, so a reader holding only the block subtracts 8 from them.
  constexpr uint32_t BLOCK_START = 8;
  const uint32_t glyphOfs = BLOCK_START + sizeof(GuiFontHeader);
  const uint32_t textureOfs = glyphOfs + uint32_t(font.glyphs.size() * sizeof(GuiFontGlyph));
  const uint32_t nameOfs = textureOfs + uint32_t(font.textures.size() * GUI_FONT_TEXTURE_ENTRY_SIZE);

  GuiFontHeader h{};
  h.glyphOfs = glyphOfs;
  h.glyphCount = int32_t(font.glyphs.size());
  h.secondOfs = font.secondCount ? nameOfs : 0;
  h.secondCount = font.secondCount;
  h.textureOfs = textureOfs;
  h.textureCount = int32_t(font.textures.size());
  h.ascent = font.ascent;
  h.lineSpacing = font.lineSpacing;
  h.biasX = font.biasX;
  h.biasY = font.biasY;
  memcpy(h.glyphIndex, font.glyphIndex, sizeof(h.glyphIndex));
  h.nameOfs = nameOfs;

  std::vector<uint8_t> block;
  // The order has to match the offsets computed above: header, glyphs, texture table, name.
  put_bytes(block, &h, sizeof(h));
  put_bytes(block, font.glyphs.data(), font.glyphs.size() * sizeof(GuiFontGlyph));
  // The table entries are left zero, but their room must be there because nameOfs counts it.
  block.resize(block.size() + font.textures.size() * GUI_FONT_TEXTURE_ENTRY_SIZE, 0);
  // The extra byte is the closing zero, so the name can be read in place as a C string.
  put_bytes(block, font.name.c_str(), font.name.size() + 1);

  std::vector<uint8_t> textures;
  for (const GuiFontTexels &t : font.textures)
  {
    // The size counts what follows it: width and height (2 bytes each), the texel count (4), then
    // the texels. A 64 x 64 texture gives 8 + 4096 = 4104.
    put_i32(textures, int32_t(8 + t.texels.size()));
    put_u16(textures, uint16_t(t.width));
    put_u16(textures, uint16_t(t.height));
    put_i32(textures, int32_t(t.texels.size()));
    put_bytes(textures, t.texels.data(), t.texels.size());
  }

  std::vector<uint8_t> out;
  put_i32(out, int32_t(GUI_FONT_MAGIC));
  put_i32(out, int32_t(block.size()));
  put_bytes(out, block.data(), block.size());
  put_i32(out, int32_t(textures.size()));
  put_bytes(out, textures.data(), textures.size());
  return out;
}
