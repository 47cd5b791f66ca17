// TrueType faces rasterised through FreeType into GUI fonts: one glyph per 8-bit code (Latin-1),
// packed in rows into one power-of-two 8-bit texture with a texel of space around each glyph, after
// the white block that the GUI draws its untextured primitives with.
#include "fontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace
{
// One rendered code, copied out of FreeType so that it outlives the face. A code that is not drawn
// keeps the zeros, and pack() then gives it no room.
struct Bitmap
{
  int width = 0, height = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> pixels;
};

// False leaves out untouched. Control codes are refused even if the face maps them, and index 0 is
// FreeType's missing glyph, which is not wanted in the texture.
bool render_code(FT_Face face, int code, Bitmap &out)
{
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
  if (code < 32 || index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
    return false;
  const FT_GlyphSlot g = face->glyph;
  out.width = int(g->bitmap.width);
  out.height = int(g->bitmap.rows);
  out.left = g->bitmap_left;
  out.top = g->bitmap_top;
  // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 600 (9.375 pixels) gives
  // 9.
  out.advance = int((g->advance.x + 32) >> 6);
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  // Copied row by row because FreeType's pitch can be wider than the bitmap, while pixels holds
  // rows without gaps.
  for (int y = 0; y < out.height; y++)
    std::copy_n(g->bitmap.buffer + ptrdiff_t(y) * g->bitmap.pitch, out.width, out.pixels.begin() + ptrdiff_t(y) * out.width);
  return true;
}

struct Placement
{
  int x, y;
};

// The first texel past the white block, on both axes.
constexpr int WHITE_END = GUI_FONT_WHITE_BLOCK_AT + GUI_FONT_WHITE_BLOCK_SIZE;

// Row packing into width w, the first row starting after the white block; the height used.
int pack(const std::vector<Bitmap> &glyphs, int w, std::vector<Placement> &at)
{
  // The first row is taken to be as tall as the white block needs: the next one starts at 1 +
  // (WHITE_END - 1) + 1 = WHITE_END + 1, one clear texel below the block.
  int x = WHITE_END + 1, y = 1, row = WHITE_END - 1;
  at.assign(glyphs.size(), {0, 0});
  for (size_t i = 0; i < glyphs.size(); i++)
  {
    const Bitmap &b = glyphs[i];
    if (b.width == 0)
      continue;
    if (x + b.width + 1 > w)
    {
      x = 1;
      y += row + 1;
      row = 0;
    }
    at[i] = {x, y};
    x += b.width + 1;
    row = std::max(row, b.height);
  }
  // The extra 1 keeps an empty texel line under the last row.
  return y + row + 1;
}

// 100 gives 128, 128 stays 128, and anything up to 1 gives 1.
int pow2_at_least(int v)
{
  int p = 1;
  while (p < v)
    p *= 2;
  return p;
}
} // namespace

int font_pixel_size_for_height(int sizeAt600, int screenHeight)
{
  // Size 14 for 1080 lines is 25.2, so 25; small results are raised to 6.
  return std::max(6, int(std::lround(double(sizeAt600) * screenHeight / 600.0)));
}

bool make_truetype_font(const char *facePath, int pixelSize, const char *fontName, GuiFontDesc &out, std::string &error)
{
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0)
  {
    error = "FreeType cannot start";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, facePath, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0)
  {
    error = std::string("cannot open the face ") + facePath;
    // The face can be open here when only setting the size failed, so it is released before the
    // library.
    if (face)
      FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return false;
  }
  std::vector<Bitmap> bitmaps(256);
  std::vector<bool> drawn(256, false);
  for (int c = 0; c < 256; c++)
    drawn[size_t(c)] = render_code(face, c, bitmaps[size_t(c)]);
  // Used only when the face draws nothing for the space code: a third of the widest advance.
  const int spaceAdvance = int((face->size->metrics.max_advance + 32) >> 6) / 3;
  out = GuiFontDesc();
  out.name = fontName;
  out.ascent = uint8_t(std::clamp(int((face->size->metrics.ascender + 32) >> 6), 0, 255));
  out.lineSpacing = uint8_t(std::clamp(int((face->size->metrics.height + 32) >> 6), 0, 255));
  // The metrics belong to the face and had to be read before this; from here on only the copied
  // bitmaps are used.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // Both start at 0, so minLeft is never positive and maxTop never negative. Glyph boxes are
  // stored relative to them, which keeps their corners from going below zero: with minLeft -2, a
  // glyph at left 1 gets x0 = 3, and biasX = -2 takes the shift back.
  int minLeft = 0, maxTop = 0;
  for (int c = 0; c < 256; c++)
    if (drawn[size_t(c)])
    {
      minLeft = std::min(minLeft, bitmaps[size_t(c)].left);
      maxTop = std::max(maxTop, bitmaps[size_t(c)].top);
    }
  out.biasX = int16_t(minLeft);
  out.biasY = int16_t(-maxTop);

  std::vector<Placement> at;
  int w = 64, h = 0;
  // Doubles the width until the rounded height is no larger, so the texture ends up square or
  // wider than tall. Each try packs afresh, and at holds the placements of the last one.
  for (;; w *= 2)
  {
    h = pow2_at_least(pack(bitmaps, w, at));
    if (h <= w)
      break;
  }
  GuiFontTexels tex;
  tex.width = w;
  tex.height = h;
  tex.texels.assign(size_t(w) * size_t(h), 0);
  for (int y = GUI_FONT_WHITE_BLOCK_AT; y < WHITE_END; y++)
    std::fill_n(tex.texels.begin() + ptrdiff_t(y) * w + GUI_FONT_WHITE_BLOCK_AT, GUI_FONT_WHITE_BLOCK_SIZE, uint8_t(255));
  for (int c = 0; c < 256; c++)
  {
    const Bitmap &b = bitmaps[size_t(c)];
    GuiFontGlyph g{};
    g.advance = int16_t(drawn[size_t(c)] ? b.advance : c == ' ' ? spaceAdvance : 0);
    g.texture = 1; // at the texture count: nothing to draw
    if (drawn[size_t(c)] && b.width > 0 && b.height > 0)
    {
      const Placement p = at[size_t(c)];
      for (int y = 0; y < b.height; y++)
        std::copy_n(b.pixels.begin() + ptrdiff_t(y) * b.width, b.width, tex.texels.begin() + ptrdiff_t(p.y + y) * w + p.x);
      g.tu0 = float(p.x) / float(w);
      g.tv0 = float(p.y) / float(h);
      g.tu1 = float(p.x + b.width) / float(w);
      g.tv1 = float(p.y + b.height) / float(h);
      g.x0 = uint8_t(b.left - minLeft);
      g.y0 = uint8_t(maxTop - b.top);
      g.x1 = uint8_t(g.x0 + b.width);
      g.y1 = uint8_t(g.y0 + b.height);
      g.texture = 0;
    }
    out.glyphs.push_back(g);
    // One glyph is pushed per code, drawn or not, so code and glyph index are the same number.
    out.glyphIndex[c] = uint16_t(c);
  }
  out.textures.push_back(std::move(tex));
  return true;
}
