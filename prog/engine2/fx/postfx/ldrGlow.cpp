/*
 * Draws a glow over a picture by shrinking it into a small target, blurring it twice and drawing
 * the result onto the destination. The settings, shaders and two low-resolution targets are
 * file-level state, so the program has one glow, and init must run before render. The two targets
 * take turns as source and destination, which keeps a pass from reading the texture it writes.
 */
#include <fx/mvu_ldrGlow.h>

#include "postFx_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <shaders/mvu_postFxRenderer.h>
#include <workCycle/mvu_workCycle.h>

#include <bit>

namespace
{
// The order must match var_names. TEX to TEX4 and TEX_ADD1 to TEX_ADD4 must also stay consecutive,
// because set_taps reaches them by adding an index.
enum
{
  TEX, TEX2, TEX3, TEX4, TEXSZ_CONSTS, TEX_ADD1, TEX_ADD2, TEX_ADD3, TEX_ADD4, BLUR_NORMALIZE, GLOW_MULTIPLIER,
  BLUR_INTENS, BLUR_RES_SCL_COEFF, BLUR_RES_SCL, VAR_COUNT
};
const char *const var_names[VAR_COUNT] = {"tex", "tex2", "tex3", "tex4", "texsz_consts", "tex_add1", "tex_add2", "tex_add3",
  "tex_add4", "blur_normalize", "glow_multiplier", "blur_intens", "blur_res_scl_coeff", "blur_res_scl"};

constexpr int LOW_W = 512, LOW_H = 256;
const float diagonal = std::bit_cast<float>(0x3FB504F3u);

float glow_bright, glow_intens, glow_radius;
PostFxRenderer glow_add, copy, blur;
BaseTexture *low_a, *low_b;
TextureId low_a_id = BAD_TEXTUREID, low_b_id = BAD_TEXTUREID;
int vars[VAR_COUNT];

Color4 all(float v) { return {v, v, v, v}; }

void target_low_res(BaseTexture *t)
{
  if (!Driver3d::set_render_target(0, t, 0, false))
    postfx_driver_fatal();
}

void set_taps(const Point2 (&taps)[4], TextureId from)
{
  // The four samplers all read the same texture; only their coordinate offsets differ.
  ShaderMaterial &m = *blur.material;
  for (int i = 0; i < 4; i++)
  {
    m.setTextureVariable(vars[TEX + i], from);
    m.setColor4Variable(vars[TEX_ADD1 + i], Color4{taps[i].x, taps[i].y, 0, 0});
  }
}
} // namespace

// The target pointers are overwritten here, so a repeated set-up needs term first, as PostFx::init
// does.
void LdrGlow::init(const DataBlock &blk)
{
  glow_bright = blk.getReal("glow_bright", 0.2f);
  glow_intens = blk.getReal("glow_intens", 0.01f);
  glow_radius = blk.getReal("glow_radius", 1.5f);
  glow_add.clear();
  glow_add.init("glow_post_fx_add");
  copy.clear();
  copy.init("copy_post_fx");
  blur.clear();
  blur.init("blur_post_fx");
  for (int i = 0; i < VAR_COUNT; i++)
    vars[i] = get_required_shader_variable_id(var_names[i]);
  low_a = make_postfx_target("ldrglow@lowresA", LOW_W, LOW_H, 0xF6, low_a_id);
  low_b = make_postfx_target("ldrglow@lowresB", LOW_W, LOW_H, 0xF6, low_b_id);
}

void LdrGlow::term()
{
  glow_add.clear();
  copy.clear();
  blur.clear();
  drop_postfx_target(low_a, low_a_id);
  drop_postfx_target(low_b, low_b_id);
}

bool LdrGlow::is_initialized() { return low_a != nullptr; }
ShaderMaterial *LdrGlow::copy_material() { return copy.material; }
ShaderMaterial *LdrGlow::blur_material() { return blur.material; }
ShaderMaterial *LdrGlow::glow_material() { return glow_add.material; }

void LdrGlow::render(BaseTexture *src, TextureId srcId, BaseTexture *dst)
{
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  const Color4 texel = postfx_texel_consts(src);
  // The glow is drawn over the picture, so the destination must hold it beforehand; when both are
  // the same texture it already does.
  if (dst != src)
    Driver3d::stretch_rect(src, dst, nullptr, nullptr);
  Driver3d::set_fill_mode(false);
  Driver3d::set_fog_mode(0);
  Driver3d::set_z_enable(false);

  target_low_res(low_b);
  copy.material->setTextureVariable(vars[TEX], srcId);
  copy.material->setColor4Variable(vars[BLUR_INTENS], all(0.5f - glow_intens));
  // The divisor requires a glow_intens other than 1; the default 0.01 gives 0.99.
  copy.material->setColor4Variable(vars[BLUR_RES_SCL_COEFF], all(std::bit_cast<float>(0x3C23D700u) / (1.0f - glow_intens)));
  copy.material->setColor4Variable(vars[BLUR_RES_SCL], all(0.99f));
  copy.render();

  // Offsets are in texture coordinates, with half a texel added to each. A radius of 1.5 therefore
  // puts the taps at 1.5 + 0.5 = 2 and -1.5 + 0.5 = -1 texels.
  const float du = 1.f / LOW_W, dv = 1.f / LOW_H, r = glow_radius, s = glow_radius * diagonal;
  target_low_res(low_a);
  // First blur: four diagonal taps, from low_b into low_a.
  set_taps({{r * du + du / 2, r * dv + dv / 2}, {-r * du + du / 2, -r * dv + dv / 2}, {-r * du + du / 2, r * dv + dv / 2},
             {r * du + du / 2, -r * dv + dv / 2}},
    low_b_id);
  blur.render();

  target_low_res(low_b);
  // Second blur: four taps along the axes, back into low_b, which the final pass reads.
  set_taps({{s * du + du / 2, dv / 2}, {-s * du + du / 2, dv / 2}, {du / 2, s * dv + dv / 2}, {du / 2, -s * dv + dv / 2}}, low_a_id);
  blur.render();

  // A null destination means the back buffer.
  if (dst)
    Driver3d::set_render_target(0, dst, 0, false);
  else
    Driver3d::set_backbuf_render_target();
  glow_add.material->setTextureVariable(vars[TEX], low_b_id);
  glow_add.material->setColor4Variable(vars[TEXSZ_CONSTS], texel);
  glow_add.material->setColor4Variable(vars[GLOW_MULTIPLIER], all(glow_bright));
  glow_add.render();

  // Depth is switched on regardless of its state before the call, and the fill mode returns to the
  // global wireframe setting.
  Driver3d::set_z_enable(true);
  Driver3d::set_fill_mode(debug_wireframe);
  Driver3d::restore_render_target(saved);
}
