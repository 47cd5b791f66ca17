/*
 * Supplies start positions, normals and velocities for particles from a sphere, cylinder or box,
 * along with quick root and normalise helpers and the reference counting of emitters. An effect
 * loads its emitter through fx_load_std_emitter, places it with setParam and passes three random
 * numbers to getEmitData for each particle. The same numbers give the same result, because the
 * emitter draws none itself.
 */
#include "stdEmitter.h"

#include "fxBlob.h"

#include <debug/mvu_fatal.h>

#include <math.h>
#include <string.h>
#include <xmmintrin.h>

namespace
{
constexpr float TWO_PI = 6.2831853f;

// The processor's estimate (12 bits) and one Newton step: about 1e-6 off.
float fast_rsqrt(float a)
{
  const float x = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(a)));
  return x * (3.f - a * x * x) * 0.5f;
}
} // namespace

// The test keeps zero out of the estimate, where infinity times zero would give NaN; negative
// input gives 0.
float fx_fast_sqrt(float a) { return a > 0 ? a * fast_rsqrt(a) : 0.f; }

Point3 fx_fast_normalize(const Point3 &v)
{
  const float l2 = v * v;
  return l2 > 0 ? v * fast_rsqrt(l2) : Point3();
}

void BaseParticleEmitter::delRef()
{
  if (refCount <= 0)
    MVU_FATAL("BUG: ref_count already 0 %s %X", "BaseParticleEmitter", unsigned(uintptr_t(this)));
  if (--refCount == 0)
    delete this;
}

// The new reference is taken before the old one is dropped, so passing the emitter already held
// does not delete it.
void fx_hold_emitter(BaseParticleEmitter *&held, BaseParticleEmitter *e)
{
  if (e)
    e->addRef();
  if (held)
    held->delRef();
  held = e;
}

void fx_load_std_emitter(BaseParticleEmitter *&held, FxBlobReader &blob)
{
  // A new object rather than a reload in place, so others holding the old emitter keep it
  // unchanged.
  StdEmitter *e = new StdEmitter;
  fx_hold_emitter(held, e);
  e->load(blob);
}

BaseParticleEmitter *StdEmitter::clone() { return new StdEmitter(*this); }

void StdEmitter::loadParamsData(const void *params, int size, EffectRefResolver *resolver)
{
  FxBlobReader blob(params, size, resolver);
  load(blob);
}

void StdEmitter::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {"prog/commonFx/commonFxGame/StdEmitter_decl", 31, "StdEmitterParams::load"});
  radius = blob.f32();
  height = blob.f32();
  width = blob.f32();
  depth = blob.f32();
  volume = blob.flag();
  geometry = blob.i32();
}

void StdEmitter::setParam(unsigned id, void *value)
{
  if (id == HUID_TM)
  {
    tm = *static_cast<const TMatrix *>(value);
    // Cached without scale, so getEmitData can turn normals without stretching them.
    for (int k = 0; k < 3; k++)
      normTm[k] = fx_fast_normalize(tm.col[k]);
  }
  else if (id == HUID_VELOCITY)
    velocity = *static_cast<const Point3 *>(value);
}

void *StdEmitter::getParam(unsigned id, void *value)
{
  if (id == HUID_TM)
    *static_cast<TMatrix *>(value) = tm;
  else if (id == HUID_VELOCITY)
    *static_cast<Point3 *>(value) = velocity;
  return nullptr;
}

void StdEmitter::getEmitData(Point3 &pos, Point3 &normal, Point3 &vel, float r1, float r2, float r3)
{
  Point3 p, n;
  switch (geometry)
  {
    case SPHERE:
    {
      // Height is even in r2 and k is the matching ring radius: r2 0.5 gives height 0 and k 1.
      const float phi = TWO_PI * r1, k = 2.f * fx_fast_sqrt((1.f - r2) * r2);
      n = Point3(k * cosf(phi), k * sinf(phi), 1.f - 2.f * r2);
      // With volume set, r3 0.25 gives half the radius.
      p = n * (volume ? radius * fx_fast_sqrt(r3) : radius);
      break;
    }
    case CYLINDER:
    {
      const float phi = TWO_PI * r1, c = cosf(phi), s = sinf(phi);
      n = Point3(c, 0, s);
      if (volume)
      {
        // The root spreads points evenly over the disc, as area grows with the square of the
        // radius.
        const float rho = radius * fx_fast_sqrt(r2);
        p = Point3(rho * c, (r3 - 0.5f) * height, rho * s);
      }
      else
        p = Point3(radius * c, (r2 - 0.5f) * height, radius * s);
      break;
    }
    case BOX:
      // The box is centred on the origin and filled whatever volume says.
      p = Point3((r1 - 0.5f) * width, (r2 - 0.5f) * height, (r3 - 0.5f) * depth);
      n = Point3(0, 1, 0);
      break;
    default: break;
  }
  pos = tm * p;
  normal = normTm[0] * n.x + normTm[1] * n.y + normTm[2] * n.z;
  vel = velocity;
}

void StdEmitter::getEmitterSphere(Point3 &centre, float &r)
{
  centre = tm.col[3];
  r = radius;
}
