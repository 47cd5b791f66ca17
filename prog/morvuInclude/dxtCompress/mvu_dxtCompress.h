// A software DXT compressor: a 32-bit B, G, R, A image becomes a complete DDS file image in memory,
// as DXT1, DXT3 or DXT5, with its mip chain made on the way by 2 x 2 averaging. Decoding is not here.
#pragma once
#include <stdint.h>

enum
{
  DXT_MODE_DXT1 = 0,
  DXT_MODE_DXT3 = 1,
  DXT_MODE_DXT5 = 2,
};

// Where a block's colour end points start: 0 the farthest pair, 1 the darkest and brightest, 2 the average
// and the farthest brighter colour. From there the encoder refits them by least squares (keeping a refit
// only when it lowers the error), tries the principal axis's extremes for noisy blocks, and a mix of two
// codes for blocks within one code of a single colour, which skip the start.
enum
{
  DXT_ENDPOINTS_FARTHEST = 0,
  DXT_ENDPOINTS_EXTREMES = 1,
  DXT_ENDPOINTS_AVERAGE = 2,
};

// width and height: non-zero powers of two; levels 0 (or more than the image has) means the full
// chain. The buffer is on main_allocator and owned by the caller; *outSize gets its size, header
// included. Bad sizes, modes and selections are fatal errors.
uint8_t *dxt_compress_image(int mode, const void *pixels, int width, int height, int levels, int *outSize,
  int colorSelection);

// One 4 x 4 block of B, G, R, A pixels (row order) into 8 (DXT1) or 16 bytes; for tests and tools.
void dxt_encode_block(int mode, const uint32_t pixels[16], uint8_t *out, int colorSelection);
