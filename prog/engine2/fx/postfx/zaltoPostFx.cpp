// The Zalto pipeline's settings, targets, passes and the constants that follow from the settings.
#include <fx/mvu_zaltoPostFx.h>

#include "postFx_local.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_postFx.h>

#include <algorithm>
#include <math.h>
#include <stdio.h>

namespace
{
// Degrees to radians, pi / 180.
constexpr float DEG = 0.017453292f;
// Kernel sums below this count as zero.
constexpr float TINY = 5.4e-20f;

// Indexed by the same enum as vars, so the order here must follow the enum. Weights and tap
// matrices must also stay consecutive, since they are addressed as WEIGHT0 + j and TEX_TM0 + j.
const char *const var_names[ZaltoPostFx::VAR_COUNT] = {"tex", "texsz_consts", "colorMatrixR", "colorMatrixG", "colorMatrixB",
  "showAlpha", "glow_texsz_consts", "glowTex", "glowScale", "volfogTex", "volfogScale", "sceneScale", "power", "threshold",
  "maskTex", "srcTex", "z", "w", "weight0", "weight1", "weight2", "weight3", "weight4", "weight5", "weight6", "weight7",
  "texTm0", "texTm1", "texTm2", "texTm3", "texTm4", "texTm5", "texTm6", "texTm7", "adaptTex", "targetBr", "adaptMin",
  "adaptMax", "deltaUp", "deltaDown"};

// A missing key reads as white, which makes the colour neutral and leaves the matching percentage
// to act alone. The alpha byte is dropped.
Color3 color_key(const DataBlock &blk, const char *name)
{
  const E3DCOLOR c = blk.getColor(name, E3DCOLOR(255, 255, 255, 255));
  return {c.r() / 255.f, c.g() / 255.f, c.b() / 255.f};
}
Color3 scaled(const Color3 &c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Color4 all(float v) { return {v, v, v, v}; }

// (1 - t)^k for k >= 0, else 1 - t^(-k).
float fade_curve(float t, float k) { return k >= 0 ? powf(1 - t, k) : 1 - powf(t, -k); }
// Tap j of eight: kernel index 3 - j below the middle, j - 4 above.
int kernel_index(int j) { return j < 4 ? 3 - j : j - 4; }
// Maps the taps evenly onto -1 .. 1: tap 0 gives -1, tap 3 about -0.143, tap 4 about 0.143 and tap
// 7 gives 1.
float tap_u(int j) { return (float(j) - 3.5f) / 3.5f; }
// Each kernel value serves two mirrored taps, hence the 2: four values of 1 become 1/8 each and
// the eight taps add up to 1. A vanishing sum yields 0.5 instead of a division by zero.
float normaliser(float sum) { return 1 / (2 * (sum < TINY ? 1 : sum)); }

// (1, 1, A u R cos a, u R sin a): the offset in z goes along u, in w along v.
Color4 offset_tm(float u, float radius, float aspect, float angleDeg)
{
  return {1, 1, aspect * u * radius * cosf(angleDeg * DEG), u * radius * sinf(angleDeg * DEG)};
}

void set_half_texel(PostFxRenderer &pass, int var, int w, int h)
{
  pass.material->setColor4Variable(var, half_texel_consts(w, h));
}
} // namespace

// Takes degrees and yields a unit vector with y up: b is the height above the horizon, a the turn
// from the x axis towards z.
void ZaltoPostFxSettings::setSunDir(float a, float b)
{
  a *= DEG, b *= DEG;
  sunDir = Point3(cosf(a) * cosf(b), sinf(b), sinf(a) * cosf(b));
}

// Sets the weights together with the offsets. Passes whose offsets change from frame to frame get
// their weights once through this and afterwards call setTexTm alone.
void ZaltoPostFx::setTaps(PostFxRenderer &pass, const Color4 (&weights)[8], const Color4 (&texTm)[8]) const
{
  for (int j = 0; j < 8; j++)
    pass.material->setColor4Variable(vars[WEIGHT0 + j], weights[j]);
  setTexTm(pass, texTm);
}

void ZaltoPostFx::setTexTm(PostFxRenderer &pass, const Color4 (&texTm)[8]) const
{
  for (int j = 0; j < 8; j++)
    pass.material->setColor4Variable(vars[TEX_TM0 + j], texTm[j]);
}

// The order matters: the mode decides what readSettings allows, the low resolution read there
// sizes the targets, and updateParams writes into materials that createFullModeResources has to
// create first.
ZaltoPostFx::ZaltoPostFx(const DataBlock &zaltoBlk, const DataBlock &hdrBlk, int w, int h)
  : screenWidth(w), screenHeight(h)
{
  simpleMode = postfx_hdr_mode != 1;
  readSettings(zaltoBlk, hdrBlk);
  // Azimuth is counted from the z axis, while setSunDir counts from x, hence the 90 minus.
  settings.setSunDir(90 - zaltoBlk.getReal("sunAzimuth", 0), zaltoBlk.getReal("sunZenith", 45));

  for (int i = 0; i < SIMPLE_VAR_COUNT; i++)
    vars[i] = get_required_shader_variable_id(var_names[i]);
  // The remaining entries stay at -1 in simple mode; createFullModeResources replaces them with
  // real ids.
  std::fill(vars + SIMPLE_VAR_COUNT, vars + VAR_COUNT, -1);
  // Needed in both modes, as the frame blend reads the previous frame from it.
  prevFrameTex.tex = make_postfx_target("postfx@prevFrameTex", w, h, 0x230f6, prevFrameTex.id);
  blendOver.init("zalto_postfx_blend_over");
  blendOver.material->setTextureVariable(vars[TEX], prevFrameTex.id);
  set_half_texel(blendOver, vars[TEXSZ_CONSTS], w, h);

  if (!simpleMode)
    createFullModeResources(zaltoBlk);
  updateColorMatrix();
  updateParams();
  combine.init(simpleMode ? "zalto_postfx_combine_simple" : "zalto_postfx_combine");
}

// Percentages and angles are stored as given, except volfogMaxAngle, which is turned into radians.
// Blocks that are absent behave as empty ones, so the defaults here apply.
void ZaltoPostFx::readSettings(const DataBlock &blk, const DataBlock &hdr)
{
  ZaltoPostFxSettings &s = settings;
  const DataBlock &cm = *blk.getBlockByNameEx("colorMatrix");
  s.hueShift = cm.getReal("hue", 0);
  s.saturationColor = color_key(cm, "saturationColor");
  s.saturation = cm.getReal("saturation", 100);
  s.grayColor = color_key(cm, "grayColor");
  s.contrastColor = color_key(cm, "contrastColor");
  s.contrast = cm.getReal("contrast", 100);
  s.contrastPivotColor = color_key(cm, "contrastPivotColor");
  s.contrastPivot = cm.getReal("contrastPivot", 50);
  s.brightnessColor = color_key(cm, "brightnessColor");
  s.brightness = cm.getReal("brightness", 100);

  s.targetBrightness = hdr.getReal("adaptationMultiplier", 0.6f);
  const DataBlock &fake = *hdr.getBlockByNameEx("fake");
  s.adaptMin = fake.getReal("adaptationMin", 0.3f);
  s.adaptMax = fake.getReal("adaptationMax", 2);
  s.adaptTimeDown = hdr.getReal("adaptationTimeHighToNorm", 5);
  s.adaptTimeUp = hdr.getReal("adaptationTimeNormToHigh", 0.2f);
  // Adaptation needs targets that exist only in full mode, so simple mode overrides the block.
  useAdaptation = !simpleMode && hdr.getBool("useAdaptation", true);

  s.glowRadius = blk.getReal("glowRadius", 0.05f);
  s.glowPower = blk.getReal("glowPower", 1);
  s.volfogRange = blk.getReal("volfogRange", 7);
  s.volfogMul = blk.getReal("volfogMul", 1);
  s.volfogColor = color_key(blk, "volfogColor");
  s.useRawSkyMask = blk.getBool("useRawSkyMask", false);

  // The default of 0 turns the afterglow off, because render tests for a value above zero.
  afterGlowFadeSpeed = blk.getReal("afterGlowFadeSpeed", 0);
  showAlpha = blk.getBool("showAlpha", false);
  lowRes = blk.getIPoint2("lowRes", IPoint2{256, 256});
  glowEdgeK = blk.getReal("glowEdgeK", 0.1f);
  glowFadeK = blk.getReal("glowFadeK", 1);
  useBetterGlow = blk.getBool("useBetterGlow", false);
  glowAngleU = blk.getReal("glowAngleU", 45);
  glowAngleV = blk.getReal("glowAngleV", 135);
  darkMultiplier = blk.getReal("darkMultiplier", 0.5f);
  darkThreshold = blk.getReal("darkThreshold", 0.5f);
  darkCurve = blk.getReal("darkCurve", 3);
  volfogFade = blk.getReal("volfogFade", 0.005f);
  volfogMaxAngle = blk.getReal("volfogMaxAngle", 70) * DEG;
  // Cached for lightShafts, which compares against the cosine and not the angle; a change to the
  // angle has to refresh both.
  volfogMaxAngleCos = cosf(volfogMaxAngle);
  screenAspect = blk.getReal("screenAspect", 0.75f);
}

// Relies on prevFrameTex and the settings being in place, because it binds the one and takes the
// low resolution from the other.
void ZaltoPostFx::createFullModeResources(const DataBlock &blk)
{
  for (int i = SIMPLE_VAR_COUNT; i < VAR_COUNT; i++)
    vars[i] = get_required_shader_variable_id(var_names[i]);

  afterglow.init("zalto_postfx_afterglow");
  afterglow.material->setTextureVariable(vars[TEX], prevFrameTex.id);
  set_half_texel(afterglow, vars[TEXSZ_CONSTS], screenWidth, screenHeight);

  const struct
  {
    Target &t;
    const char *name;
  } low[] = {{lowresA, "postfx@lowresA"}, {lowresB, "postfx@lowresB"}, {glowTex, "postfx@glowTex"}, {skyTex, "postfx@skyTex"}};
  // The entry is const but its member t is a reference, so the texture and id still land in the
  // pipeline's own fields.
  for (const auto &l : low)
    l.t.tex = make_postfx_target(l.name, lowRes.x, lowRes.y, 0xf6, l.t.id);

  glowCurve.init("zalto_postfx_glow_curve");
  skyMask.init("zalto_postfx_sky_mask");
  skyPlane.init("zalto_postfx_sky_plane");
  for (PostFxRenderer *p : {&glowBlurU, &glowBlurV, &glowBlurU2, &glowBlurV2, &volfogBlur1, &volfogBlur2})
  {
    p->init("zalto_postfx_blur");
    set_half_texel(*p, vars[TEXSZ_CONSTS], lowRes.x, lowRes.y);
  }
  // Two passes of eight taps act as 64 samples: the first takes steps of 1/64, the second steps of
  // 1/8. The weight at distance t is volfogFade^t, and because exponents add, the product of both
  // passes fades smoothly. With 0.005 the last tap of the second pass weighs 0.005^0.875 / 8,
  // about 0.0012.
  Color4 fog1[8], fog2[8], flat[8], noTm[8];
  for (int j = 0; j < 8; j++)
  {
    fog1[j] = all(powf(volfogFade, float(j + 1) / 64) / 8);
    fog2[j] = all(powf(volfogFade, float(j) / 8) / 8);
    flat[j] = all(0.125f);
    // Neutral scale and offset as a start; lightShafts and cameraMotionBlur set the real ones
    // before they draw.
    noTm[j] = {1, 1, 0, 0};
  }
  setTaps(volfogBlur1, fog1, noTm);
  setTaps(volfogBlur2, fog2, noTm);

  for (PostFxRenderer *p : {&motionBlur1, &motionBlur2})
  {
    p->init("zalto_postfx_motion_blur");
    set_half_texel(*p, vars[TEXSZ_CONSTS], lowRes.x, lowRes.y);
    setTaps(*p, flat, noTm);
  }

  static const IPoint2 sizes[5] = {{256, 256}, {16, 256}, {16, 16}, {1, 16}, {1, 1}};
  for (int i = 0; i < 5; i++)
  {
    char name[32];
    snprintf(name, sizeof(name), "postfx@downsample%d", i);
    downsample[i].tex = make_postfx_target(name, sizes[i].x, sizes[i].y, 0xf6, downsample[i].id);
  }
  for (int i = 0; i < 4; i++)
  {
    PostFxRenderer &p = downsampleBlur[i];
    p.init("zalto_postfx_blur");
    // Source, weights and offsets of the chain are fixed here, so adaptEye only has to choose the
    // target and draw.
    p.material->setTextureVariable(vars[TEX], downsample[i].id);
    set_half_texel(p, vars[TEXSZ_CONSTS], sizes[i + 1].x, sizes[i + 1].y);
    // Steps 0 and 2 narrow the width, 1 and 3 the height: the taps spread along the narrowed side.
    const bool alongU = i % 2 == 0;
    const float s = float(alongU ? sizes[i].x : sizes[i].y);
    Color4 tm[8];
    for (int j = 0; j < 8; j++)
    {
      // One destination texel covers 16 source texels, whose outermost centres lie 7.5 texels from
      // the middle. For a side of 256 the end taps sit at 7.5 / 256, about 0.029.
      const float o = tap_u(j) * 7.5f / s;
      tm[j] = alongU ? Color4{1, 1, o, 0} : Color4{1, 1, 0, o};
    }
    setTaps(p, flat, tm);
  }

  curAdaptTex.tex = make_postfx_target("postfx@curAdaptTex", 1, 1, 0xa000006, curAdaptTex.id);
  lastAdaptTex.tex = make_postfx_target("postfx@lastAdaptTex", 1, 1, 0xa000006, lastAdaptTex.id);
  curAdaptTex.tex->setFilter(TEXFILTER_POINT);
  lastAdaptTex.tex->setFilter(TEXFILTER_POINT);
  adaptation.init("zalto_postfx_adaptation");
  // A positive value makes render clear the adaptation target to a multiplier of 1 before its
  // first use, as the new texture holds no valid result yet.
  resetAdaptation = 1;

  createRays(*blk.getBlockByNameEx("starGlow"));
}

// Sets up one pair of passes per ray. Rays that already exist are reused and initialised again
// rather than replaced.
void ZaltoPostFx::createRays(const DataBlock &starGlow)
{
  alphaThreshold = starGlow.getReal("alphaThreshold", 0.9f);
  const int numRays = std::max(starGlow.getInt("numRays", 0), 0);
  // With no rays glow returns before it touches this pass, so it can stay unset.
  if (numRays > 0)
    starCurve.init("zalto_postfx_star_curve");
  const DataBlock &def = *starGlow.getBlockByNameEx("defaultRayParams");
  const float radius = def.getReal("radius", 0.1f), power = def.getReal("power", 1);
  const Point3 fadeK = def.getPoint3("fadeK", Point3(1, 1, 1));
  const Color3 color = color_key(def, "color");
  rays.resize(size_t(numRays));
  for (int i = 0; i < numRays; i++)
  {
    char name[16];
    // Block names count from 1 with two digits: index 0 reads ray01, index 9 reads ray10.
    snprintf(name, sizeof(name), "ray%02d", i + 1);
    if (!rays[size_t(i)])
      rays[size_t(i)] = std::make_unique<StarRay>();
    rays[size_t(i)]->init(*starGlow.getBlockByNameEx(name), *this, radius, power, fadeK, color);
  }
}

void ZaltoPostFx::StarRay::init(const DataBlock &blk, const ZaltoPostFx &fx, float defRadius, float defPower,
  const Point3 &defFadeK, const Color3 &defColor)
{
  // Clearing first lets init run again on a ray that already has its passes.
  blur.clear();
  blur.init("zalto_postfx_blur");
  add.clear();
  add.init("zalto_postfx_blur_additive");
  radius = blk.getReal("radius", 0.1f);
  power = blk.getReal("power", 1);
  fadeK = blk.getPoint3("fadeK", Point3(1, 1, 1));
  color = color_key(blk, "color");
  // Without useCustom the shared defaults replace all four values, even those the ray's block does
  // set. The angle is read afterwards and is always the ray's own.
  if (!blk.getBool("useCustom", false))
    radius = defRadius, power = defPower, fadeK = defFadeK, color = defColor;
  angle = blk.getReal("angle", 0);

  // Both passes multiply by this, so the square root makes their product equal to the power: 4
  // gives 2 * 2.
  const float amp = sqrtf(power);
  float f[3][4], sum[3] = {};
  for (int c = 0; c < 3; c++)
    for (int k = 0; k < 4; k++)
      sum[c] += f[c][k] = fade_curve(float(k) * 0.25f, fadeK[c]);
  // Channels are normalised separately, so different fade exponents change the falloff of each
  // colour but not its total. With an exponent of 1 the values 1, 0.75, 0.5 and 0.25 become 0.2,
  // 0.15, 0.1 and 0.05.
  for (int c = 0; c < 3; c++)
    for (float &v : f[c])
      v *= normaliser(sum[c]);

  Color4 blurW[8], blurTm[8], addW[8], addTm[8];
  for (int j = 0; j < 8; j++)
  {
    const int k = kernel_index(j);
    // The first pass covers a quarter of the radius and the second all of it, which fills the gaps
    // between the wide taps.
    const float u = tap_u(j) * 0.25f;
    blurW[j] = all(amp * 0.125f);
    blurTm[j] = offset_tm(u, radius, fx.screenAspect, -angle);
    addW[j] = {amp * f[0][k] * color.r, amp * f[1][k] * color.g, amp * f[2][k] * color.b, 0};
    addTm[j] = offset_tm(u * 4, radius, fx.screenAspect, -angle);
  }
  for (PostFxRenderer *p : {&blur, &add})
    set_half_texel(*p, fx.vars[TEXSZ_CONSTS], fx.lowRes.x, fx.lowRes.y);
  fx.setTaps(blur, blurW, blurTm);
  fx.setTaps(add, addW, addTm);
}

// Passes and rays are cleared before the textures bound to them are released. The same calls run
// in simple mode, where most members were never set up. Since it is noexcept(false), an error
// raised during release can leave the destructor.
ZaltoPostFx::~ZaltoPostFx() noexcept(false)
{
  for (PostFxRenderer *p : {&blendOver, &combine, &afterglow, &glowCurve, &skyMask, &skyPlane, &glowBlurU, &glowBlurV,
         &glowBlurU2, &glowBlurV2, &volfogBlur1, &volfogBlur2, &motionBlur1, &motionBlur2, &adaptation, &starCurve})
    p->clear();
  for (PostFxRenderer &p : downsampleBlur)
    p.clear();
  rays.clear();
  for (Target *t : {&prevFrameTex, &lowresA, &lowresB, &glowTex, &skyTex, &curAdaptTex, &lastAdaptTex})
    texmgr_release_target(t->tex, t->id);
  for (Target &t : downsample)
    texmgr_release_target(t.tex, t.id);
}

// Has to run again after a change to the colour settings, since the combine pass reads the stored
// product.
void ZaltoPostFx::updateColorMatrix()
{
  const ZaltoPostFxSettings &s = settings;
  const TMatrix hue = make_hue_shift_color_matrix(s.hueShift);
  const TMatrix sat = make_saturation_color_matrix(scaled(s.saturationColor, s.saturation / 100), s.grayColor);
  const TMatrix con = make_contrast_color_matrix(scaled(s.contrastColor, s.contrast / 100),
    scaled(s.contrastPivotColor, s.contrastPivot / 100));
  const TMatrix bri = make_brightness_color_matrix(scaled(s.brightnessColor, s.brightness / 100));
  // The matrix is applied to a colour on its right, so brightness acts first, then contrast,
  // saturation and finally hue. The steps do not commute in general.
  colorMatrix = hue * sat * con * bri;
}

// Recomputes the glow taps and must follow any change to the glow settings. It returns early in
// simple mode, where the glow passes have no material.
void ZaltoPostFx::updateParams()
{
  if (simpleMode)
    return;
  // Only power above 1 goes into the weights, split over the U and V passes; drawCombine applies
  // power below 1 as a scale.
  float amp = settings.glowPower > 1 ? sqrtf(settings.glowPower) : 1;
  if (useBetterGlow)
    amp = sqrtf(amp);
  float w[4], sum = 0;
  for (int k = 0; k < 4; k++)
    sum += w[k] = fade_curve(float(k) * 0.25f, glowFadeK) * (1 - glowEdgeK) + glowEdgeK;
  for (float &v : w)
    v *= normaliser(sum);

  // The better glow blurs a quarter of the radius first; the second pair multiplies by 4 and so
  // returns to the full radius.
  const float r = settings.glowRadius, a = -glowAngleU, b = -glowAngleV, spread = useBetterGlow ? 0.25f : 1;
  Color4 weight[8], flat[8], u1[8], v1[8], u2[8], v2[8];
  for (int j = 0; j < 8; j++)
  {
    const float u = tap_u(j) * spread;
    weight[j] = all(amp * w[kernel_index(j)]);
    flat[j] = all(amp * 0.125f);
    u1[j] = offset_tm(u, r, screenAspect, a);
    v1[j] = offset_tm(u, r, screenAspect, b);
    u2[j] = offset_tm(u * 4, r, screenAspect, a);
    v2[j] = offset_tm(u * 4, r, screenAspect, b);
  }
  // With the better glow the first pair only smooths evenly, and the falloff comes from the second
  // pair. The second pair is always filled in but drawn only when useBetterGlow is set.
  setTaps(glowBlurU, useBetterGlow ? flat : weight, u1);
  setTaps(glowBlurV, useBetterGlow ? flat : weight, v1);
  setTaps(glowBlurU2, weight, u2);
  setTaps(glowBlurV2, weight, v2);
}
