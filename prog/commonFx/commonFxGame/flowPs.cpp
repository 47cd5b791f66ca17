/*
 * Runs a fixed pool of particles from parameter blob to drawn quads. Loading sizes the pool and
 * derives the emission rate; each update first spawns into ended slots, or restarts the whole pool
 * for a burst, and then moves what is alive. Rendering rebuilds the quads from the particles, quad
 * i belonging to particle i, so both arrays must keep the same length. A particle is alive while
 * its timeLeft is above zero, and spawning, finishing and drawing all rest on that test.
 */
#include "flowPs.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <float.h>
#include <math.h>

namespace
{
constexpr float PI = 3.14159265f, TWO_PI = 6.2831855f;
const char *const DECL = "prog/commonFx/commonFxGame/FlowPs_decl";
} // namespace

void FlowPs::loadParamsData(const void *data, int size_, EffectRefResolver *resolver)
{
  // Taken before the fields are overwritten, to tell below whether the pool must be rebuilt. A
  // life set through setParam counts as the old one.
  const float oldLife = particleLife;
  const int oldMax = maxParticles;
  FxBlobReader blob(data, size_, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/FlowPs", 91, "FlowPsEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(2, {DECL, 100, "FlowPsParams::load"});
    framesX = blob.i32();
    framesY = blob.i32();
    color.load(blob, 2, {DECL, 33, "FlowPsColor::load"});
    {
      const FxLoaderScope sizeScope = blob.version(1, {DECL, 58, "FlowPsSize::load"});
      scale = blob.f32();
      stretch = blob.f32();
      blob.cubic(size.c);
    }
    // The list order is the order of these fourteen floats in the blob, so it must not be
    // rearranged.
    for (float *f : {&particleLife, &particleLifeVar, &randomVel, &normalVel, &velocity.x, &velocity.y, &velocity.z,
           &gravity, &drag, &rotation, &spin, &spinDrag, &randomPhase, &animSpeed})
      *f = blob.f32();
    maxParticles = blob.pool();
    rnd.seed = blob.i32();
    texture = blob.texture();
    shader = blob.i32();
    sorted = blob.flag();
    useColorMult = blob.flag();
    burst = blob.flag();
    spawnScale = blob.f32();
  }
  loadEmitter(blob);
  // The blob gives spin in turns per second; angles are kept in radians, so 0.5 becomes about
  // 3.14.
  spin *= TWO_PI;
  // At least one column and row, as buildQuads divides by both and takes a remainder by framesX.
  framesX = framesX < 1 ? 1 : framesX;
  framesY = framesY < 1 ? 1 : framesY;
  // With pool size and life unchanged, live particles and the current spawn rate survive a reload.
  // Otherwise the rate is what refills the pool once per lifetime: 100 particles living 2 seconds
  // give 50 per second.
  if (maxParticles != oldMax || particleLife != oldLife || particles.size() != size_t(maxParticles))
  {
    particles.assign(size_t(maxParticles), FlowParticle());
    quads.assign(size_t(maxParticles), FxQuad());
    order.clear();
    baseRate = spawnRate = particleLife != 0 ? float(maxParticles) / particleLife : 0.f;
    spawnAcc = 0;
  }
  // Every load arms the burst again, even when the pool was kept.
  burstDone = false;
}

void FlowPs::setParam(unsigned id, void *value)
{
  if (setCommonParam(id, value))
    return;
  switch (id)
  {
    case HUID_STARTPHASE: startPhase = *static_cast<const float *>(value); break;
    case HUID_RANDOMPHASE: randomPhase = *static_cast<const float *>(value); break;
    case HUID_BURST:
      // Zero marks the burst as done, so a waiting one does not fire; any other value ends all
      // particles and lets the next update fire it again.
      burstDone = !*static_cast<const uint8_t *>(value);
      if (*static_cast<const uint8_t *>(value))
        for (FlowParticle &p : particles)
          p.timeLeft = 0;
      break;
    case HUID_LIFE:
    {
      const float life = *static_cast<const float *>(value);
      particleLife = life;
      const float rate = life != 0 ? float(maxParticles) / life : 0.f;
      // A longer life lowers the rate, a shorter one never lifts it above baseRate: with 100
      // particles and a base of 50, life 4 gives 25 and life 1 gives 50, not 100. This replaces a
      // rate set through HUID_SPAWN_RATE.
      spawnRate = rate < baseRate ? rate : baseRate;
      break;
    }
    default: break;
  }
}

void *FlowPs::getParam(unsigned id, void *value)
{
  void *result;
  if (getCommonParam(id, value, result))
    return result;
  if (id != HUID_FINISHED)
    return nullptr;
  bool alive = false;
  for (const FlowParticle &p : particles)
    alive = alive || p.timeLeft > 0;
  return finishedParam(value, alive);
}

void FlowPs::startParticle(FlowParticle &p, BaseParticleEmitter *e, float u0, float u1, float u2)
{
  Point3 pos, normal, ev;
  e->getEmitData(pos, normal, ev, u0, u1, u2);
  p.pos = pos;
  // Drawn into locals because C++ leaves the evaluation order of arguments open; the sequence of
  // draws for a seed must stay fixed.
  const float s1 = rnd.srand(), s2 = rnd.srand(), s3 = rnd.srand();
  p.vel = fx_fast_normalize(Point3(s1, s2, s3)) * randomVel + ev + velocity + normal * normalVel;
  // The life can come out at or below zero: with particleLife 1 and particleLifeVar 2, a draw of
  // -0.6 gives -0.2, a particle that has ended at birth.
  p.timeLeft = p.lifeTime = particleLife + rnd.srand() * particleLifeVar;
  p.angle = rnd.srand() * PI * rotation;
  p.spinRate = rnd.srand() * spin;
  p.phase = rnd.urand() * randomPhase + startPhase;
}

void FlowPs::emitParticles(BaseParticleEmitter *e, float count)
{
  if (!e || !(count > 0))
    return;
  // The fraction carries over between calls: two frames adding 0.8 each spawn nothing, then one
  // particle, and leave 0.6.
  spawnAcc += count;
  auto ended = [](const FlowParticle &p) { return p.timeLeft <= 0; };
  freeParticles.mark(particles, ended);
  for (int placed = 0; spawnAcc >= 1; placed++)
  {
    // Once the pool is full (or a pool's worth of particles that end at once is placed) every pass
    // left takes its three emitter draws and places nothing: the passes are drained at once.
    if (placed >= maxParticles || freeParticles.full())
    {
      const float passes = floorf(spawnAcc);
      spawnAcc -= passes;
      rnd.skipPasses(passes, 3);
      break;
    }
    spawnAcc -= 1;
    const float u0 = rnd.urand(), u1 = rnd.urand(), u2 = rnd.urand();
    // Never null, since full() was false just above.
    FlowParticle *free = fx_take_slot(particles, freeParticles);
    startParticle(*free, e, u0, u1, u2);
    if (ended(*free))
      freeParticles.giveBack(size_t(free - particles.data()));
  }
}

void FlowPs::update(float dt)
{
  if (!burst)
    emitParticles(emitter, spawnRate * dt);
  else if (emitter && !burstDone)
  {
    // Set only once an emitter is there, so a burst without one stays pending. It restarts every
    // slot, live or not.
    burstDone = true;
    for (FlowParticle &p : particles)
    {
      const float u0 = rnd.urand(), u1 = rnd.urand(), u2 = rnd.urand();
      startParticle(p, emitter, u0, u1, u2);
    }
  }
  // Clamped at zero so that a long step stops a particle instead of reversing it: drag 20 over 0.1
  // s would give -1.
  const float k = fmaxf(0, 1 - drag * dt), spinK = fmaxf(0, 1 - spinDrag * dt);
  for (FlowParticle &p : particles)
  {
    if (!(p.timeLeft > 0))
      continue;
    // Position moves by the velocity from before this step's drag and gravity, so the order of
    // these lines shapes the path.
    p.pos = p.pos + p.vel * dt;
    p.vel.x *= k;
    p.vel.z *= k;
    p.vel.y = p.vel.y * k - gravity * dt;
    p.angle += p.spinRate * dt;
    p.spinRate *= spinK;
    p.timeLeft -= dt;
  }
}

void FlowPs::buildQuads()
{
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  Matrix44 vp;
  FxInterface::get_view_proj_tm(vp);
  const Point3 right = cam.col[0], up = cam.col[1], camPos = cam.col[3];
  const float k = FxInterface::get_fx_scale() * color.brightness;
  const float du = 1.f / float(framesX), dv = 1.f / float(framesY);
  const int frames = fx_atlas_frames(framesX, framesY);
  if (sorted)
    fx_keep_order(order, quads.size());
  for (size_t i = 0; i < particles.size(); i++)
  {
    const FlowParticle &p = particles[i];
    FxQuad &q = quads[i];
    if (!(p.timeLeft > 0))
    {
      // An ended particle keeps its quad, so indices still match; only the key is written and the
      // other fields hold stale values.
      q.sortKey = -FLT_MAX;
      continue;
    }
    const Point3 centre = tm * p.pos;
    q.pos = centre;
    q.sortKey = sorted ? fx_depth_key(centre, vp) : 1.f;
    // Runs from 0 at birth towards 1: 0.5 s left of 2 gives 0.75. A live particle has a lifeTime
    // above zero, so the division holds.
    const float t = 1 - p.timeLeft / p.lifeTime;
    q.color = colorAt(t, k);
    const float s = scale * size.value(t) * fxScale;
    const float a = cosf(p.angle) * s, b = sinf(p.angle) * s;
    Point3 halfRight = right * a + up * b, halfUp = right * b - up * a;
    if (stretch != 0)
    {
      const Point3 d = fx_fast_normalize(camPos - centre);
      // Dividing by fxScale takes the effect's own scale back out of the transformed velocity, so
      // enlarging the effect does not lengthen the streaks.
      const Point3 v = (tm.col[0] * p.vel.x + tm.col[1] * p.vel.y + tm.col[2] * p.vel.z) * (stretch / fxScale);
      // Only motion across the line of sight stretches the sprite; the part towards the camera is
      // removed.
      const Point3 across = v - d * (d * v);
      const float len = fx_fast_sqrt(across * across);
      if (len != 0)
      {
        const Point3 n = across * (1 / len);
        // The part of each half axis along the motion grows by the factor 1 + len, the rest stays:
        // an aligned axis of 0.5 with len 2 becomes 1.5.
        halfRight = halfRight + n * ((n * halfRight) * len);
        halfUp = halfUp + n * ((n * halfUp) * len);
      }
    }
    q.axisA = halfRight;
    q.axisB = halfUp;
    // In a 4 by 4 atlas, t 0.5 at speed 1 and phase 0 gives 8, hence frame 8: column 0, row 2,
    // origin (0, 0.5).
    const int f = fx_atlas_frame(float(frames) * (t * animSpeed + p.phase), frames);
    q.tcOrigin = Point2(float(f % framesX) * du, float(f / framesX) * dv);
    q.tcStepA = Point2(du, 0);
    q.tcStepB = Point2(0, dv);
  }
}

void FlowPs::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT)
    return;
  buildQuads();
  fx_draw_quads(shader, texture, quads, sorted, order);
}
