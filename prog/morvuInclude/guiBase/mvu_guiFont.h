// GUI bitmap fonts: the "DFB\x01" font file (one font of one screen height: a header, a glyph for
// each of the 256 character codes, 8-bit textures) and the loaded font. The reader checks every
// count, offset and index against the file before anything uses it; textures are made by the
// renderer's font loader (StdGuiRender::load_fonts).
#pragma once
#include <3d/mvu_texMgr.h>

#include <stdint.h>
#include <string>
#include <vector>

class IGenLoad;
class BaseTexture;

inline constexpr uint32_t GUI_FONT_MAGIC = 0x01424644; // 'D', 'F', 'B', 1

#pragma pack(push, 1)
// The font block's header as stored; offsets are file offsets (the block starts at 8).
struct GuiFontHeader
{
  uint32_t glyphOfs;
  int32_t glyphCount;
  uint32_t secondOfs;
  int32_t secondCount;
  uint32_t textureOfs;
  int32_t textureCount;
  uint8_t reserved0;
  uint8_t ascent;
  uint8_t reserved1;
  uint8_t lineSpacing;
  int16_t biasX, biasY;
  uint16_t glyphIndex[256];
  uint32_t nameOfs;
  uint32_t reserved2;
};
struct GuiFontGlyph
{
  float tu0, tv0, tu1, tv1;
  uint8_t x0, y0, x1, y1;
  int16_t advance;
  uint16_t texture;
};
#pragma pack(pop)
static_assert(sizeof(GuiFontHeader) == 552 && sizeof(GuiFontGlyph) == 24, "stored font records");
inline constexpr int GUI_FONT_TEXTURE_ENTRY_SIZE = 8;

// One texture block of a font file: width x height 8-bit texels, rows from the top; the file may
// store fewer texels than that (the rest are 0). A side beyond the limit makes the file invalid, so
// that a small file cannot ask for gigabytes.
inline constexpr int GUI_FONT_MAX_TEXTURE_SIZE = 4096;
struct GuiFontTexels
{
  int width = 0, height = 0;
  std::vector<uint8_t> texels;
};

// What a font file holds, checked: the header, the block (pointers into it stay native here),
// and the texels of each texture.
struct GuiFontFileData
{
  GuiFontHeader header{};
  std::vector<uint8_t> block;
  std::vector<GuiFontTexels> textures;
};
// False for a file that is not a consistent font: bad magic, lengths that do not add up, tables,
// counts or the name outside the block, a glyph index at or beyond the glyph count, texels beyond
// width x height or a side beyond GUI_FONT_MAX_TEXTURE_SIZE. A stream that ends inside a fixed field is the stream's fatal read error.
bool read_gui_font_file(IGenLoad &stream, int fileLength, GuiFontFileData &out);

// A font texture whose texels from (AT, AT) on, SIZE x SIZE, are all 255 holds a white block (the
// font tool writes one): untextured GUI primitives sample its centre and so share the text's batches.
inline constexpr int GUI_FONT_WHITE_BLOCK_AT = 1, GUI_FONT_WHITE_BLOCK_SIZE = 3;
bool has_gui_font_white_block(const GuiFontTexels &t);

// A loaded font: the stored header with native pointers into its block beside it.
struct GuiFontTexture
{
  BaseTexture *tex = nullptr;
  TextureId id = BAD_TEXTUREID;
};
struct GuiFont
{
  GuiFontHeader header{};
  std::vector<uint8_t> block;
  const GuiFontGlyph *glyphs = nullptr;
  const uint8_t *secondTable = nullptr;
  const char *name = nullptr;
  std::vector<GuiFontTexture> textures;
  int whiteTexture = -1; // the first texture with a white block, or -1
  float whiteU = 0, whiteV = 0; // the block's centre in it


  const GuiFontGlyph &glyph(unsigned char code) const { return glyphs[header.glyphIndex[code]]; }
};

// The standard screen heights fonts are made for, ascending.
inline constexpr int GUI_FONT_HEIGHTS[13] = {480, 576, 600, 720, 768, 864, 900, 960, 1024, 1050, 1080, 1200, 1440};
// The file names load_font tries for a base name and a screen height, in order.
std::vector<std::string> gui_font_file_candidates(const char *baseName, int height);
