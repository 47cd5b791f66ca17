// The separable blur on "bloom_blur": a horizontal pass into its own target, a vertical one out.
#include <shaders/mvu_postFxRenderer.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>

#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <xmmintrin.h>

namespace
{
[[noreturn]] void driver_fatal() { MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error()); }

// The processor's reciprocal square root estimate, refined by one Newton step.
float refined_rsqrt(float a)
{
  float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(a)));
  // One Newton step for 1/sqrt(a). The input must be above zero: zero gives an infinite estimate,
  // which this line turns into NaN.
  return r * (3 - a * r * r) * 0.5f;
}
} // namespace

float PostFxBlur::tapWeight(int x)
{
  const float fx = float(x), q = fx / 8;
  // A Gaussian of variance 16, faded by a window that reaches zero at x = 8. Tap 0 weighs about
  // 0.115 and tap 4 about 0.065; the factor 1.15 brings the fifteen taps from -7 to 7 to a sum of
  // about 1.
  return 1.15f * refined_rsqrt(2 * 3.14159265f * 16) * expf(-fx * fx / 32) * (1 - q * q * q * q);
}

void PostFxBlur::init(int w, int h, int textureFlags)
{
  mesh.build("bloom_blur", nullptr, "postfx blur screen mesh", true);
  temp = Driver3d::create_tex(nullptr, w, h, uint32_t(textureFlags) | 6, 1, nullptr);
  if (!temp)
    driver_fatal();
  temp->setAddress(3);
  temp->setFilter(1);
  char name[64];
  // The texture's address makes the name distinct among live blur targets.
  snprintf(name, sizeof(name), "postfx@BlurTemp%" PRIXPTR, uintptr_t(temp));
  tempId = texmgr_add_texture(name, temp);
  for (int i = 0; i < 16; i++)
  {
    snprintf(name, sizeof(name), "filterOffsetWeight%d", i);
    tapVarIds[i] = get_required_shader_variable_id(name);
  }
  texVarId = get_required_shader_variable_id("tex");
  sizeVarId = get_required_shader_variable_id("texsz_consts");
  width = w;
  height = h;
}

void PostFxBlur::pass(bool vertical, float scale)
{
  ShaderMaterial &m = *mesh.material;
  m.setColor4Variable(sizeVarId, Color4{0.5f, -0.5f, 0.5f + 0.5f / float(width), 0.5f + 0.5f / float(height)});
  // Converts texels to texture coordinates: at width 256 and scale 1, tap 3 lies 3/256 from the
  // centre.
  const float step = scale / float(unsigned(vertical ? height : width));
  m.setColor4Variable(tapVarIds[0], Color4{0, 0, tapWeight(0), 0});
  for (int i = 1; i < 8; i++)
  {
    const float d = float(i) * step, w = tapWeight(i);
    m.setColor4Variable(tapVarIds[i], vertical ? Color4{0, d, w, 0} : Color4{d, 0, w, 0});
    // Slot 0 is the centre, 1-7 the positive side and 8-14 its mirror with equal weights.
    m.setColor4Variable(tapVarIds[7 + i], vertical ? Color4{0, -d, w, 0} : Color4{-d, 0, w, 0});
  }
  mesh.drawBracketed(true);
}

// A null destination means the back buffer. The caller's render target is saved first and put back
// after both passes.
void PostFxBlur::render(BaseTexture *destination, TextureId source, float scale)
{
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  if (!Driver3d::set_render_target(0, temp, 0, false))
    driver_fatal();
  mesh.material->setTextureVariable(texVarId, source);
  pass(false, scale);
  if (!(destination ? Driver3d::set_render_target(0, destination, 0, false) : Driver3d::set_backbuf_render_target()))
    driver_fatal();
  // Bound only after the target has changed, so the temporary texture is not read while being
  // drawn to.
  mesh.material->setTextureVariable(texVarId, tempId);
  pass(true, scale);
  Driver3d::restore_render_target(saved);
}

void PostFxBlur::close()
{
  mesh.clear();
  // The id is evicted before the texture behind it is destroyed; both are then reset, so closing
  // again skips these steps.
  if (tempId != BAD_TEXTUREID)
    texmgr_evict(tempId);
  tempId = BAD_TEXTUREID;
  if (temp)
    temp->destroy();
  temp = nullptr;
}
