// SoundEvent: the game's handle on one event of the project: where it lives (group and index), a
// playing instance made on demand, 3-D position, parameters and key-off forwarded to it; the instance
// is forgotten as soon as FMOD finishes or steals it. Inert when the event is not in the project.
#pragma once
#include <math/mvu_math3d.h>
#include <fmod/fmod_event.hpp>

class SoundEvent
{
public:
  // With an event name: group path and name; without one: the event's full path.
  SoundEvent(const char *path, const char *event_name);
  SoundEvent(const SoundEvent &other); // the copy has no instance of its own
  SoundEvent &operator=(const SoundEvent &) = delete;
  virtual ~SoundEvent();

  void play();
  void stop();
  void keyOff(int parameter_index);
  void set3DAttributes(const Point3 &position, const Point3 &velocity);
  int getParamId(const char *name); // -2 when nothing plays or the parameter is missing
  void setParam(int parameter_index, float value);
  FMOD::Event *getEvent(); // the instance, else an info-only handle; null when invalid

  bool isValid() const { return eventIndex >= 0; }
  bool isPlaying() const { return instance != nullptr; }

protected:
  FMOD::Event *instance = nullptr;
  FMOD::EventGroup *group = nullptr;
  int eventIndex = -1;
  int64_t lastStealTime = -1000; // 64 bits: the clock passes 2^31 ms after 25 days

  void forget();
  static FMOD_RESULT onEventCallback(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata);
};

// The clock of the steal window, in milliseconds (getCurTime; tests may replace it).
extern int64_t (*sound_event_clock)();

// The script class "SoundEvent": constructor (group path, optional event name), play, stop, keyOff,
// set3DAttributes, getParamId, setParam.
void register_sound_event_class();

inline FMOD_VECTOR to_fmod(const Point3 &p) { return {p.x, p.y, p.z}; }
