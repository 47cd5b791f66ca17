/*
 * Holds one constant table that pairs each Direct3D format with its OpenGL storage, client upload
 * layout, sampler swizzle and permitted uses, and answers lookups and size questions from it.
 * find_format gives a pointer into the table; format_pitch and format_rows take the entry so found
 * and turn a level's width and height into bytes per row and rows. Pitch times rows is the tightly
 * packed size of a level. Nothing here changes after start-up, so entries may be kept and shared
 * freely.
 */
#include "formats.h"

namespace d3d9gl {

namespace {

// GL_ONE and GL_ZERO in a swizzle ignore what is stored: X8R8G8B8 lives in GL_RGBA8, yet samples
// alpha as 1 even when its unused byte holds 0.
constexpr GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, ONE = GL_ONE, ZERO = GL_ZERO;
constexpr uint32_t COLOR = USE_TEXTURE | USE_CUBE | USE_FILTER | USE_AUTOGEN | USE_SURFACE;
// Back buffer, display and sRGB write are added row by row, as fewer formats allow them than can
// be drawn to.
constexpr uint32_t TARGET = COLOR | USE_RENDER_TARGET | USE_BLEND;
// Without USE_TEXTURE, so a depth format is not reported as one that can be sampled.
constexpr uint32_t DEPTH = USE_DEPTH_STENCIL | USE_SURFACE;

// The client layouts are chosen so that a locked Direct3D level uploads without conversion.
const FormatInfo kFormats[] = {
  {D3DFMT_A8R8G8B8, 4, false, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, A},
   TARGET | USE_BACK_BUFFER | USE_SRGB_WRITE},
  {D3DFMT_X8R8G8B8, 4, false, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, ONE},
   TARGET | USE_BACK_BUFFER | USE_DISPLAY | USE_SRGB_WRITE},
  {D3DFMT_A8B8G8R8, 4, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}, TARGET},
  {D3DFMT_X8B8G8R8, 4, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, ONE}, TARGET},
  {D3DFMT_R8G8B8, 3, false, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {R, G, B, ONE}, COLOR},
  {D3DFMT_R5G6B5, 2, false, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, ONE},
   TARGET | USE_BACK_BUFFER | USE_DISPLAY},
  {D3DFMT_A1R5G5B5, 2, false, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A},
   TARGET | USE_BACK_BUFFER},
  {D3DFMT_X1R5G5B5, 2, false, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, ONE}, TARGET},
  {D3DFMT_A4R4G4B4, 2, false, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, TARGET},
  {D3DFMT_X4R4G4B4, 2, false, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, ONE}, COLOR},
  {D3DFMT_R3G3B2, 1, false, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, {R, G, B, ONE}, COLOR},
  {D3DFMT_A2R10G10B10, 4, false, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, TARGET},
  {D3DFMT_A2B10G10R10, 4, false, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, TARGET},
  {D3DFMT_A8, 1, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {ZERO, ZERO, ZERO, R}, COLOR},
  {D3DFMT_L8, 1, false, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, ONE}, COLOR},
  {D3DFMT_A8L8, 2, false, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, COLOR},
  {D3DFMT_L16, 2, false, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {R, R, R, ONE}, COLOR},
  {D3DFMT_V8U8, 2, false, GL_RG8_SNORM, GL_RG, GL_BYTE, {R, G, ONE, ONE}, COLOR},
  {D3DFMT_V16U16, 4, false, GL_RG16_SNORM, GL_RG, GL_SHORT, {R, G, ONE, ONE}, COLOR},
  {D3DFMT_Q8W8V8U8, 4, false, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, {R, G, B, A}, COLOR},
  {D3DFMT_G16R16, 4, false, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, ONE, ONE}, TARGET},
  {D3DFMT_A16B16G16R16, 8, false, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}, TARGET},
  {D3DFMT_R16F, 2, false, GL_R16F, GL_RED, GL_HALF_FLOAT, {R, ONE, ONE, ONE}, TARGET},
  {D3DFMT_G16R16F, 4, false, GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, ONE, ONE}, TARGET},
  {D3DFMT_A16B16G16R16F, 8, false, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}, TARGET},
  {D3DFMT_R32F, 4, false, GL_R32F, GL_RED, GL_FLOAT, {R, ONE, ONE, ONE}, TARGET},
  {D3DFMT_G32R32F, 8, false, GL_RG32F, GL_RG, GL_FLOAT, {R, G, ONE, ONE}, TARGET},
  {D3DFMT_A32B32G32R32F, 16, false, GL_RGBA32F, GL_RGBA, GL_FLOAT, {R, G, B, A}, TARGET},
  {D3DFMT_DXT1, 8, true, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {R, G, B, A}, COLOR & ~USE_AUTOGEN},
  {D3DFMT_DXT2, 16, true, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, COLOR & ~USE_AUTOGEN},
  {D3DFMT_DXT3, 16, true, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, COLOR & ~USE_AUTOGEN},
  {D3DFMT_DXT4, 16, true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, COLOR & ~USE_AUTOGEN},
  {D3DFMT_DXT5, 16, true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, COLOR & ~USE_AUTOGEN},
  // Depth formats without a stencil-only variant the GL side lacks; D32 is left out so that a search for the
  // deepest format still ends on one with stencil bits.
  {D3DFMT_D24S8, 4, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, ONE}, DEPTH, 24, 8},
  {D3DFMT_D24X8, 4, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, ONE}, DEPTH, 24, 0},
  {D3DFMT_D16, 2, false, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, R, R, ONE}, DEPTH, 16, 0},
  {D3DFMT_D16_LOCKABLE, 2, false, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, R, R, ONE}, DEPTH,
   16, 0},
};

}

// Linear search in which the first match wins. The entry belongs to the table and must not be
// freed; test for null before passing it on, as the size functions take a reference.
const FormatInfo *find_format(D3DFORMAT format)
{
  for (const FormatInfo &f : kFormats)
    if (f.format == format)
      return &f;
  return nullptr;
}

UINT format_pitch(const FormatInfo &info, UINT width)
{
  // Partial blocks count whole: a DXT1 level 5 wide takes (5 + 3) / 4 = 2 blocks, 16 bytes, and
  // one 1 wide still takes 8.
  if (info.compressed)
    return ((width + 3) / 4) * info.bytes;
  // No padding is added: R8G8B8 at width 5 gives 15 bytes, where OpenGL's default unpack alignment
  // of 4 would expect 16.
  return width * info.bytes;
}

UINT format_rows(const FormatInfo &info, UINT height)
{
  // A compressed level 6 high has (6 + 3) / 4 = 2 rows; looping over 6 would run past its data.
  return info.compressed ? (height + 3) / 4 : height;
}

}
