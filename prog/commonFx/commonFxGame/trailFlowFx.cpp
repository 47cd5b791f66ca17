/*
 * Simulates and draws ribbons left behind by moving heads. Loading comes first, as it sizes one
 * point ring per trail and sets the spawn rates. Each update starts trails, by rate or all at once
 * as a burst, then moves the points, lets live heads drop new ones and expires old ones. A trail
 * outlives its head: its slot is free again only when its ring is empty. Rendering turns each ring
 * into a camera-facing strip in a scratch buffer shared by all instances, so a strip must be drawn
 * before the next is built.
 */
#include "trailFlowFx.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"
#include "stdFxShaderParams.h"

#include <algorithm>
#include <math.h>

namespace
{
const char *const DECL = "prog/commonFx/commonFxGame/TrailFlowFx_decl";
FxStripScratch scratch;
} // namespace

void TrailFlowFx::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  // Saved before the reads overwrite them, to decide at the end whether live trails survive a
  // reload.
  const int oldTrails = maxTrails, oldSegments = segments;
  const float oldDuration = duration, oldLife = headLife;
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/TrailFlowFx", 193, "TrailFlowFxEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(2, {DECL, 96, "TrailFlowFxParams::load"});
    maxTrails = blob.pool();
    segments = blob.pool();
    duration = blob.f32();
    stripes = std::max(1, blob.i32());
    texRepeat = blob.f32();
    scrollSpeed = blob.f32();
    color.load(blob, 1, {DECL, 34, "TrailFlowFxColor::load"});
    {
      const FxLoaderScope sizeScope = blob.version(1, {DECL, 58, "TrailFlowFxSize::load"});
      scale = blob.f32();
      blob.cubic(width.c);
    }
    for (float *f : {&headLife, &headLifeVar, &emitterVelScale, &wanderSpeed, &wanderFreq, &normalVel, &velocity.x,
           &velocity.y, &velocity.z, &gravity, &drag})
      *f = blob.f32();
    rnd.seed = blob.i32();
    StdFxShaderParams sp;
    sp.load(blob);
    texture = sp.texture;
    shader = sp.shader;
    useColorMult = sp.useColorMult;
    burst = blob.flag();
    spawnScale = blob.f32();
  }
  loadEmitter(blob);
  const int s = std::max(2, segments);
  // Multiplied in 64 bits, as two counts of 65536 already overflow 32, and checked before the
  // rings are allocated.
  blob.checkPoolTotal(int64_t(maxTrails) * (s + 1));
  // With the same sizes and times, the rings and rates are kept and only the burst is re-armed.
  // Comparing trails.size() makes a first load build its pool even if its values equal the
  // defaults.
  if (maxTrails == oldTrails && segments == oldSegments && duration == oldDuration && headLife == oldLife &&
      trails.size() == size_t(maxTrails))
  {
    burstDone = false;
    return;
  }
  trails.resize(size_t(maxTrails));
  for (FlowTrail &t : trails)
    t.ring.reset(s + 1, duration / float(s - 1));
  scratch.grow(s);
  // A slot stays busy for the head's life plus the duration of its last point, so this rate just
  // fills the pool.
  baseRate = spawnRate = headLife != 0 ? float(maxTrails) / (headLife + duration) : 0.f;
  spawnAcc = 0;
  burstDone = false;
}

void TrailFlowFx::setParam(unsigned id, void *value)
{
  if (setCommonParam(id, value))
    return;
  if (id == HUID_BURST)
  {
    burst = *static_cast<const uint8_t *>(value) != 0;
    burstDone = false;
  }
  else if (id == HUID_LIFE)
  {
    headLife = *static_cast<const float *>(value);
    // baseRate stays as the cap, so a shorter life cannot push spawning above the loaded rate.
    const float rate = headLife != 0 ? float(maxTrails) / (headLife + duration) : 0.f;
    spawnRate = std::min(rate, baseRate);
  }
}

void *TrailFlowFx::getParam(unsigned id, void *value)
{
  void *result;
  if (getCommonParam(id, value, result))
    return result;
  if (id != HUID_FINISHED)
    return nullptr;
  bool alive = false;
  for (const FlowTrail &t : trails)
    alive = alive || t.ring.count > 0;
  return finishedParam(value, alive);
}

void TrailFlowFx::addHead(FlowTrail &t, BaseParticleEmitter *e)
{
  Point3 pos, normal, ev;
  // Passing the same emitU each time ties the head to one spot of the emitter.
  e->getEmitData(pos, normal, ev, t.emitU[0], t.emitU[1], t.emitU[2]);
  // Smoothstep: 0.25 gives 0.156 and 0.5 gives 0.5. It is flat at both ends, so the direction does
  // not jerk when the target is replaced.
  const float p = t.wanderPhase, h = (3 - 2 * p) * p * p;
  const Point3 w = fx_fast_normalize(t.wanderFrom + (t.wanderTo - t.wanderFrom) * h);
  t.ring.addPoint(pos, ev * emitterVelScale + w * wanderSpeed + velocity + normal * normalVel, Point3(0, 1, 0));
}

void TrailFlowFx::startTrail(FlowTrail &t, BaseParticleEmitter *e, float u0, float u1, float u2)
{
  const int stripe = rnd.next() % stripes;
  t.stripeV0 = float(stripe) / float(stripes);
  t.stripeV1 = float(stripe + 1) / float(stripes);
  for (Point3 *w : {&t.wanderFrom, &t.wanderTo})
  {
    // Separate locals fix the order of the draws; among constructor arguments it would be
    // unspecified and could change the seeded sequence.
    const float x = rnd.srand(), y = rnd.srand(), z = rnd.srand();
    *w = fx_fast_normalize(Point3(x, y, z));
  }
  t.emitU[0] = u0, t.emitU[1] = u1, t.emitU[2] = u2;
  t.scroll = 0;
  t.wanderPhase = rnd.urand();
  t.timeLeft = t.lifeTime = headLife + rnd.srand() * headLifeVar;
  addHead(t, e);
}

void TrailFlowFx::emitParticles(BaseParticleEmitter *e, float count)
{
  // Written as a negated test so that NaN is refused too.
  if (!e || !(count > 0))
    return;
  spawnAcc += count;
  auto empty = [](const FlowTrail &t) { return t.ring.count <= 0; };
  freeTrails.mark(trails, empty);
  while (spawnAcc >= 1)
  {
    const float u0 = rnd.urand(), u1 = rnd.urand(), u2 = rnd.urand();
    FlowTrail *free = fx_take_slot(trails, freeTrails);
    if (!free)
      break;
    startTrail(*free, e, u0, u1, u2);
    if (empty(*free))
      freeTrails.giveBack(size_t(free - trails.data()));
    spawnAcc -= 1;
  }
  // With a full pool the loop leaves early; the cut keeps at most one trail waiting.
  spawnAcc = std::min(spawnAcc, 1.f);
}

void TrailFlowFx::update(float dt)
{
  if (!burst)
    emitParticles(emitter, spawnRate * dt);
  else if (emitter && !burstDone)
  {
    burstDone = true;
    for (FlowTrail &t : trails)
    {
      const float u0 = rnd.urand(), u1 = rnd.urand(), u2 = rnd.urand();
      startTrail(t, emitter, u0, u1, u2);
    }
  }
  // Held at 0 because a drag of 5 over 0.25 s would give -0.25 and reverse the motion.
  const float k = fmaxf(0, 1 - drag * dt);
  for (FlowTrail &t : trails)
  {
    for (int i = 0; i < t.ring.count; i++)
    {
      TrailPoint &p = t.ring.point(i);
      p.pos = p.pos + p.vel * dt;
      p.vel.x *= k;
      p.vel.z *= k;
      p.vel.y = p.vel.y * k - gravity * dt;
    }
    if (t.timeLeft > 0)
    {
      t.timeLeft -= dt;
      t.wanderPhase += wanderFreq * dt;
      if (t.wanderPhase >= 1)
      {
        t.wanderPhase -= floorf(t.wanderPhase);
        if (t.ring.count > 0)
        {
          t.wanderFrom = t.wanderTo;
          const float x = rnd.srand(), y = rnd.srand(), z = rnd.srand();
          Point3 to = fx_fast_normalize(Point3(x, y, z));
          const float dot = to * t.wanderFrom;
          // Mirrors a target that points away from the old one, turning a dot of -0.5 into 0.5, so
          // the blend in addHead() stays clear of zero length.
          if (dot < 0)
            to = to - t.wanderFrom * (2 * dot);
          t.wanderTo = to;
        }
      }
      if (emitter)
        addHead(t, emitter);
    }
    // This also advances the ring's clock, so it runs once per update.
    t.ring.expire(dt, duration);
    t.scroll += scrollSpeed * dt;
  }
}

int TrailFlowFx::buildStrip(const FlowTrail &t, const Point3 &camPos) const
{
  const TrailPointRing &r = t.ring;
  const int n = std::min(r.count, int(scratch.verts.size()) / 2);
  const float k = FxInterface::get_fx_scale() * color.brightness;
  const float span = r.time - r.point(n - 1).time;
  // A young trail stretches the texture over its present age; otherwise the full duration is used.
  const float g = span > 0 && span <= duration ? span : duration;
  // Extends the ribbon past its newest point, 2 * p0 - p1, so the first side uses the direction
  // from p0 to p1.
  Point3 prev = tm * (r.point(0).pos * 2 - r.point(1).pos);
  for (int i = 0; i < n; i++)
  {
    const TrailPoint &p = r.point(i);
    const float a = r.time - p.time, e = a / duration;
    const Point3 pos = tm * p.pos;
    // The cross product is at right angles to both the ribbon and the line to the camera.
    const Point3 side = fx_fast_normalize((pos - prev) % (pos - camPos)) * (scale * width.value(e) * fxScale);
    const E3DCOLOR c = colorAt(e, k);
    const float s = std::min(a / g, 1.f) * texRepeat - t.scroll;
    scratch.verts[size_t(2 * i)] = {pos - side, c, Point2(s, t.stripeV1)};
    scratch.verts[size_t(2 * i + 1)] = {pos + side, c, Point2(s, t.stripeV0)};
    prev = pos;
  }
  return n;
}

void TrailFlowFx::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT || !FxInterface::get_buffer())
    return;
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  FxInterface::start_render();
  FxInterface::set_blend_mode(shader);
  FxInterface::set_texture(texture, 0);
  // buildStrip() reads point(1), so a ring needs two points.
  for (const FlowTrail &t : trails)
    if (t.ring.count > 1)
      scratch.draw(buildStrip(t, cam.col[3]));
  FxInterface::end_render();
}
