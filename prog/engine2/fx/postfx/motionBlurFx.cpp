/*
 * Blurs a picture according to how fast the camera moves. The update step turns the change in
 * camera position into a view-space velocity. The render step makes a small softened copy of the
 * picture, smears it along that velocity, and then draws the sharp and smeared pictures together
 * with a strength that depends on speed. Filters and kernels are shared by the whole program,
 * while targets and velocity belong to the object.
 */
#include <fx/mvu_motionBlurFx.h>

#include "postFx_local.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <shaders/mvu_generalFilterShader.h>
#include <workCycle/mvu_workCycle.h>

#include <algorithm>
#include <math.h>

// Input of update: both must describe the current frame before it is called.
Point3 frame_camera_pos;
TMatrix frame_view_tm = TMatrix::IDENT;

namespace
{
constexpr float KMH100 = 27.777779f; // 100 km/h in metres per second
constexpr float MAX_CAMERA_SPEED_SQ = 19290.123f; // 500 km/h, squared

const char *const var_names[] = {"tex", "blurTex", "texsz_consts", "velocity", "level", "shaderMode"};

// One set for the program, rebuilt by every set-up.
GeneralFilterShader copy_filter, h_blur_filter, v_blur_filter;
std::vector<Point2> h_offsets, v_offsets;
std::vector<Color4> h_weights, v_weights;

// The product of two Point3 values is their dot product, hence the root.
float length(const Point3 &v) { return sqrtf(v * v); }
} // namespace

// Builds a bell-shaped kernel along dir. For n = 4 and range 2, e runs -0.6, -0.2, 0.2, 0.6 and f
// runs -1.2, -0.4, 0.4, 1.2, which gives weights of about 0.078, 0.422, 0.422, 0.078. A count of
// zero or less gives empty arrays.
void MotionBlurFx::make_kernel(int n, float range, float radius, Point2 dir, std::vector<Point2> &offsets,
  std::vector<Color4> &weights)
{
  offsets.assign(size_t(std::max(n, 0)), Point2());
  weights.assign(offsets.size(), Color4());
  float sum = 0;
  for (int i = 0; i < n; i++)
  {
    // Dividing by n + 1 keeps e strictly between -1 and 1, so no sample falls on the ends, where
    // the weight would be 0.
    const float e = float(i + 1) / (float(n + 1) / 2) - 1, f = range * e;
    offsets[size_t(i)] = {dir.x * radius * f, dir.y * radius * f};
    const float w = (1 - e * e) * expf(-f * f);
    weights[size_t(i)] = {w, w, w, w};
    sum += w;
  }
  // Weights that add up to 1 keep the overall brightness unchanged by the blur.
  for (Color4 &w : weights)
    w = {w.r / sum, w.g / sum, w.b / sum, w.a / sum};
}

MotionBlurFx::MotionBlurFx(const DataBlock &blk) { setup(blk); }

// Destructors are noexcept by default, and an exception from a release call would then terminate
// the program. The filters released here are the shared ones, so the old object must go before a
// new one is set up.
MotionBlurFx::~MotionBlurFx() noexcept(false)
{
  copy_filter.release();
  h_blur_filter.release();
  v_blur_filter.release();
  screenMesh.clear();
  texmgr_release_target(targ, targId);
  texmgr_release_target(lowresA, lowresAId);
  texmgr_release_target(lowresB, lowresBId);
  if (blurMaskTexId != BAD_TEXTUREID)
    texmgr_evict(blurMaskTexId);
}

void MotionBlurFx::setup(const DataBlock &blk)
{
  settings = blk;
  // On this early return nothing is created, and render later leaves because its mesh is not
  // ready.
  if (!settings.getBool("enabled", false) || Driver3d::get_driver_desc()->psVersionMask == 0)
    return;
  blurTexSize = settings.getIPoint2("blur_tex_size", IPoint2{512, 256});
  blurMaskTexId = texmgr_add(settings.getStr("blur_mask", "tex/blurmask.dds"));
  plane_z = settings.getReal("plane_z", 20);
  const Point2 dt = settings.getPoint2("blur_dt", Point2(0, 0.05f));
  const Point2 side = settings.getPoint2("blur_side", Point2(0, 100));
  dtBase = dt.x;
  // The x settings apply at rest and the y settings at 100 km/h. With the default (0, 0.05) the
  // smear is 0.025 long at 50 km/h.
  dtSlope = (dt.y - dt.x) / KMH100;
  // The side strength is given in percent: the default (0, 100) reaches 0.5 at 50 km/h and 1 at
  // 100 km/h.
  sideBase = side.x / 100;
  sideSlope = (side.y - side.x) / 100 / KMH100;
  maxBlurVel = settings.getReal("max_blur_vel", 200) / 3.6f;
  const IPoint2 samples = settings.getIPoint2("blur_samples", IPoint2{4, 4});
  const float radius = settings.getReal("blur_rad", 2) / 100, range = settings.getReal("blur_sample_range", 2);

  make_kernel(samples.x, range, radius, Point2(1, 0), h_offsets, h_weights);
  // Dividing by 0.75 gives the same radius in pixels both ways on a 4:3 picture: 0.02 across
  // becomes about 0.0267 down.
  make_kernel(samples.y, range, radius / 0.75f, Point2(0, 1), v_offsets, v_weights);
  copy_filter.build(1, false, 1, 1);
  h_blur_filter.build(samples.x, false, 1, 1);
  v_blur_filter.build(samples.y, false, 1, 1);
  // Needs the mask texture registered above, just as createTargets needs blurTexSize.
  createShader();
  createTargets();
}

void MotionBlurFx::createShader()
{
  screenMesh.init("motion_blur");
  screenMesh.material->setTextureVariable(get_required_shader_variable_id("maskTex"), blurMaskTexId);
  for (int i = 0; i < VAR_COUNT; i++)
    vars[i] = get_required_shader_variable_id(var_names[i]);
}

void MotionBlurFx::createTargets()
{
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  // The back buffer is bound only to learn its size; the caller's target is restored below.
  Driver3d::set_backbuf_render_target();
  int w = 0, h = 0;
  if (!Driver3d::get_target_size(w, h))
    postfx_driver_fatal();
  const uint32_t anySize = (Driver3d::get_driver_desc()->caps2 & DDCAPS2_NONPOW2) ? 0x2000 : 0;
  targ = Driver3d::create_tex(nullptr, w, h, 0x1036 | anySize, 1, nullptr);
  lowresA = Driver3d::create_tex(nullptr, blurTexSize.x, blurTexSize.y, 0x36, 1, nullptr);
  lowresB = Driver3d::create_tex(nullptr, blurTexSize.x, blurTexSize.y, 0x36, 1, nullptr);
  if (!targ || !lowresA || !lowresB)
    postfx_driver_fatal();
  for (BaseTexture *t : {targ, lowresA, lowresB})
    t->setAddress(3);
  TextureInfo info;
  if (!static_cast<Tex *>(targ)->getinfo(&info, 0))
    postfx_driver_fatal();
  // Taken from the texture itself rather than from the request, because the texel constants in
  // render must fit the real size.
  targWidth = info.width;
  targHeight = info.height;
  if (!Driver3d::restore_render_target(saved))
    postfx_driver_fatal();
  targId = texmgr_add_texture("postfx2@targ", targ);
  lowresAId = texmgr_add_texture("postfx2@lowresA", lowresA);
  lowresBId = texmgr_add_texture("postfx2@lowresB", lowresB);
}

void MotionBlurFx::update(float dt)
{
  // Protects the division by dt. The old velocity and position stay, so the next real step
  // measures from the last position used.
  if (fabsf(dt) < 0.00001f)
    return;
  const Point3 p = frame_camera_pos;
  if (!hasPrevCamPos) // the first frame has nothing to compare with: no motion
    prevCamPos = p, hasPrevCamPos = true;
  // Previous minus current is the apparent motion of the scene past the camera. Only the direction
  // is transformed, so the view's translation plays no part.
  velocity = frame_view_tm.transformDir((prevCamPos - p) * (1 / dt));
  if (velocity * velocity > MAX_CAMERA_SPEED_SQ) // a camera jump, not a motion
    velocity = Point3();
  // Stored after a jump too, so the following frame measures from the new place.
  prevCamPos = p;
}

void MotionBlurFx::render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId)
{
  if (!screenMesh.isReady())
    return;
  // The final pass samples src while writing dst, so a shared texture is first copied to targ.
  if (src == dst)
  {
    if (!Driver3d::stretch_rect(src, targ, nullptr, nullptr))
      postfx_driver_fatal();
    src = targ;
    srcId = targId;
  }
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  Driver3d::set_fill_mode(false);

  const Point2 noOffset[1] = {};
  const Color4 unit[1] = {{1, 1, 1, 1}};
  // The picture goes from src to lowresB, to lowresA for the horizontal blur, and back to lowresB
  // for the vertical one.
  copy_filter.render(src, lowresB, noOffset, unit);
  h_blur_filter.render(lowresB, lowresA, h_offsets.data(), h_weights.data());
  v_blur_filter.render(lowresA, lowresB, v_offsets.data(), v_weights.data());

  ShaderMaterial &m = *screenMesh.material;
  m.setTextureVariable(vars[TEX], lowresBId);
  m.setRealVariable(vars[SHADER_MODE], 0);
  m.setColor4Variable(vars[TEXSZ_CONSTS], Color4{0.5f, -0.5f, 0.5f / float(targWidth) + 0.5f, 0.5f / float(targHeight) + 0.5f});
  float wk = 1, hk = 1, zn = 0, zf = 0;
  Driver3d::getpersp(wk, hk, zn, zf);
  const float speed = length(velocity);
  Point3 v = velocity;
  float s = speed;
  if (s > maxBlurVel)
  {
    // Scaling the whole vector limits the speed but keeps the direction. The uncapped speed is
    // still used for the side strength below.
    v = v * (maxBlurVel / s);
    s = maxBlurVel;
  }
  m.setColor4Variable(vars[VELOCITY], Color4{v.x * wk / plane_z, v.y * hk / plane_z, -v.z / plane_z, 0});
  const float len = std::max(dtBase + dtSlope * s, 0.f);
  // Four evenly spaced steps back along the motion: a length of 0.05 gives 0, -0.0167, -0.0333 and
  // -0.05.
  m.setColor4Variable(vars[LEVEL], Color4{0, -len / 3, -2 * len / 3, -len});
  Driver3d::set_render_target(0, lowresA, 0, false);
  screenMesh.render();

  if (dst)
    Driver3d::set_render_target(0, dst, 0, false);
  else
    Driver3d::set_backbuf_render_target();
  // Second pass: the full-size picture and the smeared one in lowresA are both bound.
  m.setRealVariable(vars[SHADER_MODE], 1);
  m.setTextureVariable(vars[TEX], srcId);
  m.setTextureVariable(vars[BLUR_TEX], lowresAId);
  const float side = std::clamp(sideBase + sideSlope * speed, 0.f, 1.f);
  m.setColor4Variable(vars[LEVEL], Color4{side, side, side, 0});
  screenMesh.render();
  Driver3d::restore_render_target(saved);
}
