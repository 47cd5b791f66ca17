// The LDR glow of the post-effect chain: the bright part of the frame drawn into a 512 x 256
// texture ("copy_post_fx"), blurred twice with four-tap star patterns ("blur_post_fx") and added
// back onto the frame ("glow_post_fx_add"). Module state, no object; main thread only.
#pragma once
#include <3d/mvu_texMgr.h>

class DataBlock;
class ShaderMaterial;

namespace LdrGlow
{
// Reads "glow_bright" (0.2), "glow_intens" (0.01) and "glow_radius" (1.5) and makes the materials,
// the low-res targets "ldrglow@lowresA" and "ldrglow@lowresB" and the variable ids.
void init(const DataBlock &blk);
void term();
// dst may be src (in place) or null (the back buffer).
void render(BaseTexture *src, TextureId srcId, BaseTexture *dst);

bool is_initialized();
// The materials of the bright pass, the blurs and the add (tests).
ShaderMaterial *copy_material();
ShaderMaterial *blur_material();
ShaderMaterial *glow_material();
} // namespace LdrGlow
