// GUI fonts: the font list, the file choice by screen height, the loaded fonts with their 8-bit
// textures, and the text functions that draw and measure 8-bit strings at the pen.
#include "guiRender_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_strCase.h>

#include <algorithm>
#include <memory>
#include <stdio.h>
#include <string.h>

namespace
{
std::vector<std::unique_ptr<GuiFont>> &fonts = guirender::the_fonts; // bound before any dynamic initialisation

// One draw_str call never sends more glyphs than one buffer of the render cache holds.
constexpr int MAX_GLYPHS_PER_CALL = 2048;
constexpr uint32_t FONT_TEXTURE_FLAGS = 0x401; // 8 bits, one level

// The glyphs gathered for one call: their quads in logical pixels (box_sides), converted to clip
// space of the viewport (which no glyph changes) straight into the batch once it is known.
struct Gathered
{
  struct Quad
  {
    __m128 sides;
    const GuiFontGlyph *glyph;
  };
  Quad quads[MAX_GLYPHS_PER_CALL];
  int count = 0;
};
Gathered gathered;

// Native pointers into the checked block.
void relocate(GuiFont &f)
{
  const GuiFontHeader &h = f.header;
  const uint8_t *base = f.block.data() - 8;
  f.glyphs = reinterpret_cast<const GuiFontGlyph *>(base + h.glyphOfs);
  f.secondTable = h.secondCount ? base + h.secondOfs : nullptr;
  f.name = reinterpret_cast<const char *>(base + h.nameOfs);
}

// Texels the file did not store are 0.
GuiFontTexture make_font_texture(const GuiFont &f, const GuiFontTexels &t, int index, std::vector<uint8_t> &scratch)
{
  scratch.assign(size_t(t.width) * size_t(t.height), 0);
  std::copy(t.texels.begin(), t.texels.end(), scratch.begin());
  char name[256];
  snprintf(name, sizeof(name), "f@%s@%p-%d", f.name, static_cast<const void *>(&f), index);
  BaseTexture *tex = Driver3d::create_tex(nullptr, t.width, t.height, FONT_TEXTURE_FLAGS, 1, name);
  if (!tex || !static_cast<Tex *>(tex)->updateTex8(scratch.data(), t.width, 0, 1))
    MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
  tex->setAddress(3);
  return {tex, texmgr_add_texture(name, tex)};
}

bool read_font(FILE *file, GuiFont &f)
{
  FileLoadStream stream(file);
  GuiFontFileData data;
  if (!read_gui_font_file(stream, file_length(file), data))
    return false;
  f.header = data.header;
  f.block = std::move(data.block);
  relocate(f);
  std::vector<uint8_t> scratch;
  for (size_t i = 0; i < data.textures.size(); i++)
  {
    const GuiFontTexels &t = data.textures[i];
    f.textures.push_back(make_font_texture(f, t, int(i), scratch));
    if (f.whiteTexture < 0 && has_gui_font_white_block(t))
    {
      const float centre = GUI_FONT_WHITE_BLOCK_AT + GUI_FONT_WHITE_BLOCK_SIZE * 0.5f;
      f.whiteTexture = int(i);
      f.whiteU = centre / float(t.width);
      f.whiteV = centre / float(t.height);
    }
  }
  return true;
}

void load_font(GuiFont &f, const char *baseName, int height)
{
  for (const std::string &path : gui_font_file_candidates(baseName, height))
  {
    FILE *file = file_open(path.c_str(), 1);
    if (!file)
      continue;
    const bool ok = read_font(file, f);
    file_close(file);
    if (!ok)
      MVU_FATAL("cannot load font: %s", path.c_str());
    return;
  }
  MVU_FATAL("cannot find font file for: <%s>, h=%d", baseName, height);
}

void add_font(const char *baseName, int height)
{
  fonts.push_back(std::make_unique<GuiFont>());
  load_font(*fonts.back(), baseName, height);
}

const GuiFont &current_font()
{
  const GuiFont *f = guirender::font(guirender::state().fontId);
  if (!f)
    MVU_FATAL("StdGuiRender: no font selected");
  return *f;
}

// An empty box as BBox2 has it, for grow_quad_box.
const __m128 NO_BOX = {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};

// grow_by_quad of a quad's sides in one register, lane by lane the same minima and maxima.
__m128 grow_quad_box(__m128 box, __m128 quad)
{
  const __m128 swapped = _mm_shuffle_ps(quad, quad, _MM_SHUFFLE(1, 0, 3, 2));
  const __m128 sorted = _mm_shuffle_ps(_mm_min_ps(swapped, quad), _mm_max_ps(swapped, quad), _MM_SHUFFLE(1, 0, 1, 0));
  return _mm_shuffle_ps(_mm_min_ps(sorted, box), _mm_max_ps(sorted, box), _MM_SHUFFLE(3, 2, 1, 0));
}

// Each side once: the same values as converting every corner.
void send_gathered(__m128 &box, const guirender::ClipMap &clip, E3DCOLOR color)
{
  GuiVertex *to = gathered.count ? guirender::reserve_textured_quads(gathered.count, box) : nullptr;
  for (int k = 0; to && k < gathered.count; k++, to += 4)
  {
    const Gathered::Quad &q = gathered.quads[k];
    const GuiFontGlyph &g = *q.glyph;
    float cl, ct, cr, cb;
    clip.sides(q.sides, cl, ct, cr, cb);
    to[0] = {cl, ct, color, g.tu0, g.tv0};
    to[1] = {cl, cb, color, g.tu0, g.tv1};
    to[2] = {cr, cb, color, g.tu1, g.tv1};
    to[3] = {cr, ct, color, g.tu1, g.tv0};
  }
  gathered.count = 0;
  box = NO_BOX;
}

// A glyph's quad at the pen (box_sides), which moves by its advance plus the spacing; false for a
// glyph without a texture, which only moves the pen. Each side is float(bias + glyph corner) + pen,
// the four at once.
bool place_glyph(const GuiFont &f, const GuiFontGlyph &g, int spacing, Point2 &pen, __m128 &quad)
{
  const float advance = float(g.advance + spacing);
  if (g.texture >= f.textures.size())
  {
    pen.x += advance;
    return false;
  }
  uint32_t corners;
  memcpy(&corners, &g.x0, sizeof(corners)); // x0, y0, x1, y1
  const __m128i zero = _mm_setzero_si128();
  const __m128i sides = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(corners)), zero), zero);
  const __m128i bias = _mm_setr_epi32(f.header.biasX, f.header.biasY, f.header.biasX, f.header.biasY);
  quad = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(sides, bias)), _mm_setr_ps(pen.x, pen.y, pen.x, pen.y));
  pen.x += advance;
  return true;
}

int glyph_texture_code(const GuiFont &f, const GuiFontGlyph &g) { return guirender::font_texture_code(f.textures[g.texture].id); }

void draw_glyph(const GuiFont &f, unsigned char character)
{
  guirender::RenderState &s = guirender::state();
  const GuiFontGlyph &g = f.glyph(character);
  __m128 q;
  if (!place_glyph(f, g, s.spacing, s.pen, q) || !guirender::touches(s.viewport, q))
    return;
  const int code = glyph_texture_code(f, g);
  if (s.texture != code)
    guirender::select_texture_code(code, true); // text is always alpha blended
  const Point2 uv[4] = {{g.tu0, g.tv0}, {g.tu0, g.tv1}, {g.tu1, g.tv1}, {g.tu1, g.tv0}};
  alignas(16) float sides[4];
  _mm_store_ps(sides, q);
  guirender::render_axis_quad(sides[0], sides[1], sides[2], sides[3], uv);
}

// The glyphs of a string gathered and sent in one call per run of one texture. Nothing
// they call moves the viewport or reads the pen, which therefore live in locals here.
void gather_str(const GuiFont &f, const char *text, int length)
{
  guirender::RenderState &s = guirender::state();
  const BBox2 vp = s.viewport;
  const guirender::ClipMap clip(vp);
  const bool drawn = !guirender::is_empty_viewport(vp); // else its sides have no clip space
  const E3DCOLOR color = s.color;
  const int spacing = s.spacing;
  Point2 pen = s.pen;
  __m128 box = NO_BOX;
  for (int i = 0; (length < 0 || i < length) && text[i]; i++)
  {
    const GuiFontGlyph &g = f.glyph((unsigned char)text[i]);
    __m128 q;
    if (!place_glyph(f, g, spacing, pen, q) || !guirender::touches(vp, q))
      continue;
    const int code = glyph_texture_code(f, g);
    if (s.texture != code)
    {
      if (gathered.count)
        send_gathered(box, clip, color); // the glyphs gathered so far were on the previous texture
      guirender::select_texture_code(code, true);
    }
    if (!drawn)
      continue;
    gathered.quads[gathered.count++] = {q, &g};
    box = grow_quad_box(box, q);
    if (gathered.count == MAX_GLYPHS_PER_CALL)
      send_gathered(box, clip, color);
  }
  s.pen = pen;
  send_gathered(box, clip, color);
}
} // namespace

namespace guirender
{
std::vector<std::unique_ptr<GuiFont>> the_fonts;
} // namespace guirender

namespace StdGuiRender
{
void load_fonts(const DataBlock &fontList)
{
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  const DataBlock *bins = fontList.getBlockByName("fontbins");
  if (!bins)
  {
    add_font("gui/system", h);
    return;
  }
  for (int i = 0; i < bins->paramCount(); i++)
    if (bins->getParamType(i) == 1)
      add_font(bins->getStr(i), h);
}

void close_fonts()
{
  for (auto &f : fonts)
    for (GuiFontTexture &t : f->textures)
    {
      texmgr_evict(t.id);
      if (t.tex)
        t.tex->destroy();
    }
  fonts.clear();
  guirender::state().fontId = -1;
}

int get_font_count() { return int(fonts.size()); }

int set_font(int fontId, int spacing)
{
  guirender::RenderState &s = guirender::state();
  const int previous = s.fontId;
  s.fontId = guirender::font(fontId) ? fontId : -1;
  s.spacing = spacing;
  return previous;
}

int get_spacing() { return guirender::state().spacing; }

int get_font_id(const char *name)
{
  for (size_t i = 0; i < fonts.size(); i++)
    if (name && compare_strings_nocase(fonts[i]->name, name) == 0)
      return int(i);
  return -1;
}

const char *get_font_name(int fontId)
{
  const GuiFont *f = guirender::font(fontId);
  return f ? f->name : nullptr;
}

Point2 get_font_cell_size(int fontId)
{
  if (fontId >= int(fonts.size()))
    return Point2(1, 1);
  const GuiFont *f = fontId < 0 ? &current_font() : guirender::font(fontId);
  return Point2(float(f->glyph(' ').advance), float(f->header.ascent));
}

float get_font_line_spacing(int fontId)
{
  if (fontId >= int(fonts.size()))
    return 0;
  const GuiFont *f = fontId < 0 ? &current_font() : guirender::font(fontId);
  return float(f->header.lineSpacing);
}

void goto_xy(const Point2 &pen) { guirender::state().pen = pen; }
Point2 get_pen() { return guirender::state().pen; }

void draw_char(unsigned char code) { draw_glyph(current_font(), code); }

void draw_str(const char *text, int length)
{
  const GuiFont &f = current_font();
  guirender::RenderState &s = guirender::state();
  if (!text || s.pen.x >= s.viewport.lim[1].x || s.pen.y - f.header.ascent >= s.viewport.lim[1].y)
    return;
  gather_str(f, text, length);
}

BBox2 get_char_bbox(unsigned char code)
{
  const GuiFont &f = current_font();
  BBox2 box;
  box.lim[0] = Point2(0, -float(f.header.ascent));
  box.lim[1] = Point2(float(f.glyph(code).advance), 0);
  return box;
}

BBox2 get_str_bbox(const char *text, int length)
{
  BBox2 box;
  if (!text)
    return box;
  const GuiFont &f = current_font();
  const float ascent = float(f.header.ascent);
  float x = 0;
  for (int i = 0; (length < 0 || i < length) && text[i]; i++)
  {
    const float advance = float(f.glyph((unsigned char)text[i]).advance);
    if (x <= x + advance)
    {
      box += Point2(x, -ascent);
      box += Point2(x + advance, 0);
    }
    x += advance + float(guirender::state().spacing);
  }
  return box;
}
} // namespace StdGuiRender
