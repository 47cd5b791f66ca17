// The layer's table of Direct3D formats: how each is stored in OpenGL and what it can be used for.
#pragma once

#include "include/d3d9types.h"

#include <epoxy/gl.h>

namespace d3d9gl {

enum FormatUse : uint32_t {
  USE_TEXTURE = 0x1,
  USE_CUBE = 0x2,
  USE_RENDER_TARGET = 0x4,
  USE_DEPTH_STENCIL = 0x8,
  USE_FILTER = 0x10,
  USE_BLEND = 0x20,
  USE_AUTOGEN = 0x40,
  USE_BACK_BUFFER = 0x80,
  USE_DISPLAY = 0x100,
  USE_SURFACE = 0x200,
  USE_SRGB_WRITE = 0x400,
};

struct FormatInfo {
  D3DFORMAT format;
  uint8_t bytes;       // per pixel, or per 4x4 block when block-compressed
  bool compressed;
  GLenum internalFormat;
  GLenum glFormat;     // client layout matching Direct3D's memory layout
  GLenum glType;
  GLint swizzle[4];    // what the sampler returns for r, g, b, a
  uint32_t uses;
  uint8_t depthBits = 0, stencilBits = 0;
};

// Null for formats the layer does not implement.
const FormatInfo *find_format(D3DFORMAT format);

// Bytes of one row of a level (of blocks for compressed formats) and the number of such rows.
UINT format_pitch(const FormatInfo &info, UINT width);
UINT format_rows(const FormatInfo &info, UINT height);

}
