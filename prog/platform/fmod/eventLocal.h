// Inner types of the event-system stand-in: the loaded project as live categories, groups, event
// templates with their instance pools, reverbs, and the callbacks waiting for the next update.
#pragma once
#include <fmod/fmod_event.hpp>
#include "eventProject.h"
#include "fmod_local.h"
#include <memory>
#include <unordered_map>

namespace fmodsi
{
struct CategoryImpl : FMOD::EventCategory
{
  std::string name;
  float volume = 1;
  bool mute = false;
  CategoryImpl *parent = nullptr;
  float gain() const; // volumes multiplied down from "master"; 0 when any is muted
};

struct GroupImpl;
struct EventTemplate;

enum class InstanceState
{
  Free,
  Ready,    // handed out, not started
  Playing,
  Stopping, // fading out
};

struct Instance
{
  uint64_t serial = 0;
  InstanceState state = InstanceState::Free;
  FMOD_EVENT_CALLBACK callback = nullptr;
  void *userdata = nullptr;
  std::vector<float> values;
  bool sustained = true;
  FMOD_VECTOR pos = {0, 0, 0}, vel = {0, 0, 0};
  std::vector<uint64_t> channels;
  uint64_t startOrder = 0;
  double fadeStart = 0;
  float userVolume = 1;
  uint64_t readySince = 0; // update count when handed out
};

struct EventTemplate
{
  EventDesc desc;
  GroupImpl *group = nullptr;
  int index = 0;
  CategoryImpl *category = nullptr;
  std::vector<SoundImpl *> sounds; // loaded on first use
  bool soundsLoaded = false;
  uint64_t infoSerial = 0;
  std::vector<Instance> instances;
};

struct GroupImpl : FMOD::EventGroup
{
  std::string name;
  std::vector<std::unique_ptr<GroupImpl>> groups;
  std::vector<std::unique_ptr<EventTemplate>> events;
};

struct ReverbImpl : FMOD::EventReverb
{
  std::string name;
  FMOD_REVERB_PROPERTIES props;
  bool active = false;
};

struct ProjectImpl : FMOD::EventProject
{
  std::string name;
  std::vector<std::unique_ptr<GroupImpl>> groups;
  int eventCount = 0;
};

struct PendingCallback
{
  FMOD_EVENT_CALLBACK callback;
  void *userdata;
  uint64_t serial;
  FMOD_EVENT_CALLBACKTYPE type;
};

struct EventRef
{
  EventTemplate *event;
  int instance; // -1: the info-only handle
};

struct EventSystemImpl : FMOD::EventSystem
{
  SystemImpl *system = nullptr;
  std::string mediaPath;
  std::vector<std::unique_ptr<ProjectImpl>> projects;
  std::vector<std::unique_ptr<CategoryImpl>> categories; // [0] is "master"
  std::vector<std::unique_ptr<ReverbImpl>> reverbs;
  std::unordered_map<uint64_t, EventRef> handles;
  std::vector<PendingCallback> pending;
  std::vector<std::pair<uint64_t, EventRef>> scan; // update's copy of the handles, kept for its room
  uint64_t nextSerial = 1, startOrder = 0, updates = 0;

  static EventSystemImpl *live;

  CategoryImpl *category(const std::string &name);
  GroupImpl *group(const char *path);
  EventTemplate *eventAt(const char *path);
  bool resolve(const FMOD::Event *handle, EventRef &out);
  FMOD::Event *instanceFor(EventTemplate &t, FMOD_EVENT_MODE mode, FMOD_RESULT &result);
  FMOD::Event *infoHandle(EventTemplate &t);
  void freeInstance(EventTemplate &t, Instance &in, FMOD_EVENT_CALLBACKTYPE why);
  void stopVoices(Instance &in);
  void applyGains(EventTemplate &t, Instance &in, float fade);
  void applyAllGains();
  void loadSounds(EventTemplate &t);
  std::string mediaFile(const std::string &name) const;
  void buildCategory(const CategoryDesc &desc, CategoryImpl *parent);
  void releaseAll();
};

inline FMOD::Event *event_handle(uint64_t serial) { return reinterpret_cast<FMOD::Event *>(uintptr_t(serial)); }
inline uint64_t event_serial(const FMOD::Event *e) { return uint64_t(reinterpret_cast<uintptr_t>(e)); }
// A parameter handle: the event's serial and the parameter's index.
inline FMOD::EventParameter *param_handle(uint64_t serial, int index)
{
  return reinterpret_cast<FMOD::EventParameter *>(uintptr_t(serial << 6 | uint64_t(index)));
}

float curve_value(const std::vector<CurvePoint> &curve, float at);
bool has_sustain(const EventDesc &d);
// A sustained event loops until its sustain point is keyed off; others as the event says.
bool loops(const EventTemplate &t, const Instance &in);
} // namespace fmodsi
