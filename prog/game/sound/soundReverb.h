// SoundReverb: the world's reverb follows how enclosed the camera is. Five short rays upwards; the
// more of them hit nearby, the further the active "city" preset blends towards "tunnel".
#pragma once
#include <math/mvu_math3d.h>
#include <fmod/fmod_event.hpp>
#include <vector>

class SoundReverb
{
public:
  SoundReverb() = default;
  virtual ~SoundReverb();
  SoundReverb(const SoundReverb &) = delete;
  SoundReverb &operator=(const SoundReverb &) = delete;

  // False without an event system or when either preset is missing.
  bool init();
  void update(float dt, const TMatrix &camera);
  float blend() const { return lastK; }

private:
  template <class T>
  struct Pair
  {
    T city, tunnel;
    T *field;
  };
  std::vector<Pair<int>> ints;
  std::vector<Pair<float>> floats;
  FMOD_REVERB_PROPERTIES working = {};
  FMOD::EventReverb *reverb = nullptr;
  float lastK = 0;
};
