/*
 * Owns the post effects and decides which of them run on a frame, in what order and between which
 * textures. A set-up takes default and override settings, settles the HDR mode and rebuilds each
 * effect. Rendering goes either to the zalto pipeline alone or through a chain of motion blur,
 * glow, colour curve and old TV. In the chain a null texture stands for the back buffer, which
 * effects can draw to but not read, so a temporary target is used where needed.
 */
#include <fx/mvu_postFx.h>

#include "postFx_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_colorCurveFx.h>
#include <fx/mvu_ldrGlow.h>
#include <fx/mvu_motionBlurFx.h>
#include <fx/mvu_oldTv.h>
#include <fx/mvu_zaltoPostFx.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_shaders.h>

#include <math.h>

int postfx_hdr_mode = 0;

namespace
{
constexpr uint32_t PS_2_0 = 8;

// Clearing the pointer matters: the rest of the class tests it to see whether the effect exists,
// and a repeated call then deletes null, which does nothing.
template <class T>
void destroy(T *&p)
{
  delete p;
  p = nullptr;
}

bool fake_hdr_supported()
{
  const DriverDesc &d = *Driver3d::get_driver_desc();
  return (d.psVersionMask & PS_2_0) && (d.caps2 & DDCAPS2_SEPARATE_ALPHA);
}

void copy_or_fail(BaseTexture *from, BaseTexture *to)
{
  if (!Driver3d::stretch_rect(from, to, nullptr, nullptr))
    postfx_driver_fatal();
}
} // namespace

HdrSettings hdr_settings_from(const DataBlock &settings)
{
  HdrSettings s;
  const char *mode = settings.getBlockByNameEx("graphics")->getStr("useHdr", "none");
  // A null mode becomes an empty string, which decideHdrMode rejects as invalid.
  s.mode = mode ? mode : "";
  return s;
}

PostFx::PostFx(const DataBlock *defaults, const DataBlock *override, const HdrSettings *hdrSettings)
{
  init(defaults, override, hdrSettings);
}

PostFx::~PostFx() noexcept(false) { close(); }

// An override replaces a default block as a whole. If it holds just one parameter, the others come
// from the defaults in the code, not from the default block.
const DataBlock &PostFx::settingsBlock(const char *name) const
{
  const int nameId = overrideBlk.getNameId(name);
  if (const DataBlock *b = nameId >= 0 ? overrideBlk.getBlockByName(nameId) : nullptr)
    return *b;
  return *defaultsBlk.getBlockByNameEx(name);
}

void PostFx::init(const DataBlock *defaults, const DataBlock *override, const HdrSettings *hdrSettings)
{
  // A null argument keeps the copy from the previous call, so init can be repeated with only the
  // changed parts.
  if (defaults)
    defaultsBlk = *defaults;
  if (override)
    overrideBlk = *override;
  if (hdrSettings)
    hdr = *hdrSettings;

  // The effects are sized to the back buffer, so it is bound before its size is read. The
  // temporary target may have the old size and is remade on demand.
  Driver3d::set_backbuf_render_target();
  Driver3d::get_target_size(screenWidth, screenHeight);
  dropTempTarget();

  DataBlock hdrBlk(settingsBlock("hdr")); // a copy: the mode written here stays out of the stored blocks
  // Must come before the zalto decision below, which reads postfx_hdr_mode.
  decideHdrMode(hdrBlk);

  destroy(zalto);
  const DataBlock &zaltoBlk = settingsBlock("ZaltoPostFx");
  if (zaltoBlk.getBool("use", false) || postfx_hdr_mode != 0)
    zalto = new ZaltoPostFx(zaltoBlk, hdrBlk, screenWidth, screenHeight);

  // The old object goes first because its destructor releases filters shared by the program; in
  // the reverse order it would release those of its replacement.
  destroy(motionBlur);
  const DataBlock &mb = settingsBlock("motionBlur");
  if (mb.getBool("enabled", false))
    motionBlur = new MotionBlurFx(mb);

  destroy(colorCurve);
  const DataBlock &curve = settingsBlock("postfx");
  if (curve.getBool("enabled", false))
    colorCurve = new ColorCurveFx(curve);

  // Tests the flag of the previous set-up, before it is overwritten with the new setting.
  if (ldrGlowEnabled)
    LdrGlow::term();
  const DataBlock &glow = settingsBlock("ldr_glow");
  ldrGlowEnabled = glow.getBool("enabled", false);
  if (ldrGlowEnabled)
    LdrGlow::init(glow);

  destroy(oldTv);
  const DataBlock &tv = settingsBlock("oldTv");
  if (tv.getBool("enabled", false))
    oldTv = new OldTv(tv);
}

void PostFx::decideHdrMode(DataBlock &hdrBlk)
{
  if (!hdr.modeFromBlock)
    hdrBlk.setStr("mode", hdr.mode.c_str());
  const char *mode = hdrBlk.getStr("mode", "none");
  int m;
  if (mode && compare_strings_nocase(mode, "none") == 0)
    m = 0;
  else if (mode && compare_strings_nocase(mode, "fake") == 0)
    m = 1;
  else
    MVU_FATAL("Invalid hdr mode.");
  // Fake HDR on a device that lacks support falls back to none without an error.
  if (m == 1 && !fake_hdr_supported())
    m = 0;
  postfx_hdr_mode = m;
  if (!set_shader_global_int(get_required_shader_variable_id("hdr_mode"), m))
    MVU_FATAL("Shader variable '%s' not found.", "hdr_mode");
}

void PostFx::close()
{
  destroy(zalto);
  destroy(motionBlur);
  destroy(colorCurve);
  destroy(oldTv);
  if (ldrGlowEnabled)
    LdrGlow::term();
  ldrGlowEnabled = false;
  dropTempTarget();
}

void PostFx::dropTempTarget() { texmgr_release_target(tempTex, tempTexId); }

// Made on first use, so frames that need no extra copy cost no texture. Callers read tempTexId
// after this call.
BaseTexture *PostFx::getTempTarget()
{
  if (!tempTex)
    tempTex = make_postfx_target("postfx@temp", screenWidth, screenHeight, 0x20f6, tempTexId);
  return tempTex;
}

bool PostFx::getUseAdaptation() const { return zalto && zalto->useAdaptation; }

void PostFx::setUseAdaptation(bool on)
{
  if (zalto)
    zalto->setUseAdaptation(on);
}

void PostFx::update(float dt)
{
  if (zalto)
    zalto->elapsedTime += dt;
  if (motionBlur)
    motionBlur->update(dt);
  if (colorCurve)
    colorCurve->update(dt);
  if (oldTv)
    oldTv->update(dt);
}

void PostFx::render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId, bool noMotionBlur)
{
  // An active old TV takes precedence over zalto: the frame then goes through the chain.
  const bool tvActive = oldTv && oldTv->isActive();
  if (zalto && !tvActive)
  {
    // The pipeline reads a texture other than its destination (the back buffer is none).
    if (src == dst || !src)
    {
      copy_or_fail(src, getTempTarget());
      src = tempTex, srcId = tempTexId;
    }
    zalto->render(src, srcId, dst, dstId);
    return;
  }
  const bool useMotionBlur = motionBlur && !noMotionBlur;
  if (!useMotionBlur && !ldrGlowEnabled && !colorCurve && !tvActive)
  {
    // With no effect to run, the picture still has to reach its destination.
    if (src != dst)
      Driver3d::stretch_rect(src, dst, nullptr, nullptr);
    return;
  }
  renderChain(src, srcId, dst, dstId, useMotionBlur);
}

void PostFx::renderChain(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId, bool useMotionBlur)
{
  int x, y, w, h;
  float minZ, maxZ;
  Driver3d::getview(x, y, w, h, minZ, maxZ);
  Driver3d::setview(0, 0, screenWidth, screenHeight, minZ, maxZ);
  // No effect reads the back buffer: a picture there is taken into the temporary target first.
  auto grabBackBuffer = [&] {
    Driver3d::stretch_rect(nullptr, getTempTarget(), nullptr, nullptr);
    src = tempTex, srcId = tempTexId;
  };
  if (!src)
    grabBackBuffer();

  // An effect drawn into another target leaves the picture there.
  auto into = [&](auto &&draw, BaseTexture *to, TextureId toId) {
    draw(to, toId);
    src = to, srcId = toId;
  };
  if (useMotionBlur)
  {
    float wk, hk, zn, zf;
    // Motion blur scales velocity by the perspective, so one is needed. The tangent of 0.785 is
    // about 1, which gives a view of roughly 90 degrees.
    if (!Driver3d::getpersp(wk, hk, zn, zf))
      Driver3d::setpersp(1 / tanf(0.785f), 1 / tanf(0.785f), 0.1f, 1000);
    auto draw = [&](BaseTexture *to, TextureId toId) { motionBlur->render(src, srcId, to, toId); };
    // Draws in place when a later effect still has to read the result: the curve needs a source
    // other than its destination, and glow could not read a back buffer. With glow and a real
    // destination the blur goes straight there, and glow then works in place.
    if ((ldrGlowEnabled && !dst) || colorCurve)
      draw(src, srcId);
    else
      into(draw, dst, dstId);
  }
  if (ldrGlowEnabled)
  {
    auto draw = [&](BaseTexture *to, TextureId) { LdrGlow::render(src, srcId, to); };
    // Same reasoning: the curve must find the picture in a readable texture.
    if (colorCurve)
      draw(src, srcId);
    else
      into(draw, dst, dstId);
  }
  // The curve and the old TV never draw in place: with src equal to dst they draw into the temporary target.
  auto last = [&](auto &&draw) {
    if (src == dst)
      into(draw, getTempTarget(), tempTexId);
    else
      into(draw, dst, dstId);
  };
  if (colorCurve)
    last([&](BaseTexture *to, TextureId toId) { colorCurve->render(src, srcId, to, toId); });
  if (oldTv && oldTv->isActive())
  {
    if (!src) // an effect before it ended in the back buffer
      grabBackBuffer();
    last([&](BaseTexture *to, TextureId toId) { oldTv->render(src, srcId, to, toId); });
  }
  // True when the last effect ended in the temporary target, or when the picture was left in the
  // source.
  if (src != dst)
    copy_or_fail(src, dst);
}
