/*
 * Fades a colour grade towards a preset and draws a picture through a shader that applies it.
 * Settings on a 0 to 255 scale become fractions held in pairs of current and target values. Each
 * update moves the current values and sends them to the material through the three setters, so
 * render only has to bind the source and the destination. Without a material the setters do
 * nothing and render is a plain copy.
 */
#include <fx/mvu_colorCurveFx.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>

#include <algorithm>

namespace
{
// NaN goes to 0 as well.
float clamp01(float x) { return x >= 0 ? std::min(x, 1.f) : 0.f; }
// The scale comes before the clamp, so with k = 0.5 inputs up to 2 stay distinct: 1 gives 0.5,
// while 3 gives 1.5 and is cut to 1. The w component is passed on unclamped.
Color4 clamped(const Point3 &p, float k, float w) { return {clamp01(p.x * k), clamp01(p.y * k), clamp01(p.z * k), w}; }
Point3 fade(const Point3 &cur, const Point3 &target, float k) { return cur + (target - cur) * k; }
} // namespace

ColorCurveFx::ColorCurveFx(const DataBlock &settings)
{
  fadeSpeed = settings.getReal("fade_speed", 10);
  const char *shader = settings.getStr("shader", "color_post_fx");
  const DataBlock &normal = *settings.getBlockByNameEx("normal");
  const Point3 white(255, 255, 255);
  curGray = targetGray = normal.getPoint3("gray_color", white) * (1.f / 255);
  curSaturation = targetSaturation = normal.getPoint3("saturation", white) * (1.f / 255);
  curContrast = targetContrast = normal.getPoint3("contrast", white) * (1.f / 255);
  curCenter = targetCenter = normal.getReal("contrast_center", 127.5f) / 255;

  // A name with no shader class leaves the mesh without a material, which the other methods test
  // for.
  if (shader && *shader && find_shader_class(shader))
    screenMesh.init(shader);
  texVarId = get_required_shader_variable_id("tex");
  texszVarId = get_required_shader_variable_id("texsz_consts");
  grayVarId = get_required_shader_variable_id("gray_color");
  saturationVarId = get_required_shader_variable_id("saturation");
  contrastVarId = get_required_shader_variable_id("contrast");
  contrastNegZeroVarId = get_required_shader_variable_id("contrast_neg_zero");
  // Sent now so that a render before the first update already has its constants.
  setGrayColor(curGray);
  setSaturation(curSaturation);
  setContrast(curContrast, curCenter);
}

void ColorCurveFx::setGrayColor(const Point3 &gray)
{
  if (screenMesh.material)
    screenMesh.material->setColor4Variable(grayVarId, clamped(gray, 1, 1));
}

void ColorCurveFx::setSaturation(const Point3 &saturation)
{
  if (screenMesh.material)
    screenMesh.material->setColor4Variable(saturationVarId, clamped(saturation, 0.5f, 1));
}

void ColorCurveFx::setContrast(const Point3 &contrast, float center)
{
  if (!screenMesh.material)
    return;
  // The centre is halved like the contrast itself, so both stay on one scale: contrast 1 and
  // centre 0.5 give 0.5 and w = 0.25.
  screenMesh.material->setColor4Variable(contrastVarId, clamped(contrast, 0.5f, center / 2));
  screenMesh.material->setRealVariable(contrastNegZeroVarId, -center);
}

void ColorCurveFx::setCustomPreset(const Point3 &gray, const Point3 &saturation, const Point3 &contrast, float center,
  bool immediately)
{
  // Targets keep their raw values; clamping happens only on the way to the shader, so a fade may
  // run outside 0 to 1.
  targetGray = gray;
  targetSaturation = saturation;
  targetContrast = contrast;
  targetCenter = center;
  if (!immediately)
    return;
  curGray = gray;
  curSaturation = saturation;
  curContrast = contrast;
  curCenter = center;
  setGrayColor(curGray);
  setSaturation(curSaturation);
  setContrast(curContrast, curCenter);
}

void ColorCurveFx::update(float dt)
{
  // The cap keeps a long frame from overshooting: at speed 10 a dt of 0.05 covers half of the
  // remaining way, and 0.1 or more lands on the target.
  const float k = std::min(fadeSpeed * dt, 1.f);
  curGray = fade(curGray, targetGray, k);
  curSaturation = fade(curSaturation, targetSaturation, k);
  curContrast = fade(curContrast, targetContrast, k);
  curCenter += (targetCenter - curCenter) * k;
  setGrayColor(curGray);
  setSaturation(curSaturation);
  setContrast(curContrast, curCenter);
}

void ColorCurveFx::render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId)
{
  if (!screenMesh.material)
  {
    Driver3d::stretch_rect(src, dst, nullptr, nullptr);
    return;
  }
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  const Color4 texel = postfx_texel_consts(src);
  screenMesh.material->setTextureVariable(texVarId, srcId);
  screenMesh.material->setColor4Variable(texszVarId, texel);
  if (dst)
    Driver3d::set_render_target(0, dst, 0, false);
  else
    Driver3d::set_backbuf_render_target();
  screenMesh.render();
  Driver3d::restore_render_target(saved);
}
