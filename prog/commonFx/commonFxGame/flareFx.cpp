/*
 * Draws one camera-facing sprite that fades as the view turns away from the flare's axis. render
 * asks buildQuad for the quad and draws nothing when that returns false, for a flare without
 * positive depth, outside its cone or too near. loadParamsData turns the cone angles into
 * half-angles in radians, the unit buildQuad compares in.
 */
#include <fx/mvu_flareFx.h>

#include "fxBlob.h"
#include "stdFxShaderParams.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <math.h>

float FlareFx::quadScaleX = 1.f, FlareFx::quadScaleY = 1.f;

namespace
{
constexpr float PI = 3.14159265f;

// Turns a full cone in degrees into half of it in radians: 90 gives PI / 4, and 400 is cut to 360,
// which gives PI.
float half_angle(float degrees)
{
  const float clamped = degrees < 0 ? 0.f : degrees > 360 ? 360.f : degrees;
  return clamped * PI / 360.f;
}

// Scales the four bytes and cuts off fractions: 200 at t = 0.5 gives 100. t has to stay within 0
// to 1, or a byte could spill into the next.
uint32_t scale_bytes(E3DCOLOR c, float t)
{
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8)
    out |= uint32_t(float(c.u >> s & 0xFF) * t) << s;
  return out;
}
} // namespace

void FlareFx::loadParamsData(const void *params, int blobSize, EffectRefResolver *resolver)
{
  FxBlobReader blob(params, blobSize, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/FlareFx", 37, "FlareFxEffect::loadParamsData"});
  const FxLoaderScope paramsScope = blob.version(1, {"prog/commonFx/commonFxGame/FlareFx_decl", 33, "FlareFxParams::load"});
  size = blob.f32();
  color = blob.color();
  innerAngle = half_angle(blob.f32());
  outerAngle = half_angle(blob.f32());
  cameraOffset = blob.f32();
  StdFxShaderParams sp;
  sp.load(blob);
  texture = sp.texture;
  shader = sp.shader;
  sorted = sp.sorted;
  useColorMult = sp.useColorMult;
}

void FlareFx::setParam(unsigned id, void *value)
{
  if (id == HUID_TM)
    tm = *static_cast<const TMatrix *>(value);
}

void *FlareFx::getParam(unsigned id, void *value)
{
  if (id == HUID_TM)
    *static_cast<TMatrix *>(value) = tm;
  else if (id == HUID_BATCH_KEY)
  {
    *static_cast<TextureId *>(value) = texture;
    return reinterpret_cast<void *>(intptr_t(texture));
  }
  return nullptr;
}

bool FlareFx::buildQuad(FxQuad &q) const
{
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  Matrix44 vp;
  FxInterface::get_view_proj_tm(vp);
  const Point3 pos = tm.col[3];
  const float key = pos.x * vp.m[0][2] + pos.y * vp.m[1][2] + pos.z * vp.m[2][2] + vp.m[3][2];
  if (!(key > 0))
    return false;
  const float d = cam.col[2] * (-tm.col[2]).normalized();
  // Rounding can push the dot product just past 1, where acosf gives NaN, so both ends are caught
  // first.
  const float angle = d >= 1 ? 0.f : d <= -1 ? PI : acosf(d);
  if (!(angle < outerAngle))
    return false;
  const Point3 toFlare = pos - cam.col[3];
  const float dist2 = toFlare * toFlare;
  // With the camera inside the offset there is no direction to pull the sprite along.
  if (!(dist2 > cameraOffset * cameraOffset))
    return false;
  const float s = tm.col[0].length() * size;
  // A flare 10 away with cameraOffset 2 is drawn 8 away, on the same line of sight.
  q.pos = pos - toFlare * (cameraOffset / sqrtf(dist2));
  q.axisA = cam.col[0] * (quadScaleX * s);
  q.axisB = cam.col[1] * (quadScaleY * -s);
  // Fades between the two angles: inner 0.2, outer 0.6 and angle 0.5 give a factor of 0.25. The
  // earlier test keeps angle below outerAngle, so the divisor is positive here.
  q.color = angle > innerAngle ? E3DCOLOR(scale_bytes(color, (outerAngle - angle) / (outerAngle - innerAngle))) : color;
  q.tcStepA = Point2(1, 0);
  q.tcStepB = Point2(0, 1);
  q.tcOrigin = Point2(0, 0);
  q.sortKey = key;
  return true;
}

void FlareFx::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT && stage != FX_STAGE_BATCHED)
    return;
  FxQuad q;
  if (!buildQuad(q))
    return;
  if (stage == FX_STAGE_TRANSPARENT)
    FxInterface::start_render();
  FxInterface::set_blend_mode(shader);
  FxInterface::set_texture(texture, 0);
  if (stage == FX_STAGE_TRANSPARENT)
  {
    FxInterface::render_quads(&q, 1, nullptr);
    FxInterface::end_render();
  }
  else
    FxInterface::add_quads(&q, 1, nullptr);
}
