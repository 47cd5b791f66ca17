/*
 * Runs a fixed pool of ribbons fed from outside. getNewTrailId claims a slot, addTrailPoint passes
 * points to that slot's ring, update drifts and expires them, and render turns a ring of two or
 * more points into a strip. The claim lasts only until the next update; after that a slot counts
 * as busy only while its ring holds points, so the first point has to arrive before that update.
 */
#include "trailFx.h"

#include "fxBlob.h"
#include "fxColor.h"

#include <algorithm>

namespace
{
// Shared by the instances of the class: render draws one strip before buildStrip overwrites it
// with the next.
FxStripScratch scratch;
} // namespace

void TrailFx::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/TrailFx", 122, "TrailFxEffect::loadParamsData"});
  const FxLoaderScope paramsScope = blob.version(4, {"prog/commonFx/commonFxGame/TrailFx_decl", 34, "TrailFxParams::load"});
  TrailFxParams &p = params;
  p.maxTrails = blob.pool();
  p.maxPoints = blob.pool();
  p.length = blob.f32();
  p.frames = blob.i32();
  p.uScale = blob.f32();
  p.uScrollSpeed = blob.f32();
  p.intensity = blob.f32();
  p.shader.load(blob);
  // At least 2, so the step divides by 1 or more. A length of 2 s with 5 points gives a step of
  // 0.5 s; the extra slot leaves room for the expired point that the ring keeps at its tail.
  const int d = std::max(p.maxPoints, 2);
  blob.checkPoolTotal(int64_t(p.maxTrails) * (d + 1));
  trails.resize(size_t(p.maxTrails));
  for (TrailFxTrail &t : trails)
    t.ring.reset(d + 1, p.length / float(d - 1));
  scratch.grow(d);
}

int TrailFx::getNewTrailId(const float color[4], int frame)
{
  // When no slot is free the result is -1, which addTrailPoint ignores.
  for (int i = 0; i < int(trails.size()); i++)
  {
    TrailFxTrail &t = trails[size_t(i)];
    if (t.ring.count > 0 || t.taken)
      continue;
    t.color[0] = color[0], t.color[1] = color[1], t.color[2] = color[2];
    const bool additive = params.shader.shader == 1 || params.shader.shader == 2;
    t.alpha = uint8_t(fx_byte(color[3] * (additive ? params.intensity / 4 : 1.f)));
    const float rows = float(std::max(params.frames, 1));
    t.vStart = float(frame) / rows;
    t.vEnd = float(frame + 1) / rows;
    t.uOffset = 0;
    // The ring is still empty here, so without this mark a second call before the first point
    // would hand out the same slot.
    t.taken = true;
    return i;
  }
  return -1;
}

void TrailFx::addTrailPoint(int trailId, const Point3 &pos, const Point3 &velocity, const Point3 &halfWidth)
{
  if (trailId >= 0 && trailId < int(trails.size()))
    trails[size_t(trailId)].ring.addPoint(pos, velocity, halfWidth);
}

void TrailFx::update(float dt)
{
  for (TrailFxTrail &t : trails)
  {
    t.taken = false;
    for (int i = 0; i < t.ring.count; i++)
      t.ring.point(i).pos = t.ring.point(i).pos + t.ring.point(i).vel * dt;
    t.ring.expire(dt, params.length);
    t.uOffset += params.uScrollSpeed * dt;
  }
}

int TrailFx::buildStrip(const TrailFxTrail &t) const
{
  const TrailPointRing &r = t.ring;
  // Needs a ring that is not empty, since point(n - 1) is read below; render guarantees it.
  const int n = std::min(r.count, int(scratch.verts.size()) / 2);
  const float k = FxInterface::get_fx_scale();
  const E3DCOLOR color(uint32_t(t.alpha) << 24 | fx_byte(t.color[0] * k) << 16 | fx_byte(t.color[1] * k) << 8 |
    fx_byte(t.color[2] * k));
  const float oldest = r.time - r.point(n - 1).time;
  // While the tail is younger than the length, u is stretched over the tail's age, so the texture
  // already spans the whole ribbon. With a length of 2 s and an oldest point of 0.5 s, a point
  // aged 0.25 s gets half of uScale; once the tail has expired, an age of 1 s does.
  const float span = oldest > 0 && oldest <= params.length ? oldest : params.length;
  for (int i = 0; i < n; i++)
  {
    const TrailPoint &p = r.point(i);
    const float u = std::min(1.f, (r.time - p.time) / span) * params.uScale - t.uOffset;
    scratch.verts[size_t(2 * i)] = {p.pos - p.halfWidth, color, Point2(u, t.vEnd)};
    scratch.verts[size_t(2 * i + 1)] = {p.pos + p.halfWidth, color, Point2(u, t.vStart)};
  }
  return n;
}

void TrailFx::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT || !FxInterface::get_buffer())
    return;
  FxInterface::start_render();
  FxInterface::set_blend_mode(params.shader.shader);
  FxInterface::set_texture(params.shader.texture, 0);
  for (const TrailFxTrail &t : trails)
    if (t.ring.count > 1)
      scratch.draw(buildStrip(t));
  FxInterface::end_render();
}
