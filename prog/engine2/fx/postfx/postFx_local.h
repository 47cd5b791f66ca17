// Render targets of the post effects: made, clamped and named in the texture manager, and dropped.
#pragma once
#include <3d/mvu_texMgr.h>
#include <math/mvu_math3d.h>

#include <stdint.h>

// A target that cannot be made is the fatal error "Driver3d error:\n%s".
BaseTexture *make_postfx_target(const char *name, int width, int height, uint32_t flags, TextureId &id);
[[noreturn]] void postfx_driver_fatal();
// (0.5, -0.5, 0.5 / w + 0.5, 0.5 / h + 0.5): the texel constants of a pass over a w x h picture.
inline Color4 half_texel_consts(int w, int h) { return {0.5f, -0.5f, 0.5f / float(w) + 0.5f, 0.5f / float(h) + 0.5f}; }
