// Pixel work of the driver's texture uploads that needs no device: converting 32-bit, grey and
// grey-plus-alpha rows into a Direct3D 9 format, converting read-back rows into 32-bit B, G, R, A,
// the 2 x 2 box filter that builds lower mip levels, and software decoding of DXT1 and DXT5 levels.
// Formats are Direct3D 9 format numbers.
#pragma once
#include <stdint.h>

// What an upload starts from.
enum class PixelSource
{
  TEX32, // B, G, R, A
  TEX8, // grey
  TEX8A, // grey, alpha
};

// Converts height rows of width pixels; false (nothing written) when the format is not a target of
// the source kind: the caller reports unsupported_format_text(kind) with the format number.
bool convert_pixels(PixelSource kind, uint32_t format, const uint8_t *src, int srcPitch, uint8_t *dst, int dstPitch,
  int width, int height);
// "Unsupported tex32 format 0x%X" and its grey and grey-plus-alpha fellows.
const char *unsupported_format_text(PixelSource kind);

// Rows of A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5 or A1R5G5B5 into B, G, R, A; false for any other
// format (reported as READBACK_UNSUPPORTED_TEXT).
bool convert_to_tex32(uint32_t format, const uint8_t *src, int srcPitch, uint8_t *dst, int dstPitch, int width,
  int height);
inline constexpr const char *READBACK_UNSUPPORTED_TEXT = "Unsupported gettex32 format 0x%X";

// The bump formats, whose grey-plus-alpha bytes are signed when averaged.
bool is_signed_format(uint32_t format);

// The next level's size: max(1, v / 2).
inline int half_size(int v) { return v > 1 ? v / 2 : 1; }

// halve_image32, halve_image8 or halve_image8a(_signed) for what an upload of this kind into this
// format needs.
void halve_for_upload(PixelSource kind, uint32_t format, const uint8_t *src, int srcPitch, uint8_t *dst, int width,
  int height);

// Decodes the ((width + 3) / 4) * ((height + 3) / 4) DXT1 or DXT5 blocks of a level into B, G, R, A
// rows dstPitch apart; texels past the level's edges are skipped. False (nothing written) for any other format.
bool decode_dxt_level(uint32_t format, const uint8_t *blocks, int width, int height, uint8_t *dst, int dstPitch);

// Box filter of one level into the next (half_size of each side), packed into dst; dst may be src
// when src is packed. Each byte is averaged on its own; nothing is done when neither side halves.
void halve_image32(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height);
void halve_image8a(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height);
void halve_image8a_signed(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height);
void halve_image8(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height);
