// Area-averaging rescaler in 8.8 fixed point. Positions and sums are 64-bit: y * srcHeight * 256
// passes 2^32 for images taller than about 4096 rows, and a large shrink sums more than 32 bits hold.
#include <image/mvu_image.h>
#include <image/mvu_imageRescale.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>

namespace
{
// The source span [p0, p1) of destination index i, in 1/256 source pixels.
struct Span
{
  int64_t p0, p1;
  int first() const { return int(p0 >> 8); }
  int last() const { return int(p1 >> 8); }
  // Weight of source index s (first() <= s <= last()); 0 for an edge index it does not reach.
  int64_t weight(int s) const
  {
    if (first() == last())
      return p1 - p0;
    if (s == first())
      return 256 - (p0 & 255);
    if (s == last())
      return p1 & 255;
    return 256;
  }
};

Span span_of(int i, int srcSize, int dstSize)
{
  return Span{int64_t(i) * srcSize * 256 / dstSize, int64_t(i + 1) * srcSize * 256 / dstSize};
}
} // namespace

void rescale_image(const uint8_t *src, int srcWidth, int srcHeight, uint8_t *dst, int dstWidth, int dstHeight)
{
  if (dstWidth < 1 || dstHeight < 1)
    return;
  for (int y = 0; y < dstHeight; y++)
  {
    const Span rows = span_of(y, srcHeight, dstHeight);
    for (int x = 0; x < dstWidth; x++)
    {
      const Span cols = span_of(x, srcWidth, dstWidth);
      const int64_t area = (cols.p1 - cols.p0) * (rows.p1 - rows.p0);
      if (area == 0)
      {
        set_fatal_location("image/rescaleImage", __LINE__);
        fatal_error("bug in rescaling %dx%d image to %dx%d  %d %d", srcWidth, srcHeight, dstWidth, dstHeight,
          int(cols.p1 - cols.p0), int(rows.p1 - rows.p0));
      }
      uint64_t sum[4] = {};
      for (int r = rows.first(); r <= rows.last(); r++)
      {
        const int64_t wr = rows.weight(r);
        if (!wr)
          continue;
        const uint8_t *line = src + size_t(r) * srcWidth * 4;
        for (int c = cols.first(); c <= cols.last(); c++)
        {
          const uint64_t w = uint64_t(wr * cols.weight(c));
          if (!w)
            continue;
          for (int ch = 0; ch < 4; ch++)
            sum[ch] += w * line[c * 4 + ch];
        }
      }
      uint8_t *out = dst + (size_t(y) * dstWidth + x) * 4;
      for (int ch = 0; ch < 4; ch++)
        out[ch] = uint8_t(sum[ch] / uint64_t(area));
    }
  }
}

bool fit_image_size(TexImage32 **image, int width, int height, IAllocator *allocator)
{
  const TexImage32 *old = *image;
  if (old->width == width && old->height == height)
    return true;
  // A source the rescaler refuses (no pixels) ends in a thrown fatal error: the copy goes with it.
  struct CopyGuard
  {
    TexImage32 *copy;
    IAllocator *allocator;
    ~CopyGuard()
    {
      if (copy)
        allocator->free(copy);
    }
  } guard{alloc_image32(width, height, allocator), allocator};
  rescale_image(old->pixels(), old->width, old->height, guard.copy->pixels(), width, height);
  *image = guard.copy;
  guard.copy = nullptr;
  return true;
}

int nearest_power_of_two(int v)
{
  int p = 1;
  while (p <= v / 2)
    p *= 2;
  return 2 * p - v < v - p ? 2 * p : p;
}
