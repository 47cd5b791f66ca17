// PhysSounds: impacts and slides per physical material, as "config/phys_sounds.blk" names them for
// one kind of sound source ("car", "wheel_roll"): a one-shot impact event when something hits a
// material hard enough, a slide loop while something scrapes along it (with hysteresis).
#pragma once
#include "soundRing.h"
#include <math/mvu_math3d.h>
#include <fmod/fmod_event.hpp>
#include <vector>

struct PhysSoundEntry
{
  FMOD::EventGroup *hitGroup = nullptr, *slideGroup = nullptr;
  int hitIndex = -1, slideIndex = -1;
  FMOD::Event *hit = nullptr, *slide = nullptr;
  SoundRing<float, 10> slideRing;
  float frameSlide = 0;
  Point3 contactPos;
  float frameImpact = -1.0f;
  float hitTimer = 0, slideTimer = 0;
};

class PhysSounds
{
public:
  explicit PhysSounds(const char *block_name);
  virtual ~PhysSounds();
  PhysSounds(const PhysSounds &) = delete;
  PhysSounds &operator=(const PhysSounds &) = delete;

  // One contact of the physics step on a material (its id in the physical-material table).
  void addContact(const Point3 &position, float impact, float slide_speed, float ignored, int material_id);
  void update(float dt);
  const PhysSoundEntry &entry(int material_id) const { return entries[material_id]; }

private:
  std::vector<PhysSoundEntry> entries;
  void startHit(PhysSoundEntry &e);
  void updateSlide(PhysSoundEntry &e);
  static FMOD_RESULT onHitCallback(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata);
  static FMOD_RESULT onSlideCallback(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata);
};

void update_phys_sounds(float dt);
