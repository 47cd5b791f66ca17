/*
 * Supplies the curves, fall times, splash orientation and frame choice for falling drops. Curves
 * are loaded once and then sampled by normalised age, while FxDropView gathers the camera and
 * atlas values at construction and so must be built anew when the view changes.
 */
#include "fxDrops.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <math.h>

void FxCurveSize::load(FxBlobReader &blob, const FxLoader &loader)
{
  const FxLoaderScope scope = blob.version(1, loader);
  scale = blob.f32();
  blob.cubic(func.c);
}

void FxCurveColor::load(FxBlobReader &blob, const FxLoader &loader)
{
  const FxLoaderScope scope = blob.version(1, loader);
  color = blob.color();
  for (CubicCurve *c : {&red, &green, &blue, &alpha})
    blob.cubic(c->c);
}

void FxCurveColor::channels(float t, float out[4]) const
{
  out[0] = fx_clamp01(red.value(t) * float(color.r()) / 255.f);
  out[1] = fx_clamp01(green.value(t) * float(color.g()) / 255.f);
  out[2] = fx_clamp01(blue.value(t) * float(color.b()) / 255.f);
  out[3] = fx_clamp01(alpha.value(t) * float(color.a()) / 255.f);
}

float fx_fall_time(float v, float d, float gravity)
{
  // Solves d + v t - gravity t² / 2 = 0 for the later root, v pointing up: v 0, d 5 and gravity 10
  // give 1 second. Without gravity or a real root, distance over speed is used.
  const float disc = v * v + 2 * gravity * d;
  if (gravity != 0 && disc >= 0)
    return (v + sqrtf(disc)) / gravity;
  return v != 0 ? d / fabsf(v) : 0.f;
}

void fx_floor_axes(const Point3 &n, float theta, float s, Point3 &axisU, Point3 &axisV)
{
  // q1 turns +Z onto n; q = q1 * (spin about Z).
  float x = -n.y, y = n.x, z = 0, w = n.z + fx_fast_sqrt(n * n);
  const float len = fx_fast_sqrt(x * x + y * y + z * z + w * w);
  // A zero normal, or one straight down, leaves no rotation to normalise; plain X and Y axes stand
  // in.
  if (!(len > 0))
  {
    axisU = Point3(s, 0, 0);
    axisV = Point3(0, s, 0);
    return;
  }
  x /= len, y /= len, w /= len;
  const float bz = sinf(theta), bw = cosf(theta);
  const float qx = x * bw + y * bz, qy = y * bw - x * bz, qz = w * bz + z * bw, qw = w * bw - z * bz;
  axisU = Point3(1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qw * qz), 2 * (qx * qz - qw * qy)) * s;
  axisV = Point3(2 * (qx * qy - qw * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qw * qx)) * s;
}

int fx_splash_frame(float t, int frames)
{
  if (frames <= 1)
    return 0;
  // With 8 frames, t 0 gives 1, 0.5 gives 4 and 1 gives 7; a NaN falls to 1.
  const float d = nearbyintf(float(frames - 1) * t - 0.5f);
  return !(d >= 0) ? 1 : d >= float(frames - 1) ? frames - 1 : int(d) + 1;
}

FxDropView::FxDropView(int framesX, int framesY)
{
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  FxInterface::get_view_proj_tm(vp);
  camPos = cam.col[3];
  k = FxInterface::get_fx_scale();
  // Both frame counts must be at least 1 here.
  du = 1.f / float(framesX);
  dv = 1.f / float(framesY);
  frames = fx_atlas_frames(framesX, framesY);
  stepA = frames > 1 ? Point2(du, 0) : Point2(1, 0);
  stepB = frames > 1 ? Point2(0, dv) : Point2(0, 1);
}
