// The legacy flare list drawn with the fixed-function pipeline in reflection frames: additive
// sprites that grow with distance, fade by distance and direction and may flicker.
#include <fx/mvu_fxInterface.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_timer.h>

#include <math.h>
#include <stdlib.h>

// Each visible flare becomes a four-corner sprite in the list's vertex buffer, and neighbours with
// the same texture are drawn together as one run. render_flares sets the states, lets
// flare_opacity reject a flare or give its fade and size, and passes each finished run to
// draw_run. The camera is read from frame_camera_itm, which must be set for the frame beforehand.
LegacyFlareList *legacy_flare_list = nullptr;

namespace
{
// Direct3D 9 values of the states set here.
enum
{
  FVF_XYZ_DIFFUSE_TEX1 = 0x142,
  CULL_NONE = 1,
  TOP_DISABLE = 1,
  TOP_SELECTARG1 = 2,
  TOP_MODULATE = 4,
  TA_DIFFUSE = 0,
  TA_TEXTURE = 2,
  BLEND_ONE = 2,
  BLEND_SRCALPHA = 5,
};

// Must match FVF_XYZ_DIFFUSE_TEX1; its size is also the stride given to setvsrc.
struct FlareVertex
{
  Point3 pos;
  E3DCOLOR color;
  float u, v;
};
static_assert(sizeof(FlareVertex) == 24);

void set_up_states()
{
  Driver3d::set_vertex_shader(-1);
  Driver3d::set_pixel_shader(-1);
  Driver3d::set_fvf_vdecl(FVF_XYZ_DIFFUSE_TEX1);
  Driver3d::set_cull(CULL_NONE);
  Driver3d::set_z_write(false);
  Driver3d::set_stage_transform_flags(0, 0);
  Driver3d::set_stage_texcoord_index(0, 0);
  // Colour is texture times vertex colour, while alpha comes from the vertex alone, so the
  // texture's alpha has no effect.
  Driver3d::set_stage_color_op(0, TOP_MODULATE);
  Driver3d::set_stage_color_arg1(0, TA_TEXTURE);
  Driver3d::set_stage_color_arg2(0, TA_DIFFUSE);
  Driver3d::set_stage_alpha_op(0, TOP_SELECTARG1);
  Driver3d::set_stage_alpha_arg1(0, TA_DIFFUSE);
  Driver3d::set_stage_color_op(1, TOP_DISABLE);
  Driver3d::set_blend(BLEND_SRCALPHA, BLEND_ONE);
  Driver3d::set_alpha_test(false);
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
}

// The opacity of a flare seen from the camera; false when it is not drawn at all.
bool flare_opacity(const LegacyFlare &f, const Point3 &camPos, float timeMs, float &a, float &size, Point3 &n, float &dist)
{
  const Point3 d = f.pos - camPos;
  const float dist2 = d * d;
  dist = sqrtf(dist2);
  // The negated test also rejects NaN, and a zero distance must not reach the division below.
  if (dist2 >= f.maxDist * f.maxDist || !(dist > 0))
    return false;
  n = d * (1.f / dist);
  a = 1;
  if (f.cosFadeStart > -1 || f.cosFadeEnd > -1)
  {
    // 1 when the flare points straight at the camera. With fade limits 0.5 and 0.9, a value of 0.7
    // gives half opacity.
    const float c = -(n * f.dir);
    if (c <= f.cosFadeStart)
      return false;
    if (c < f.cosFadeEnd)
      a = (c - f.cosFadeStart) / (f.cosFadeEnd - f.cosFadeStart);
  }
  // Not clamped at fadeDist: sizes 1 and 3 with fadeDist 100 give 4 at distance 150.
  size = f.nearSize + (f.farSize - f.nearSize) * dist / f.fadeDist;
  // With fadeDist 100 and maxDist 200, distance 150 halves the opacity. The divisor is positive,
  // as dist lies between the two.
  if (dist > f.fadeDist)
    a *= (f.maxDist - dist) / (f.maxDist - f.fadeDist);
  if (f.randomFlicker)
    a *= float(rand() & 0x7FFF) * f.flickerAmp / 32767.f + f.flickerBase;
  else if (f.flickerPeriod != 0)
    a *= sinf(6.2831853f * timeMs / (1000.f * f.flickerPeriod)) * f.flickerAmp + f.flickerBase;
  return true;
}

void draw_run(BaseTexture *texture, int flares)
{
  // The vertices must be unlocked before the draw; three flares make 12 vertices and 6 triangles.
  legacy_flare_list->vb->unlock();
  Driver3d::settex(0, texture);
  Driver3d::drawind(Driver3d::PRIM_TRILIST, 0, flares * 4, 0, flares * 2);
}
} // namespace

void render_flares()
{
  LegacyFlareList *list = legacy_flare_list;
  if (!list || list->count <= 0 || !list->flares)
    return;
  set_up_states();
  const int fogMode = Driver3d::get_fog_mode();
  if (fogMode)
    Driver3d::set_fog_mode(0);
  list->curTime = float(getCurTime());
  Driver3d::setind(list->ib, 0);
  Driver3d::setvsrc(0, list->vb, sizeof(FlareVertex));

  const TMatrix &cam = frame_camera_itm;
  FlareVertex *out = nullptr;
  int inRun = 0;
  BaseTexture *runTexture = nullptr;
  for (int i = 0; i < list->count; i++)
  {
    const LegacyFlare &f = list->flares[i];
    // Only neighbours are merged, which keeps the list's order: visible textures A, B, A take
    // three draws.
    if (inRun && f.texture != runTexture)
    {
      draw_run(runTexture, inRun);
      inRun = 0;
    }
    float a, size, dist;
    Point3 n;
    // On false, size and n may be unset.
    if (!flare_opacity(f, cam.col[3], list->curTime, a, size, n, dist))
      continue;
    // Locking waits for a visible flare, so no lock is left open when all are rejected. Each run
    // starts again at the front of the buffer.
    if (!inRun)
    {
      void *p = nullptr;
      if (!list->vb->lock(0, 0, &p, 0))
        MVU_FATAL("Driver3d error:\n%s", Driver3d::get_last_error());
      out = static_cast<FlareVertex *>(p);
      runTexture = f.texture;
    }
    // The camera's own axes make the sprite face it; size is half a side.
    const Point3 c = f.pos - n * f.pullToCamera, r = cam.col[0] * size, u = cam.col[1] * size;
    // 0.5 gives 128, and values just below 1 give 255, so the result fits its byte. NaN gives 0.
    const uint32_t alpha = !(a > 0) ? 0u : a >= 1 ? 255u : uint32_t(256.f * a);
    const E3DCOLOR col((f.color.u & 0xFFFFFF) | alpha << 24);
    FlareVertex *v = out + inRun * 4;
    v[0] = {c - r + u, col, 0, 1};
    v[1] = {c - r - u, col, 0, 0};
    v[2] = {c + r + u, col, 1, 1};
    v[3] = {c + r - u, col, 1, 0};
    inRun++;
  }
  // The loop draws a run only when another texture follows, so the last one is still waiting.
  if (inRun)
  {
    Driver3d::set_z_enable(true);
    draw_run(runTexture, inRun);
  }
  if (fogMode)
    Driver3d::set_fog_mode(fogMode);
  Driver3d::set_z_write(true);
}
