/*
 * Turns a text description into DDS textures, one file per texture block. Control runs from the
 * file reader at the end to the painter, which checks name and size, then hands each layer block
 * in file order to the function for its kind. Those functions share one float canvas and change it
 * only through its mixing step, so later layers cover or tint earlier ones. Bad values are thrown
 * as exceptions, which the file writer turns into a message and a false result.
 */
#include "texPainter.h"

#include <dataBlock/mvu_dataBlock.h>
#include <texWriters.h>
#include <toolInput.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace
{
// Channels on the 0..255 scale, kept as floats so that stacked translucent layers don't gather
// rounding errors; they become bytes once, when the painting is done.
struct Rgb
{
  float r, g, b;
};

class Canvas
{
public:
  explicit Canvas(int size) : size(size), px(size_t(size) * size, Rgb{0, 0, 0}) {}

  // Texel (x, y) of the endless tiling.
  Rgb &at(int x, int y) { return px[size_t(wrap(y)) * size_t(size) + size_t(wrap(x))]; }
  // Moves the texel from its present value toward c by the share t. Clamping t keeps a large noise
  // amount from overshooting the colour. Red 200 at alpha 128 over black gives 200 x 128 / 255 =
  // 100.4, written as 100.
  void mix(int x, int y, E3DCOLOR c, float t)
  {
    Rgb &p = at(x, y);
    t = std::clamp(t, 0.f, 1.f);
    p.r += (float(c.r()) - p.r) * t, p.g += (float(c.g()) - p.g) * t, p.b += (float(c.b()) - p.b) * t;
  }
  // Texels from u0 up to (not including) u1, in texture units.
  int texel(float u) const { return int(std::lround(u * float(size))); }

  const int size;
  std::vector<Rgb> px;

private:
  // The remainder of a negative number is negative in C++, so size is added before the second
  // remainder: with size 16, -1 becomes 15 and 17 becomes 1.
  int wrap(int v) const { return ((v % size) + size) % size; }
};

float alpha(E3DCOLOR c) { return float(c.a()) / 255.f; }

// A repeatable value in 0..1 of the lattice point.
float hash01(uint32_t x, uint32_t y, uint32_t seed)
{
  // Unsigned arithmetic wraps, so the result is the same on every run. Changing a constant or a
  // shift here changes the look of all noise and which windows are lit.
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13, h *= 0x5BD1E995u, h ^= h >> 15;
  return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Both limits are allowed. The message joins the block's name with the parameter's, as in "noise
// cells out of 1..16" for a 16-texel texture.
int bounded(const DataBlock &b, const char *name, int def, int lo, int hi)
{
  const int v = b.getInt(name, def);
  if (v < lo || v > hi)
    throw std::invalid_argument(std::string(block_name_text(b)) + " " + name + " out of " + std::to_string(lo) + ".." +
                                std::to_string(hi));
  return v;
}

void fill(Canvas &c, const DataBlock &b)
{
  const E3DCOLOR col = b.getColor("color", E3DCOLOR(255, 255, 255));
  for (int y = 0; y < c.size; y++)
    for (int x = 0; x < c.size; x++)
      c.mix(x, y, col, alpha(col));
}

void gradient(Canvas &c, const DataBlock &b)
{
  const E3DCOLOR a = b.getColor("color", E3DCOLOR(255, 255, 255)), z = b.getColor("color2", a);
  const bool alongU = bounded(b, "axis", 1, 0, 1) == 0;
  const float from = b.getReal("from", 0), to = b.getReal("to", 1);
  // Written as a negated condition so that NaN is refused too. Equal ends must fail because their
  // difference is the divisor below.
  if (!(from >= 0 && to <= 1 && to > from))
    throw std::invalid_argument("gradient from and to out of order or beyond 0..1");
  for (int y = 0; y < c.size; y++)
    for (int x = 0; x < c.size; x++)
    {
      // Dividing by size - 1 puts the last row exactly at 1: of 16 rows, row 5 is at 5/15, a third
      // of the way. A one-texel texture would divide by zero, so it takes 0.
      const float at = c.size > 1 ? float(alongU ? x : y) / float(c.size - 1) : 0.f;
      if (at < from || at > to)
        continue;
      const float t = (at - from) / (to - from);
      // Alpha is interpolated with the colour, so a gradient can fade out over the layers beneath.
      const E3DCOLOR col(uint8_t(std::lround(a.r() + (z.r() - a.r()) * t)), uint8_t(std::lround(a.g() + (z.g() - a.g()) * t)),
        uint8_t(std::lround(a.b() + (z.b() - a.b()) * t)), uint8_t(std::lround(a.a() + (z.a() - a.a()) * t)));
      c.mix(x, y, col, alpha(col));
    }
}

// Smoothly interpolated lattice values; the lattice wraps at the texture's edge, so the noise tiles.
float value_noise(float u, float v, int cells, uint32_t seed)
{
  const float fx = u * float(cells), fy = v * float(cells);
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  const float tx = fx - float(ix), ty = fy - float(iy);
  // The smoothing curve is flat at both ends, so slopes meet without creases at the lattice lines.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  // Wrapping the lattice index is what makes the noise tile: with 4 cells, u = 0.9375 lies in cell
  // 3 and blends toward point 4, which is point 0 again.
  auto at = [&](int x, int y) { return hash01(uint32_t(((x % cells) + cells) % cells), uint32_t(((y % cells) + cells) % cells), seed); };
  const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

void noise(Canvas &c, const DataBlock &b)
{
  const E3DCOLOR col = b.getColor("color", E3DCOLOR(0, 0, 0));
  const float amount = b.getReal("amount", 0.5f);
  const int cells = bounded(b, "cells", 8, 1, c.size), octaves = bounded(b, "octaves", 1, 1, 8);
  const uint32_t seed = uint32_t(b.getInt("seed", 0));
  for (int y = 0; y < c.size; y++)
    for (int x = 0; x < c.size; x++)
    {
      float sum = 0, weight = 0, w = 1;
      // Each octave halves the weight and doubles the lattice, which stops at one cell per texel.
      // The shifted seed gives each octave its own values. Dividing by the total weight, 1.75 for
      // three octaves, keeps the result in 0..1.
      for (int o = 0, n = cells; o < octaves; o++, w *= 0.5f, n = std::min(n * 2, c.size))
      {
        sum += w * value_noise(float(x) / float(c.size), float(y) / float(c.size), n, seed + uint32_t(o));
        weight += w;
      }
      c.mix(x, y, col, amount * alpha(col) * sum / weight);
    }
}

// The end texel is left out, so spans sharing an edge don't mix it twice. On 16 texels, 0.875 to
// 1.125 covers 14 to 17, the last two landing on 0 and 1.
void span(Canvas &c, Point2 from, Point2 to, E3DCOLOR col)
{
  for (int y = c.texel(from.y); y < c.texel(to.y); y++)
    for (int x = c.texel(from.x); x < c.texel(to.x); x++)
      c.mix(x, y, col, alpha(col));
}

void rect(Canvas &c, const DataBlock &b)
{
  const Point2 from = b.getPoint2("from", Point2(0, 0)), to = b.getPoint2("to", Point2(1, 1));
  const Point2 step = b.getPoint2("repeat", Point2(0, 0));
  const E3DCOLOR col = b.getColor("color", E3DCOLOR(255, 255, 255));
  // The limits also bound the loops in span, which would otherwise run over huge coordinates.
  if (!(to.x >= from.x && to.y >= from.y && from.x >= -1 && to.x <= 2 && from.y >= -1 && to.y <= 2))
    throw std::invalid_argument("rect from and to out of order or beyond -1..2");
  if (!(step.x >= 0 && step.y >= 0 && (step.x == 0 || step.x * c.size >= 1) && (step.y == 0 || step.y * c.size >= 1)))
    throw std::invalid_argument("rect repeat below a texel");
  // Copies that overlap would paint the same texels over and over.
  if ((step.x > 0 && to.x - from.x > step.x) || (step.y > 0 && to.y - from.y > step.y))
    throw std::invalid_argument("rect larger than its repeat step");
  // A zero step jumps straight to 1, giving a single pass. The small margin stops a sum of rounded
  // steps that ends just under 1 from painting another copy over the first.
  for (float dy = 0; dy < 1 - 1e-6f; dy = step.y > 0 ? dy + step.y : 1)
    for (float dx = 0; dx < 1 - 1e-6f; dx = step.x > 0 ? dx + step.x : 1)
      span(c, Point2(from.x + dx, from.y + dy), Point2(to.x + dx, to.y + dy), col);
}

void windows(Canvas &c, const DataBlock &b)
{
  const Point2 from = b.getPoint2("from", Point2(0, 0)), to = b.getPoint2("to", Point2(1, 1));
  const int columns = bounded(b, "columns", 2, 1, c.size), rows = bounded(b, "rows", 2, 1, c.size);
  const Point2 pane = b.getPoint2("pane", Point2(0.5f, 0.5f));
  const E3DCOLOR lit = b.getColor("lit", E3DCOLOR(255, 220, 140)), dark = b.getColor("dark", E3DCOLOR(30, 36, 48));
  const E3DCOLOR frame = b.getColor("frame", E3DCOLOR(60, 60, 60));
  const float litShare = b.getReal("litShare", 0.5f);
  const uint32_t seed = uint32_t(b.getInt("seed", 0));
  if (!(pane.x > 0 && pane.x <= 1 && pane.y > 0 && pane.y <= 1) || !(to.x > from.x && to.y > from.y))
    throw std::invalid_argument("windows pane outside 0..1 or an empty rectangle");
  const float cw = (to.x - from.x) / float(columns), ch = (to.y - from.y) / float(rows), texel = 1.f / float(c.size);
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++)
    {
      // Half of the cell's unused share goes on each side of the pane. With two columns on 32
      // texels and pane 0.5, the first pane covers texels 4 to 11 and its frame adds 3 and 12.
      const Point2 lo(from.x + cw * (float(i) + (1 - pane.x) * 0.5f), from.y + ch * (float(j) + (1 - pane.y) * 0.5f));
      const Point2 hi(lo.x + cw * pane.x, lo.y + ch * pane.y);
      // The frame is painted over the pane's area too, so it must come first, and a translucent
      // pane colour mixes with it.
      span(c, Point2(lo.x - texel, lo.y - texel), Point2(hi.x + texel, hi.y + texel), frame);
      // The choice depends only on the cell and the seed, so raising litShare lights more panes
      // without darkening any.
      const bool on = hash01(uint32_t(i), uint32_t(j), seed) < litShare;
      span(c, lo, hi, on ? lit : dark);
    }
}
} // namespace

PaintedTexture paint_texture(const DataBlock &texture)
{
  PaintedTexture out;
  out.name = texture.getStr("name", "");
  // The name becomes part of the output path, where a slash would point into another folder.
  if (out.name.empty() || out.name.find('/') != std::string::npos)
    throw std::invalid_argument("a texture needs a name without '/'");
  out.size = texture.getInt("size", 64);
  // A power of two shares no bit with the number below it: 12 & 11 is 8, so 12 is refused. Zero
  // would pass that test, hence the lower limit.
  if (out.size < 1 || out.size > 1024 || (out.size & (out.size - 1)))
    throw std::invalid_argument("texture '" + out.name + "': size not a power of two in 1..1024");
  // The canvas starts black, which is what a translucent first layer mixes with.
  Canvas canvas(out.size);
  for (int i = 0; i < texture.blockCount(); i++)
  {
    const DataBlock &layer = *texture.getBlock(i);
    const char *kind = block_name_text(layer);
    if (!strcmp(kind, "fill"))
      fill(canvas, layer);
    else if (!strcmp(kind, "gradient"))
      gradient(canvas, layer);
    else if (!strcmp(kind, "noise"))
      noise(canvas, layer);
    else if (!strcmp(kind, "rect"))
      rect(canvas, layer);
    else if (!strcmp(kind, "windows"))
      windows(canvas, layer);
    else
      throw std::invalid_argument("texture '" + out.name + "': unknown layer '" + kind + "'");
  }
  auto byte = [](float v) { return uint8_t(std::clamp(std::lround(v), 0l, 255l)); };
  for (const Rgb &p : canvas.px)
    out.pixels.insert(out.pixels.end(), {byte(p.b), byte(p.g), byte(p.r), 255});
  return out;
}

// Stops at the first failure; textures written before it stay in the folder.
bool write_painted_textures(const char *descriptionPath, const char *folder)
{
  std::string source, error;
  DataBlock desc;
  if (!read_tool_input(descriptionPath, source, error))
  {
    fprintf(stderr, "texPainter: can't read '%s': %s\n", descriptionPath, error.c_str());
    return false;
  }
  if (source.empty() || !desc.loadTextCopy(source.data(), int(source.size()), descriptionPath))
  {
    fprintf(stderr, "texPainter: '%s' is not a texture description\n", descriptionPath);
    return false;
  }
  try
  {
    for (int i = 0; i < desc.blockCount(); i++)
    {
      if (strcmp(block_name_text(*desc.getBlock(i)), "texture") != 0)
        throw std::invalid_argument(std::string("unknown block '") + block_name_text(*desc.getBlock(i)) + "'");
      // Painting finishes before the file is opened, so an error in a texture's description leaves
      // its existing file untouched.
      const PaintedTexture t = paint_texture(*desc.getBlock(i));
      const std::vector<uint8_t> dds = dds_argb_bytes(t.pixels.data(), t.size, t.size, 0);
      const std::string path = std::string(folder) + "/" + t.name + ".dds";
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char *>(dds.data()), std::streamsize(dds.size()));
      // A stream that failed to open stays failed, so this one test also covers a missing folder,
      // which is not created here.
      if (!out.good())
        throw std::invalid_argument("can't write '" + path + "'");
    }
  }
  catch (const std::exception &e)
  {
    fprintf(stderr, "texPainter: %s: %s\n", descriptionPath, e.what());
    return false;
  }
  return true;
}
