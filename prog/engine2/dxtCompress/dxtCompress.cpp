// The DDS image: header, then each level's blocks row by row, largest level first.
#include <debug/mvu_fatal.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <image/mvu_pixelConvert.h>
#include <memory/mvu_mem.h>
#include <texFile/mvu_ddsHeader.h>

namespace
{
const char *const UNIT = "image/dxtCompress";

// v & (v - 1) clears the lowest set bit: 4 & 3 is 0 and passes, 6 & 5 is 4 and fails. Zero would
// pass that test too, so v > 0 has to reject it.
bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A side below 4 still takes a whole block, so 2 x 8 counts as 4 x 8: 32 bytes, or 16 in DXT1.
// This must match what encode_level writes, since the buffer is sized from it.
int64_t level_bytes(int mode, int w, int h)
{
  int64_t bytes = int64_t(w < 4 ? 4 : w) * (h < 4 ? 4 : h);
  return mode == DXT_MODE_DXT1 ? bytes / 2 : bytes;
}

uint32_t pixel_at(const uint8_t *p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Returns the position just past the last block, where the next level starts.
uint8_t *encode_level(int mode, const uint8_t *pixels, int w, int h, uint8_t *out, int selection)
{
  const int blockBytes = mode == DXT_MODE_DXT1 ? 8 : 16;
  for (int by = 0; by < h || by == 0; by += 4)
    for (int bx = 0; bx < w || bx == 0; bx += 4)
    {
      uint32_t block[16] = {}; // positions outside the level stay black with alpha 0
      for (int r = 0; r < 4 && by + r < h; r++)
        for (int c = 0; c < 4 && bx + c < w; c++)
          block[r * 4 + c] = pixel_at(pixels + (int64_t(by + r) * w + bx + c) * 4);
      dxt_encode_block(mode, block, out, selection);
      out += blockBytes;
    }
  return out;
}

} // namespace

// The result comes from main_allocator and the caller frees it. A levels value of 0 or less asks
// for the full chain.
uint8_t *dxt_compress_image(int mode, const void *pixels, int width, int height, int levels, int *outSize,
  int colorSelection)
{
  if (!power_of_two(width) || !power_of_two(height))
  {
    set_fatal_location(UNIT, __LINE__);
    fatal_error("Texture for DXT compression sizes must be powers of 2, not %d x %d", width, height);
  }
  if (colorSelection < 0 || colorSelection > 2)
  {
    set_fatal_location(UNIT, __LINE__);
    fatal_error("Unknown color selection algorithm for DXT compression");
  }
  if (mode < DXT_MODE_DXT1 || mode > DXT_MODE_DXT5)
  {
    set_fatal_location(UNIT, __LINE__);
    fatal_error("Unsupported mode");
  }
  const int fullChain = dds_full_chain_levels(width, height);
  if (levels <= 0 || levels > fullChain)
    levels = fullChain; // a level below 1 x 1 does not exist

  // Summed in 64 bits so that the limit is checked before the total is narrowed to int. A 4 x 4
  // DXT1 image with three levels gives 128 + 8 * 3 = 152.
  int64_t total = DDS_HEADER_BYTES;
  for (int i = 0, w = width, h = height; i < levels; i++, w = half_size(w), h = half_size(h))
    total += level_bytes(mode, w, h);
  if (total > INT32_MAX)
  {
    set_fatal_location(UNIT, __LINE__);
    fatal_error("Texture for DXT compression sizes must be powers of 2, not %d x %d", width, height);
  }
  uint8_t *buffer = static_cast<uint8_t *>(main_allocator->alloc(size_t(total)));
  static const uint32_t FOURCC[3] = {FOURCC_DXT1, FOURCC_DXT3, FOURCC_DXT5};
  write_dds_header(buffer, make_dxt_dds_header(FOURCC[mode], width, height, levels));

  const uint8_t *level = static_cast<const uint8_t *>(pixels);
  // The largest level is read straight from the caller's pixels; only the smaller ones go through
  // scratch.
  uint8_t *out = encode_level(mode, level, width, height, buffer + DDS_HEADER_BYTES, colorSelection);
  uint8_t *scratch = levels > 1 ? static_cast<uint8_t *>(main_allocator->alloc(size_t(width) * height * 4)) : nullptr;
  for (int i = 1, w = width, h = height; i < levels; i++)
  {
    // Each byte averaged over the 2 x 2 square, truncating; a side of 1 counts its pixels twice.
    halve_image32(level, w * 4, scratch, w, h);
    // From the second pass on, source and destination are the same buffer, so the halving runs in
    // place. It takes the old w and h, which therefore shrink only after the call.
    level = scratch;
    w = half_size(w);
    h = half_size(h);
    out = encode_level(mode, level, w, h, out, colorSelection);
  }
  main_allocator->free(scratch);
  *outSize = int(total);
  return buffer;
}
