// One frame of the Zalto pipeline: afterglow, frame blend, motion blur, bright pass and glow, star
// rays, light shafts, the combine with the colour matrix and the eye adaptation, in this order.
#include <fx/mvu_zaltoPostFx.h>

#include "postFx_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <fx/mvu_motionBlurFx.h>

#include <algorithm>
#include <math.h>
#include <utility>

namespace
{
constexpr float TINY = 5.4e-20f;
constexpr int BLENDOP_ADD = 1, BLENDOP_MAX = 5;

// A null texture selects the back buffer, so the final pass can draw straight to the screen.
void target(BaseTexture *tex)
{
  if (tex)
    Driver3d::set_render_target(0, tex, 0, false);
  else
    Driver3d::set_backbuf_render_target();
}
void copy(BaseTexture *from, BaseTexture *to) { Driver3d::stretch_rect(from, to, nullptr, nullptr); }
Color4 all(float v) { return {v, v, v, v}; }
// The same byte in all four channels.
E3DCOLOR blend_factor(float f)
{
  // Clamped before the cast, so a factor outside 0 .. 1 saturates instead of wrapping round. For
  // example, 0.5 becomes 128.
  const uint8_t b = uint8_t(std::clamp(lrintf(f * 255), 0l, 255l));
  return E3DCOLOR(b, b, b, b);
}
// The share of a transition covered in this frame: 0.1 s out of 5 s gives 0.02. A time of zero, or
// a frame longer than the time, completes it at once.
float ratio_up_to_1(float dt, float time) { return time < TINY ? 1 : std::min(dt / time, 1.f); }
// Tap j of a zoom towards (cu, cv) by pow(base, t) with t from the tap.
template <class T>
void zoom_taps(float base, float cu, float cv, T tapTime, Color4 (&tm)[8])
{
  for (int j = 0; j < 8; j++)
  {
    const float s = powf(base, tapTime(j));
    // Scaling by s and adding c * (1 - s) leaves the centre where it is, as c * s + c * (1 - s) =
    // c.
    tm[j] = {s, s, cu * (1 - s), cv * (1 - s)};
  }
}
} // namespace

void ZaltoPostFx::render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId)
{
  int view[4];
  float minZ, maxZ;
  // The viewport is read before any pass changes the target, because lightShafts needs the scene's
  // own viewport to place the sun.
  Driver3d::getview(view[0], view[1], view[2], view[3], minZ, maxZ);
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  TextureInfo info;
  if (!static_cast<Tex *>(src)->getinfo(&info, 0))
    postfx_driver_fatal();
  const int srcW = info.width, srcH = info.height;
  const float dt = elapsedTime;

  if (firstFrame)
  {
    // Seeds the history with the current image, so the first blend does not mix in undefined
    // texels.
    copy(src, prevFrameTex.tex);
    firstFrame = false;
  }
  if (!simpleMode && afterGlowFadeSpeed > 0)
  {
    // The number of 8-bit levels the trail loses in this frame: a speed of 300 over 0.02 s gives
    // 6. At 255 or more nothing of it would be left, so the pass is skipped. Rounding to 0 is
    // raised to 1 below, or at high frame rates the trail would never fade.
    const long n = lrintf(afterGlowFadeSpeed * dt);
    if (n < 255)
    {
      // The maximum keeps the brighter of image and faded trail. It must be set back to addition
      // before the following passes.
      Driver3d::set_alpha_blend_op(BLENDOP_MAX);
      copy(prevFrameTex.tex, lowresA.tex);
      target(src);
      afterglow.material->setTextureVariable(vars[TEX], lowresA.id);
      afterglow.material->setRealVariable(vars[POWER], -float(std::max(n, 1l)) / 255);
      afterglow.render();
      Driver3d::set_alpha_blend_op(BLENDOP_ADD);
    }
  }
  frameBlend(src, dt);

  float volfogAmount = 0;
  // Binding no texture tells the passes below that there is no adaptation. The result used here
  // was measured in the previous frame.
  const TextureId adaptId = useAdaptation ? curAdaptTex.id : BAD_TEXTUREID;
  if (!simpleMode)
  {
    if (motionBlurStrength > 0)
      cameraMotionBlur(src);
    if (useAdaptation && resetAdaptation > 0)
    {
      target(curAdaptTex.tex);
      Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(255, 255, 255, 255), 1, 0); // a multiplier of 1
      // Marks the reset as done, so the clear does not wipe the adapted value in every frame.
      resetAdaptation = -1;
    }
    glow(srcId, srcW, srcH, adaptId);
    // Comes after the glow, which uses lowresA as scratch: the shafts leave their result there for
    // drawCombine.
    volfogAmount = lightShafts(srcW, srcH, view);
  }
  // Taken only now because the steps above use prevFrameTex as scratch, and before the combine so
  // that the history holds the image without colour grading.
  copy(src, prevFrameTex.tex);
  drawCombine(dst, srcId, srcW, srcH, adaptId, volfogAmount);
  // Measures the finished image, so it has to follow the combine, and its result takes effect in
  // the next frame.
  if (useAdaptation)
    adaptEye(dst, dt);

  Driver3d::restore_render_target(saved);
  // The time has been used up; whatever is added from here on belongs to the next frame.
  elapsedTime = 0;
}

void ZaltoPostFx::frameBlend(BaseTexture *src, float dt)
{
  if (motionBlurFrameK < 0)
    return;
  // The old frame's share is at most a half and shrinks as the frame gets longer: k = 2 gives
  // 0.25. Both branches meet at 0.5 for k = 1. A negative motionBlurFrameK turns the blend off.
  const float k = motionBlurFrameK * dt, f = k > 1 ? 0.5f / k : 0.5f;
  target(src);
  ShaderMaterial &m = *blendOver.material;
  m.setTextureVariable(vars[TEX], prevFrameTex.id);
  m.setTextureVariable(vars[MASK_TEX], BAD_TEXTUREID);
  m.setRealVariable(vars[POWER], f);
  Driver3d::set_blend_factor(blend_factor(f));
  blendOver.render();
}

// Blurs along the camera movement at low resolution and blends the result over the source. As with
// the light shafts, steps of 1/64 and then 1/8 make 64 samples out of two passes of eight.
void ZaltoPostFx::cameraMotionBlur(BaseTexture *src)
{
  const Point3 &v = motionBlurVector;
  Color4 tm[8];
  auto taps = [&](auto tapTime) {
    for (int j = 0; j < 8; j++)
    {
      const float t = tapTime(j), s = powf(1 / (1 + v.z), t);
      // A zoom about the image centre plus a shift along the movement. With v.z = 0 the scale
      // stays 1 and only the shift remains; y is negated because texture v runs downwards.
      tm[j] = {s, s, v.x * t + (1 - s) / 2, -v.y * t + (1 - s) / 2};
    }
  };
  copy(src, lowresA.tex);
  target(lowresB.tex);
  taps([](int j) { return float(j + 1) / 64; });
  motionBlur1.material->setTextureVariable(vars[TEX], lowresA.id);
  setTexTm(motionBlur1, tm);
  motionBlur1.render();
  target(lowresA.tex);
  taps([](int j) { return float(j) / 8; });
  motionBlur2.material->setTextureVariable(vars[TEX], lowresB.id);
  setTexTm(motionBlur2, tm);
  motionBlur2.render();

  if (blurMaskTexId != BAD_TEXTUREID)
    copy(src, prevFrameTex.tex);
  target(src);
  ShaderMaterial &m = *blendOver.material;
  m.setTextureVariable(vars[TEX], lowresA.id);
  m.setTextureVariable(vars[MASK_TEX], blurMaskTexId);
  m.setTextureVariable(vars[SRC_TEX], prevFrameTex.id);
  m.setRealVariable(vars[POWER], motionBlurStrength);
  Driver3d::set_blend_factor(blend_factor(motionBlurStrength));
  blendOver.render();
}

void ZaltoPostFx::glow(TextureId srcId, int srcW, int srcH, TextureId adaptId)
{
  target(lowresA.tex);
  ShaderMaterial &c = *glowCurve.material;
  c.setTextureVariable(vars[TEX], srcId);
  c.setColor4Variable(vars[TEXSZ_CONSTS], half_texel_consts(srcW, srcH));
  c.setRealVariable(vars[SCENE_SCALE], darkMultiplier);
  c.setRealVariable(vars[POWER], darkCurve);
  // Keeps the threshold below 1 even if the setting is 1 or more.
  c.setRealVariable(vars[THRESHOLD], std::min(darkThreshold, 0.999f));
  c.setTextureVariable(vars[ADAPT_TEX], adaptId);
  glowCurve.render();

  // One blur step between two low-resolution targets. They must differ, as a pass cannot read the
  // texture it draws to.
  auto pass = [&](PostFxRenderer &p, const Target &from, const Target &to) {
    target(to.tex);
    p.material->setTextureVariable(vars[TEX], from.id);
    p.render();
  };
  pass(glowBlurU, lowresA, lowresB);
  pass(glowBlurV, lowresB, glowTex);
  if (useBetterGlow)
  {
    pass(glowBlurU2, glowTex, lowresB);
    pass(glowBlurV2, lowresB, glowTex);
  }
  if (rays.empty())
    return;
  // skyTex serves as the rays' bright pass here; lightShafts later overwrites it with the sky
  // mask.
  target(skyTex.tex);
  ShaderMaterial &s = *starCurve.material;
  s.setTextureVariable(vars[TEX], srcId);
  s.setColor4Variable(vars[TEXSZ_CONSTS], half_texel_consts(lowRes.x, lowRes.y));
  s.setRealVariable(vars[THRESHOLD], std::min(alphaThreshold, 0.999f));
  s.setTextureVariable(vars[ADAPT_TEX], adaptId);
  starCurve.render();
  for (size_t i = 0; i < rays.size(); i++)
  {
    const Target &scratch = i % 2 ? lowresA : lowresB;
    pass(rays[i]->blur, skyTex, scratch);
    // Adds onto the glow, so glowTex must be complete before the loop. The scratch target holds
    // only the current ray and may be overwritten by a later one.
    pass(rays[i]->add, scratch, glowTex);
  }
}

// Draws the shafts into lowresA and returns their strength. On 0 the targets are left as they
// were, which does no harm because drawCombine scales them by that same 0.
float ZaltoPostFx::lightShafts(int srcW, int srcH, const int (&view)[4])
{
  const Point3 v = frame_view_tm.transformDir(settings.sunDir);
  // The floor keeps v.z above zero past the test below, so the divisions by v.z never meet a sun
  // beside or behind the camera.
  const float c = std::max(volfogMaxAngleCos, 0.0001f);
  if (v.z < c)
    return 0;
  // Rises from 0 at the angle limit to volfogMul when looking straight at the sun. For 70 degrees
  // the limit is 0.342, so v.z = 0.671 gives about half.
  const float amount = (v.z - c) / (1 - c) * settings.volfogMul;
  Matrix44 proj = Matrix44::IDENT;
  Driver3d::gettm(Driver3d::TM_PROJ, &proj);
  // Projects the sun to -1 .. 1, maps that into the viewport and divides by the texture size. A
  // sun straight ahead lands in the viewport's centre; v is flipped because it runs downwards.
  const float sunU = (float(view[0]) + (0.5f + 0.5f * proj.m[0][0] * v.x / v.z) * float(view[2])) / float(srcW);
  const float sunV = (float(view[1]) + (0.5f - 0.5f * proj.m[1][1] * v.y / v.z) * float(view[3])) / float(srcH);

  if (!Driver3d::set_render_target(0, prevFrameTex.tex, 0, true))
    postfx_driver_fatal();
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0, 0, 0, 0), 1, 0);
  float wk, hk, zn = 0.1f, zf = 1000;
  // Falls back to a usable depth range if the driver has no perspective set, since the values may
  // have been changed by the failed call.
  if (!Driver3d::getpersp(wk, hk, zn, zf))
    zn = 0.1f, zf = 1000;
  // Together with w this is the projected depth of a point at 0.999 of the far distance, so z / w
  // stays just below 1 and the plane is not clipped.
  skyPlane.material->setRealVariable(vars[Z], zf / (zf - zn) * (0.999f * zf - zn));
  skyPlane.material->setRealVariable(vars[W], 0.999f * zf);
  skyPlane.render();

  if (settings.useRawSkyMask)
    copy(prevFrameTex.tex, skyTex.tex);
  else
  {
    target(skyTex.tex);
    ShaderMaterial &m = *skyMask.material;
    m.setTextureVariable(vars[TEX], prevFrameTex.id);
    m.setColor4Variable(vars[TEXSZ_CONSTS], half_texel_consts(srcW, srcH));
    m.setTextureVariable(vars[GLOW_TEX], lowresA.id);
    m.setColor4Variable(vars[GLOW_TEXSZ_CONSTS], half_texel_consts(lowRes.x, lowRes.y));
    skyMask.render();
  }

  Color4 tm[8];
  const float base = 1 / settings.volfogRange;
  target(lowresB.tex);
  // The tap times match the exponents of the weights set in createFullModeResources; change them
  // together or the fade no longer fits the distance.
  zoom_taps(base, sunU, sunV, [](int j) { return float(j + 1) / 64; }, tm);
  volfogBlur1.material->setTextureVariable(vars[TEX], skyTex.id);
  setTexTm(volfogBlur1, tm);
  volfogBlur1.render();
  target(lowresA.tex);
  zoom_taps(base, sunU, sunV, [](int j) { return float(j) / 8; }, tm);
  volfogBlur2.material->setTextureVariable(vars[TEX], lowresB.id);
  setTexTm(volfogBlur2, tm);
  volfogBlur2.render();
  return amount;
}

void ZaltoPostFx::drawCombine(BaseTexture *dst, TextureId srcId, int srcW, int srcH, TextureId adaptId, float volfogAmount)
{
  target(dst);
  ShaderMaterial &m = *combine.material;
  m.setTextureVariable(vars[TEX], srcId);
  m.setColor4Variable(vars[TEXSZ_CONSTS], half_texel_consts(srcW, srcH));
  if (!simpleMode)
  {
    const Color3 &fog = settings.volfogColor;
    m.setIntVariable(vars[SHOW_ALPHA], showAlpha);
    m.setTextureVariable(vars[GLOW_TEX], glowTex.id);
    m.setTextureVariable(vars[VOLFOG_TEX], lowresA.id);
    m.setTextureVariable(vars[ADAPT_TEX], adaptId);
    m.setColor4Variable(vars[GLOW_TEXSZ_CONSTS], half_texel_consts(lowRes.x, lowRes.y));
    m.setColor4Variable(vars[GLOW_SCALE], all(std::min(settings.glowPower, 1.f)));
    m.setColor4Variable(vars[VOLFOG_SCALE], Color4{fog.r * volfogAmount, fog.g * volfogAmount, fog.b * volfogAmount, volfogAmount});
  }
  // preColorMatrix acts on the colour first, then the settings' matrix, then postColorMatrix.
  const TMatrix cm = postColorMatrix * colorMatrix * preColorMatrix;
  for (int row = 0; row < 3; row++)
    m.setColor4Variable(vars[COLOR_MATRIX_R + row], Color4{cm.col[0][row], cm.col[1][row], cm.col[2][row], cm.col[3][row]});
  combine.render();
}

void ZaltoPostFx::adaptEye(BaseTexture *dst, float dt)
{
  // Stretches the image to the fixed 256 x 256 start of the chain, whatever the size of dst; the
  // four passes reduce that to one average texel.
  copy(dst, downsample[0].tex);
  for (int i = 0; i < 4; i++)
  {
    target(downsample[i + 1].tex);
    downsampleBlur[i].render();
  }
  // The new value depends on the old one, which cannot be read and written in one texture, so two
  // targets take turns.
  target(lastAdaptTex.tex);
  ShaderMaterial &m = *adaptation.material;
  m.setTextureVariable(vars[TEX], curAdaptTex.id);
  m.setTextureVariable(vars[GLOW_TEX], downsample[4].id);
  m.setRealVariable(vars[TARGET_BR], settings.targetBrightness);
  m.setRealVariable(vars[ADAPT_MIN], settings.adaptMin);
  m.setRealVariable(vars[ADAPT_MAX], settings.adaptMax);
  m.setRealVariable(vars[DELTA_UP], ratio_up_to_1(dt, settings.adaptTimeDown));
  m.setRealVariable(vars[DELTA_DOWN], ratio_up_to_1(dt, settings.adaptTimeUp));
  adaptation.render();
  // Texture and id move together, so curAdaptTex again means the newest value, which the next
  // frame's passes bind.
  std::swap(curAdaptTex, lastAdaptTex);
}
