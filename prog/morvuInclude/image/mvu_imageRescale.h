// Image rescaling for textures whose size differs from their image's: an area-averaging filter in
// 8.8 fixed point (each destination pixel is the exact weighted mean of the source area it covers),
// and the rounding of a size to the nearest power of two.
#pragma once
#include <stdint.h>

class IAllocator;
struct TexImage32;

// True at once when *image has this size; otherwise *image becomes a new rescaled record from the
// allocator. The old record is not freed: the caller still owns it.
bool fit_image_size(TexImage32 **image, int width, int height, IAllocator *allocator);
// Fills dst (rows dstWidth * 4 bytes apart) from src (rows srcWidth * 4 apart); nothing for an empty
// destination. Enlarging more than 256 times in one direction is a fatal error.
void rescale_image(const uint8_t *src, int srcWidth, int srcHeight, uint8_t *dst, int dstWidth, int dstHeight);

// The nearer of the two powers of two around v (v >= 1); exact middles round down (3 -> 2, 6 -> 4).
int nearest_power_of_two(int v);
