/*
 * Blends the active reverb between two presets by how closed in the space above the camera is.
 * init pairs each listed property's two preset values with a pointer into working; update writes
 * the blend through those pointers and hands the whole structure to FMOD. update uses reverb
 * unchecked, so it may run only after init has returned true.
 */
#include "soundReverb.h"
#include "soundWorld.h"
#include <sound/mvu_fmodSound.h>
#include <cmath>
#include <cstddef>

namespace
{
// Unit vectors: straight up, and four leaning 30 degrees from it towards the corners.
const Point3 reverb_ray_dirs[5] = {{0, 1, 0}, {-0.353553f, 0.866025f, -0.353553f}, {-0.353553f, 0.866025f, 0.353553f},
  {0.353553f, 0.866025f, -0.353553f}, {0.353553f, 0.866025f, 0.353553f}};
const float ray_reach = 20.0f;
const float dead_band = 0.05f;

#define MVU_FIELD(f) offsetof(FMOD_REVERB_PROPERTIES, f)
const size_t int_fields[] = {MVU_FIELD(Environment), MVU_FIELD(Room), MVU_FIELD(RoomHF), MVU_FIELD(RoomLF),
  MVU_FIELD(Reflections), MVU_FIELD(Reverb)};
const size_t float_fields[] = {MVU_FIELD(EnvSize), MVU_FIELD(EnvDiffusion), MVU_FIELD(RoomRolloffFactor),
  MVU_FIELD(DecayTime), MVU_FIELD(DecayHFRatio), MVU_FIELD(ReflectionsDelay), MVU_FIELD(ReverbDelay),
  MVU_FIELD(Diffusion), MVU_FIELD(Density), MVU_FIELD(HFReference), MVU_FIELD(LFReference)};
#undef MVU_FIELD

// The offset must be that of a member of type T, which is why ints and floats have separate lists.
template <class T>
T &field(FMOD_REVERB_PROPERTIES &p, size_t offset)
{
  return *reinterpret_cast<T *>(reinterpret_cast<char *>(&p) + offset);
}
} // namespace

SoundReverb::~SoundReverb()
{
  if (reverb)
    reverb->setActive(false);
}

bool SoundReverb::init()
{
  if (!fmod_event_system)
    return false;
  FMOD::EventReverb *tunnelReverb = nullptr;
  FMOD_REVERB_PROPERTIES tunnel = {};
  if (fmod_event_system->getReverb("tunnel", &tunnelReverb) != FMOD_OK || tunnelReverb->getProperties(&tunnel) != FMOD_OK)
    return false;
  if (fmod_event_system->getReverb("city", &reverb) != FMOD_OK || reverb->getProperties(&working) != FMOD_OK)
  {
    reverb = nullptr;
    return false;
  }
  // The city value is copied here, before update starts overwriting working.
  for (size_t offset : int_fields)
    ints.push_back({field<int>(working, offset), field<int>(tunnel, offset), &field<int>(working, offset)});
  for (size_t offset : float_fields)
    floats.push_back({field<float>(working, offset), field<float>(tunnel, offset), &field<float>(working, offset)});
  reverb->setActive(true);
  lastK = 0;
  return true;
}

void SoundReverb::update(float, const TMatrix &camera)
{
  SoundWorld &world = sound_world();
  float sum = 0;
  for (const Point3 &dir : reverb_ray_dirs)
  {
    float distance = ray_reach;
    int material = -1;
    world.traceRay(camera.col[3], dir, distance, material);
    sum += distance;
  }
  // Five misses sum to 100 and give 0; a sum of 70 gives 0.45; about 33 or less gives the full
  // tunnel.
  float k = fminf(1.0f, (1.0f - sum / 100.0f) * 1.5f);
  // The comparison is with the last applied blend, so a slow drift still adds up to a change.
  // Written negated, it also returns on a NaN.
  if (!(fabsf(k - lastK) > dead_band))
    return;
  lastK = k;
  for (Pair<int> &p : ints)
    *p.field = int(float(p.city) * (1 - k) + float(p.tunnel) * k);
  for (Pair<float> &p : floats)
    *p.field = (1 - k) * p.city + k * p.tunnel;
  reverb->setProperties(&working);
  reverb->setActive(true);
}
