// The texel rasteriser of projective painting, its bit arrays and the painted-channel decoding.
#include <shaders/mvu_projPaint.h>

#include <memory/mvu_mem.h>
#include <shaders/mvu_vertexChannels.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <climits>

// Supplies the bit array that records painted texels, the decoding of painted vertex channels, and
// the scan conversion of triangles in texture space. A raster is made per paint, fed triangles
// sorted by v, and closed with finish(), which reports the touched rectangle and clears the bits
// it used. Rows and columns may run past the texture's edges; they stay unwrapped for the visitor
// and the bounds, and are wrapped only to address a texel.
Bitarray::Bitarray(IAllocator *allocator) : allocator(allocator) {}

Bitarray::~Bitarray() { allocator->free(words); }

// Storage only grows, in whole words: 33 bits need 2. Bits from the old count up to the new one
// are reset one by one, because fresh memory is not cleared and a shrunken array may still hold
// old bits there.
void Bitarray::resize(int bits)
{
  int needWords = (bits + 31) / 32;
  if (needWords > capacity)
  {
    uint32_t *grown = static_cast<uint32_t *>(allocator->alloc(size_t(needWords) * 4));
    if (words)
      memcpy(grown, words, size_t(capacity) * 4);
    allocator->free(words);
    words = grown;
    capacity = needWords;
  }
  for (int bit = count; bit < bits; bit++)
    reset(bit);
  count = bits;
}

void Bitarray::clearAll()
{
  if (words)
    memset(words, 0, size_t((count + 31) / 32) * 4);
}

// Modes 1 and 2 have no scale and are refused. Shorts become floats before scaling, so 2048 in
// mode 3 gives 2.0. The caller must not ask for more components than the type holds; memcpy allows
// for unaligned vertex data.
bool decode_vertex_channel(float *out, const uint8_t *src, int type, int mode, int count)
{
  static const float MODE_SCALES[8] = {1.f, 0.f, 0.f, 1.f / 1024, 1.f / 2048, 1.f / 4096, 1.f / 8192, 1.f / 16384};
  if (mode < 0 || mode > 7 || MODE_SCALES[mode] == 0.f)
    return false;
  if (type == CHANNEL_FLOAT2 || type == CHANNEL_FLOAT3 || type == CHANNEL_FLOAT4)
    memcpy(out, src, size_t(count) * 4);
  else if (type == CHANNEL_SHORT2 || type == CHANNEL_SHORT4)
    for (int i = 0; i < count; i++)
    {
      int16_t value;
      memcpy(&value, src + i * 2, 2);
      out[i] = float(value);
    }
  else
    return false;
  if (mode != 0)
    for (int i = 0; i < count; i++)
      out[i] *= MODE_SCALES[mode];
  return true;
}

// 1.25 becomes 0.25 and -0.25 becomes 0.75, but exactly 1 is kept, so a vertex on the far edge
// does not jump to the near one.
float wrap_paint_coord(float value)
{
  return (value > 1.f || value < 0.f) ? value - floorf(value) : value;
}

void sort_paint_vertices_by_v(const float uv[3][2], int order[3])
{
  order[0] = 0, order[1] = 1, order[2] = 2;
  std::stable_sort(order, order + 3, [uv](int a, int b) { return uv[a][1] < uv[b][1]; });
}

TexelRaster::TexelRaster(int width, int height, Bitarray *coverage, const Bitarray *paintMask) :
  width(width), height(height), coverage(coverage), paintMask(paintMask), bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN}
{
  // A mask that is already large enough is taken as it is, on the promise that the last finish()
  // left it clear.
  if (coverage && coverage->count < width * height)
  {
    coverage->resize(width * height);
    coverage->clearAll();
  }
}

void TexelRaster::rasterize(const float uv[3][2], const float *clip, Visit visit, void *context)
{
  const float W = float(width), H = float(height);
  const int rA = int(uv[0][1] * H), rB = int(uv[1][1] * H), rC = int(uv[2][1] * H);
  const int xA = int(uv[0][0] * W), xB = int(uv[1][0] * W), xC = int(uv[2][0] * W);
  int first = clip ? int(std::max(uv[0][1], clip[1]) * H) : rA;
  int last = clip ? int(std::min(uv[2][1], clip[3]) * H) : rC;
  // The extra texel on each side closes gaps along triangle edges. It is added only with a
  // coverage mask, which stops neighbouring triangles from blending the same texel twice.
  if (coverage)
    first--, last++;
  if (first > last)
    return;
  bounds.top = std::min(bounds.top, first);
  bounds.bottom = std::max(bounds.bottom, last + 1);

  // Column of edge E-F at row y: from row 0, column 10 to row 10, column 20, row 5 gives 15. A
  // horizontal edge returns its start instead of dividing by zero.
  auto edge = [](int y, int rE, int xE, int rF, int xF) {
    return rF == rE ? xE : int(float(xE) + float(xF - xE) * (float(y - rE) / float(rF - rE)));
  };
  for (int y = first; y <= last; y++)
  {
    int x0, x1;
    // Above the middle vertex the span runs between edges A-B and A-C, below it between B-C and
    // A-C. If the relevant short edge is flat, its two ends are the span.
    if (y < rB)
    {
      x0 = rA == rB ? xA : edge(y, rA, xA, rB, xB);
      x1 = rA == rB ? xB : edge(y, rA, xA, rC, xC);
    }
    else
    {
      x0 = rB == rC ? xB : edge(y, rB, xB, rC, xC);
      x1 = rB == rC ? xC : edge(y, rA, xA, rC, xC);
    }
    visitSpan(y, std::min(x0, x1), std::max(x0, x1), clip, visit, context);
  }
}

void TexelRaster::visitSpan(int y, int x0, int x1, const float *clip, Visit visit, void *context)
{
  if (coverage)
    x0--, x1++;
  if (clip)
  {
    x0 = std::max(x0, int(clip[0] * float(width)));
    // The clip's right side is exclusive, hence the minus one. Clipping follows the widening, so
    // the extra column cannot leave the footprint.
    x1 = std::min(x1, int(clip[2] * float(width)) - 1);
  }
  if (x0 > x1)
    return;
  bounds.left = std::min(bounds.left, x0);
  bounds.right = std::max(bounds.right, x1 + 1);

  // Adding the size before the second modulo handles negatives: row -1 of 256 becomes 255.
  const int wy = ((y % height) + height) % height;
  for (int x = x0; x <= x1; x++)
  {
    const int wx = ((x % width) + width) % width;
    if (coverage)
    {
      const int bit = wx + width * wy;
      // Texels beyond the end of the paint mask count as masked out.
      if (coverage->get(bit) || (paintMask && (bit >= paintMask->count || !paintMask->get(bit))))
        continue;
      if (visit(context, x, y, wx, wy))
        coverage->set(bit);
    }
    else
      visit(context, x, y, wx, wy);
  }
}

// Ends the paint and resets the bounds. When no span was visited it returns false and leaves
// changed unwritten.
bool TexelRaster::finish(PaintRect *changed)
{
  const PaintRect visited = bounds;
  bounds = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  if (visited.left >= visited.right || visited.top >= visited.bottom)
    return false;

  // Every bit was clear when the paint began, so clearing over the wrapped visit clears exactly
  // the bits it set.
  if (coverage)
    for (int y = visited.top; y < visited.bottom; y++)
    {
      const int wy = ((y % height) + height) % height;
      for (int x = visited.left; x < visited.right; x++)
        coverage->reset(((x % width) + width) % width + width * wy);
    }

  // Texels past an edge were written wrapped on the far side: the changed rectangle takes the
  // texture's whole extent along that axis.
  auto clampAxis = [](int lo, int hi, int size, int &outLo, int &outHi) {
    bool wrapped = lo < 0 || hi > size;
    outLo = wrapped ? 0 : lo;
    outHi = wrapped ? size : hi;
  };
  // With a width of 256, columns -1 to 10 become 0 to 256, while 3 to 10 stay as they are.
  clampAxis(visited.left, visited.right, width, changed->left, changed->right);
  clampAxis(visited.top, visited.bottom, height, changed->top, changed->bottom);
  return true;
}
