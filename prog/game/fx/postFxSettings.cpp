// Post-effect settings for scripts, and the camera's motion blur.
#include "postFxSettings.h"

#include <fx/mvu_oldTv.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_zaltoPostFx.h>
#include <math.h>

namespace
{
// These four hold the motion blur tuning, with defaults that last until a script calls the two
// setters below.
Point3 speed_k{0.001f, 0.001f, 0.005f};
float turn_k_x = 0.15f, turn_k_y = 0.15f;
Point3 thresholds{0.005f, 0.005f, 0.03f};
// One over the width between low and high, so it has to change together with thresholds. By
// default x and y reach full blur at 0.005 + 1 / 100 = 0.015, and z at 0.03 + 0.06 = 0.09.
Point3 inv_ranges{100.f, 100.f, 16.666668f};
Point3 prev_camera_pos{0, 0, 0};
Point3 prev_camera_forward{0, 0, 1};

// Both pointers are looked up again for each use and never kept, so a chain that comes or goes
// between calls is noticed.
ZaltoPostFx *zalto() { return post_fx ? post_fx->zalto : nullptr; }
OldTv *old_tv() { return post_fx ? post_fx->oldTv : nullptr; }

float inv_range(float low, float high)
{
  const float d = high - low;
  return 1.f / (fabsf(d) < 0x1p-64f ? 0.000001f : d);
}
} // namespace

float postfx_get_old_tv_scale() { return old_tv() ? old_tv()->tvScale : 0.f; }
void postfx_set_old_tv_scale(float v)
{
  if (OldTv *tv = old_tv())
    tv->tvScale = v;
}
float postfx_get_film_scale() { return old_tv() ? old_tv()->filmScale : 0.f; }
void postfx_set_film_scale(float v)
{
  if (OldTv *tv = old_tv())
    tv->filmScale = v;
}

void postfx_set_show_alpha(bool on)
{
  if (ZaltoPostFx *z = zalto())
    z->showAlpha = on;
}
bool postfx_get_show_alpha() { return zalto() && zalto()->showAlpha; }

void postfx_set_use_adaptation(bool on)
{
  // Adaptation belongs to the chain itself, so this pair works without a Zalto pipeline, unlike
  // the alpha view.
  if (post_fx)
    post_fx->setUseAdaptation(on);
}
bool postfx_get_use_adaptation() { return post_fx && post_fx->getUseAdaptation(); }

void postfx_set_motion_blur_frame_k(float k)
{
  if (ZaltoPostFx *z = zalto())
    z->motionBlurFrameK = k;
}
void postfx_set_after_glow_fade_speed(float v)
{
  if (ZaltoPostFx *z = zalto())
    z->afterGlowFadeSpeed = v;
}
void postfx_set_pre_color_matrix(const TMatrix &m)
{
  if (ZaltoPostFx *z = zalto())
    z->preColorMatrix = m;
}
void postfx_set_post_color_matrix(const TMatrix &m)
{
  if (ZaltoPostFx *z = zalto())
    z->postColorMatrix = m;
}

void postfx_set_zalto_settings(const ZaltoPostFxSettings &s)
{
  if (ZaltoPostFx *z = zalto())
  {
    // The record goes in first: the two updates take no arguments and work from what the pipeline
    // already holds.
    z->settings = s;
    z->updateColorMatrix();
    z->updateParams();
  }
}

bool postfx_get_zalto_settings(ZaltoPostFxSettings &out)
{
  ZaltoPostFx *z = zalto();
  if (!z)
    return false;
  out = z->settings;
  return true;
}

void set_motion_blur_speed_k(const Point3 &speed, float turnX, float turnY)
{
  speed_k = speed;
  turn_k_x = turnX;
  turn_k_y = turnY;
}

void set_motion_blur_thresholds(const Point3 &low, const Point3 &high)
{
  thresholds = low;
  inv_ranges = {inv_range(low.x, high.x), inv_range(low.y, high.y), inv_range(low.z, high.z)};
}

// Works out the camera's movement since the last call in the axes of the current view, scales it
// to a blur vector and derives the strength from that. dt has to be above zero, since the distance
// is divided by it.
void update_motion_blur_from_camera(const TMatrix &camera_tm, const TMatrix &view_tm, float dt)
{
  ZaltoPostFx *z = zalto();
  if (!z)
    return;
  const Point3 pos = camera_tm.col[3];
  const Point3 v = view_tm.transformDir(pos - prev_camera_pos) * (1.f / dt);
  // The old forward direction seen in the new view: x and y are 0 if the camera has not turned. A
  // turn of 0.1 radians gives about 0.1 sideways, 0.015 after the default factor 0.15, which is
  // just about full blur.
  const Point3 f = view_tm.transformDir(prev_camera_forward);
  const Point3 blur{v.x * speed_k.x - f.x * turn_k_x, v.y * speed_k.y - f.y * turn_k_y, v.z * speed_k.z};
  // The axis furthest into its range decides. With the defaults a z component of 0.06 gives (0.06
  // - 0.03) * 16.67 = 0.5; below all three thresholds s is negative and the strength becomes 0.
  const float s = fmaxf(fmaxf((fabsf(blur.x) - thresholds.x) * inv_ranges.x,
                          (fabsf(blur.y) - thresholds.y) * inv_ranges.y),
    (fabsf(blur.z) - thresholds.z) * inv_ranges.z);
  z->motionBlurVector = blur;
  z->motionBlurStrength = s >= 0 ? fminf(1.f, s) : 0.f;
  prev_camera_pos = pos;
  prev_camera_forward = camera_tm.col[2];
}
