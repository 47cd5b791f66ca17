/*
 * Makes a picture look like an old television or film, with interference, distortion, sepia and
 * dirt. Two strengths control it: tvScale drives the television parts and filmScale the film
 * parts, and isActive reports whether either is noticeable. The constructor loads settings and
 * textures, update advances the clock and picks a new patch of dirt from time to time, and render
 * turns that state into shader constants for a single pass.
 */
#include <fx/mvu_oldTv.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_texMgr.h>
#include <dataBlock/mvu_dataBlock.h>
#include <math/mvu_random.h>

#include <algorithm>
#include <math.h>

namespace
{
// Paired by index with vars, so the order must follow the constants used as indices in render.
const char *const var_names[] = {"sourceTex", "sourceTexOffset", "interferenceTex", "interferenceScale",
  "interferenceOffsetRepeatScale", "distortionTex", "distortionNoiseOffset", "distortionScale", "distortionBrightness",
  "sepiaDesaturate", "sepiaToning", "sepiaDark", "sepiaLight", "dirtTex", "dirtTexcoord", "dirtScale"};

// A period of 0 (or below, or NaN) would make the frame index NaN: such a period stands still.
float positive_period(float p) { return p > 0 ? p : 1e-6f; }
// Phase in [0, 1) of a time in a period.
float phase(float t, float period) { return fmodf(t, period) / period; }
Color4 colour(const Point3 &p) { return {p.x, p.y, p.z, 1}; }
} // namespace

OldTv::OldTv(const DataBlock &b)
{
  // Both strengths default to 0, which leaves the effect inactive even when it has been created.
  tvScale = b.getReal("tvScale", 0);
  filmScale = b.getReal("filmScale", 0);
  interferenceTex = texmgr_add(b.getStr("interferenceTex", "fx/interference.dds"));
  s.interferenceScale = b.getReal("interferenceScale", 1);
  s.interferencePeriod = positive_period(b.getReal("interferencePeriod", 0.5f));
  // 0 frames would divide by zero when the frame index is split into row and column.
  s.interferenceFramesSqrt = std::max(b.getInt("interferenceFramesSqrt", 8), 1);
  s.interferenceRepeat = b.getReal("interferenceRepeat", 4);
  distortionTex = texmgr_add(b.getStr("distortionTex", "fx/distortion.dds"));
  s.distortionPeriod = positive_period(b.getReal("distortionPeriod", 5));
  s.distortionScaleTv = b.getReal("distortionScaleTv", 0.1f);
  s.distortionScaleFilm = b.getReal("distortionScaleFilm", 0.1f);
  s.distortionBrightness = b.getReal("distortionBrightness", 1);
  s.sepiaDesaturate = b.getReal("sepiaDesaturate", 0.5f);
  s.sepiaToning = b.getReal("sepiaToning", 0.5f);
  // Colours are written on a 0 to 255 scale: 50 becomes about 0.196.
  s.sepiaDark = b.getPoint3("sepiaDark", Point3(50, 12, 0)) * (1.f / 255);
  s.sepiaLight = b.getPoint3("sepiaLight", Point3(255, 230, 128)) * (1.f / 255);
  dirtTex = texmgr_add(b.getStr("dirtTexId", "fx/dirt.dds"));
  s.dirtScale = b.getReal("dirtScale", 1);
  // No positive_period here, since this value only reloads a timer and is never a divisor. At 0,
  // each update with a positive dt picks a new patch.
  s.dirtPeriod = b.getReal("dirtPeriod", 0.06f);
  s.dirtFrameSize = b.getReal("dirtFrameSize", 0.3f);
  dirtTexcoord = {s.dirtFrameSize, s.dirtFrameSize, 0, 0};

  for (int i = 0; i < VAR_COUNT; i++)
    vars[i] = get_required_shader_variable_id(var_names[i]);
  screenMesh.init("old_tv");
}

OldTv::~OldTv() noexcept(false)
{
  for (TextureId id : {interferenceTex, distortionTex, dirtTex})
    if (id != BAD_TEXTUREID)
      texmgr_evict(id);
}

// The absolute value lets a negative strength count as active.
bool OldTv::isActive() const { return fabsf(tvScale) >= 0.00001f || fabsf(filmScale) >= 0.00001f; }

void OldTv::update(float dt)
{
  time += dt;
  // Restarting the clock keeps it small enough for a float to resolve short frames; the phases may
  // jump once at that moment.
  if (time > 10000)
    time = 0;
  dirtTimer -= dt;
  if (dirtTimer >= 0)
    return;
  // Leftover time is dropped, so one long frame moves the dirt once, not several times.
  dirtTimer = s.dirtPeriod;
  dirtTexcoord.r = dirtTexcoord.g = s.dirtFrameSize;
  // Scaling by 1 - size keeps the patch inside the texture: with size 0.3 and a draw below 32768,
  // the offset stays under 0.7 and the far edge under 1.
  dirtTexcoord.a = float(draw_rand()) / 32768 * (1 - s.dirtFrameSize);
  dirtTexcoord.b = float(draw_rand()) / 32768 * (1 - s.dirtFrameSize);
}

// Picks a frame from an n by n sheet. With n = 8, period 0.5 and time 0.26, the phase 0.52 times
// 64 is 33.28, so frame 33 is row 4, column 1, and the result starts with 0.5, 0.125. The last
// component is the size of one frame.
Color4 OldTv::interferenceOffsetRepeatScale() const
{
  const int n = s.interferenceFramesSqrt;
  // The upper bound holds the index on the sheet should rounding bring the product up to n * n.
  const int k = std::min(int(floorf(phase(time, s.interferencePeriod) * float(n * n))), n * n - 1);
  return {float(k / n) / float(n), float(k % n) / float(n), s.interferenceRepeat, 1.f / float(n)};
}

void OldTv::render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId)
{
  ShaderMaterial &m = *screenMesh.material;
  m.setTextureVariable(vars[SOURCE_TEX], srcId);
  // The size is read from src, so the caller must pass a real texture; renderChain copies the back
  // buffer first for this reason.
  m.setColor4Variable(vars[SOURCE_TEX_OFFSET], postfx_texel_consts(src));
  m.setTextureVariable(vars[INTERFERENCE_TEX], interferenceTex);
  m.setRealVariable(vars[INTERFERENCE_SCALE], s.interferenceScale * tvScale);
  m.setColor4Variable(vars[INTERFERENCE_ORS], interferenceOffsetRepeatScale());
  m.setTextureVariable(vars[DISTORTION_TEX], distortionTex);
  m.setRealVariable(vars[DISTORTION_NOISE_OFFSET], phase(time, s.distortionPeriod));
  m.setColor4Variable(vars[DISTORTION_SCALE], Color4{s.distortionScaleTv * tvScale, s.distortionScaleFilm * filmScale, 0, 0});
  m.setRealVariable(vars[DISTORTION_BRIGHTNESS], s.distortionBrightness * tvScale);
  m.setRealVariable(vars[SEPIA_DESATURATE], s.sepiaDesaturate * filmScale);
  m.setRealVariable(vars[SEPIA_TONING], s.sepiaToning * filmScale);
  m.setColor4Variable(vars[SEPIA_DARK], colour(s.sepiaDark));
  m.setColor4Variable(vars[SEPIA_LIGHT], colour(s.sepiaLight));
  m.setTextureVariable(vars[DIRT_TEX], dirtTex);
  m.setColor4Variable(vars[DIRT_TEXCOORD], dirtTexcoord);
  m.setRealVariable(vars[DIRT_SCALE], s.dirtScale * filmScale);

  RenderTarget saved;
  Driver3d::get_render_target(saved);
  // A null destination means the back buffer.
  if (dst)
    Driver3d::set_render_target(0, dst, 0, false);
  else
    Driver3d::set_backbuf_render_target();
  screenMesh.render();
  Driver3d::restore_render_target(saved);
}
