/*
 * Fills one texture level from the caller's pixels and, if asked, each following level from a copy
 * halved once more per level. Every level passes through fill_level, which locks, converts and
 * unlocks it; the first result other than DONE ends the work and leaves earlier levels written.
 */
#include <image/mvu_textureUpload.h>
#include <memory/mvu_mem.h>
#include <stddef.h>

namespace
{
int source_bytes(PixelSource kind) { return kind == PixelSource::TEX32 ? 4 : kind == PixelSource::TEX8A ? 2 : 1; }

// An image size that is the level's own.
constexpr int LEVEL_SIZE = -1;

// The smaller of the two sizes, so neither the source nor the locked level is overrun: an image 4
// wide on a level 2 wide gives 2.
int covered(int image, int level) { return image == LEVEL_SIZE || level < image ? level : image; }

// One level from an image of width x height; only what both the image and the level cover is written.
UploadResult fill_level(PixelSource kind, uint32_t format, const uint8_t *pixels, int pitch, int width, int height,
  int level, UploadTarget &target, int *levelWidth, int *levelHeight)
{
  uint8_t *bits;
  int lockedPitch;
  if (!target.lockLevel(level, levelWidth, levelHeight, &bits, &lockedPitch))
    return UploadResult::LOCK_FAILED;
  const bool converted = convert_pixels(kind, format, pixels, pitch, bits, lockedPitch, covered(width, *levelWidth),
    covered(height, *levelHeight));
  // Unlocking comes before the result is looked at, so a failed conversion does not leave the
  // level locked.
  target.unlockLevel(level);
  return converted ? UploadResult::DONE : UploadResult::UNSUPPORTED_FORMAT;
}
} // namespace

UploadResult upload_levels(PixelSource kind, uint32_t format, const uint8_t *pixels, int pitch, int level, bool mips,
  UploadTarget &target)
{
  int w, h;
  UploadResult result = fill_level(kind, format, pixels, pitch, LEVEL_SIZE, LEVEL_SIZE, level, target, &w, &h);
  if (result != UploadResult::DONE || !mips || level + 1 >= target.levelCount())
    return result;
  const int bpp = source_bytes(kind);
  // Sized for the first halved level; later ones are no larger, so one buffer serves the whole
  // chain.
  auto *buffer = static_cast<uint8_t *>(main_allocator->tryAlloc(size_t(half_size(w)) * half_size(h) * bpp));
  if (!buffer)
    return UploadResult::NO_MEMORY;
  const uint8_t *src = pixels;
  int srcPitch = pitch;
  for (int next = level + 1; next < target.levelCount() && result == UploadResult::DONE; next++)
  {
    // From the second round on src is the buffer itself, so halving has to work in place. It needs
    // the size before halving, hence w and h change only afterwards.
    halve_for_upload(kind, format, src, srcPitch, buffer, w, h);
    w = half_size(w);
    h = half_size(h);
    src = buffer;
    srcPitch = w * bpp;
    int lw, lh;
    result = fill_level(kind, format, buffer, srcPitch, w, h, next, target, &lw, &lh);
  }
  main_allocator->free(buffer);
  return result;
}
