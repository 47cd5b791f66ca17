// The upload of an image into a texture level and, on request, every lower level built with the box
// filter. The driver's textures (or one face of a cube) lend their levels through UploadTarget; this
// module converts and halves, and knows nothing of the device.
#pragma once
#include <image/mvu_pixelConvert.h>

class UploadTarget
{
public:
  virtual int levelCount() const = 0;
  // The level's size and its locked memory; false when either cannot be had (the target reports why).
  virtual bool lockLevel(int level, int *width, int *height, uint8_t **bits, int *pitch) = 0;
  virtual void unlockLevel(int level) = 0;

protected:
  ~UploadTarget() = default;
};

enum class UploadResult
{
  DONE,
  LOCK_FAILED, // reported by the target
  UNSUPPORTED_FORMAT, // unsupported_format_text(kind) with the format number
  NO_MEMORY, // "Not enough memory"
};

// Converts pixels (rows pitch apart, of the level's own size) into level; with mips also every lower
// level, each halved from the one before in one buffer. A failure part-way leaves the levels already
// written as they are; every locked level is unlocked again.
UploadResult upload_levels(PixelSource kind, uint32_t format, const uint8_t *pixels, int pitch, int level, bool mips,
  UploadTarget &target);
