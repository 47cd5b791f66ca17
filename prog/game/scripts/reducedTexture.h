// createReducedTexture of the table "game": an image shrunk by block averages into a managed texture,
// optionally kept as a TGA file for the next call.
#pragma once
#include <3d/mvu_texMgr.h>

struct TexImage32;
class IAllocator;

// (w / factor) x (h / factor) pixels, each the average of its factor x factor block (channels summed as
// floats, truncated); with premultiply the colour channels are scaled by the average alpha / 255.
// Null for a factor below 1 or larger than the image (no empty image is made).
TexImage32 *reduce_image(const TexImage32 &source, int factor, bool premultiply, IAllocator *allocator);

// The texture id; 0 when the source is missing or unreadable or the factor does not fit.
TextureId create_reduced_texture(const char *name, const char *source, int factor, bool premultiply, bool save);
