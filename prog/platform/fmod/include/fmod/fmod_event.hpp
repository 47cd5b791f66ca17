// FMOD Event System stand-in: event projects, categories, groups, events, parameters and reverbs over
// the FMOD Ex stand-in. The vendor's ".fev" format cannot be read: a project is our own data-block
// text at the same path (see eventProject.h). Callbacks arrive only inside EventSystem::update.
#pragma once
#include <fmod/fmod.hpp>

typedef unsigned int FMOD_EVENT_MODE;
typedef unsigned int FMOD_EVENT_INITFLAGS;

enum : FMOD_EVENT_MODE
{
  FMOD_EVENT_DEFAULT = 0x0,
  FMOD_EVENT_NONBLOCKING = 0x1,
  FMOD_EVENT_INFOONLY = 0x4,
};
#define EVENT_INFOONLY FMOD_EVENT_INFOONLY

#define FMOD_EVENT_INIT_NORMAL 0x0

enum FMOD_EVENT_CALLBACKTYPE
{
  FMOD_EVENT_CALLBACKTYPE_SYNCPOINT,
  FMOD_EVENT_CALLBACKTYPE_SOUNDDEF_START,
  FMOD_EVENT_CALLBACKTYPE_SOUNDDEF_END,
  FMOD_EVENT_CALLBACKTYPE_STOLEN,        // 3: the instance was taken for another playback
  FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED, // 4: it finished or was stopped
};

enum FMOD_EVENT_PROPERTY
{
  FMOD_EVENTPROPERTY_VOLUME,
  FMOD_EVENTPROPERTY_PITCH,
  FMOD_EVENTPROPERTY_3D_MINDISTANCE,
  FMOD_EVENTPROPERTY_3D_MAXDISTANCE,
  FMOD_EVENTPROPERTY_MAX_PLAYBACKS,
  FMOD_EVENTPROPERTY_FADEOUT, // milliseconds
  FMOD_EVENTPROPERTY_COUNT
};

struct FMOD_EVENT_INFO
{
  int memoryused;
  int positionms;
  int lengthms; // -1 for a looping event
  int channelsplaying;
  int instancesactive;
  int maxwavebanks;
};

enum FMOD_EVENT_STATE
{
  FMOD_EVENT_STATE_READY = 0x1,
  FMOD_EVENT_STATE_PLAYING = 0x8,
  FMOD_EVENT_STATE_INFOONLY = 0x40,
};

namespace FMOD
{
class Event;
class EventGroup;
class EventCategory;
class EventParameter;
class EventReverb;
class EventProject;
}
typedef FMOD::Event FMOD_EVENT;

typedef FMOD_RESULT (*FMOD_EVENT_CALLBACK)(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *param1,
  void *param2, void *userdata);

struct FMOD_EVENT_LOADINFO;

namespace FMOD
{
class EventSystem
{
public:
  FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void *extradriverdata,
    FMOD_EVENT_INITFLAGS eventflags = FMOD_EVENT_INIT_NORMAL);
  // Releases the projects and the FMOD Ex System it owns.
  FMOD_RESULT release();
  // Delivers finished and stolen callbacks, then updates the FMOD Ex System.
  FMOD_RESULT update();
  FMOD_RESULT setMediaPath(const char *path);
  FMOD_RESULT load(const char *name, FMOD_EVENT_LOADINFO *loadinfo, EventProject **project);
  FMOD_RESULT getSystemObject(System **system);
  FMOD_RESULT getVersion(unsigned int *version);
  FMOD_RESULT getCategory(const char *name, EventCategory **category);
  // "project/group/subgroup" or "group/subgroup" of a loaded project.
  FMOD_RESULT getGroup(const char *name, bool cacheevents, EventGroup **group);
  // "group/subgroup/event".
  FMOD_RESULT getEvent(const char *name, FMOD_EVENT_MODE mode, Event **event);
  FMOD_RESULT getReverb(const char *name, EventReverb **reverb);
  FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR *pos, const FMOD_VECTOR *vel,
    const FMOD_VECTOR *forward, const FMOD_VECTOR *up);

protected:
  EventSystem() = default;
};

FMOD_RESULT EventSystem_Create(EventSystem **eventsystem);

class EventProject
{
public:
  FMOD_RESULT getNumEvents(int *numevents);
};

class EventCategory
{
public:
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float *volume);
  FMOD_RESULT setMute(bool mute);
  FMOD_RESULT getMute(bool *mute);
};

class EventGroup
{
public:
  FMOD_RESULT getEvent(const char *name, FMOD_EVENT_MODE mode, Event **event);
  // A playable instance (or, with FMOD_EVENT_INFOONLY, the event's info handle). When max playbacks
  // are in use the oldest is stolen, or FMOD_ERR_EVENT_FAILED when the event says "fail".
  FMOD_RESULT getEventByIndex(int index, FMOD_EVENT_MODE mode, Event **event);
  FMOD_RESULT getNumEvents(int *numevents);
};

// A handle: an instance stolen, finished or stopped answers FMOD_ERR_INVALID_HANDLE.
class Event
{
public:
  FMOD_RESULT getInfo(int *index, char **name, FMOD_EVENT_INFO *info);
  FMOD_RESULT start();
  FMOD_RESULT stop(bool immediate = false);
  FMOD_RESULT setCallback(FMOD_EVENT_CALLBACK callback, void *userdata);
  FMOD_RESULT set3DAttributes(const FMOD_VECTOR *position, const FMOD_VECTOR *velocity,
    const FMOD_VECTOR *orientation = nullptr);
  FMOD_RESULT getParameter(const char *name, EventParameter **parameter);
  // Index -1 is the primary parameter.
  FMOD_RESULT getParameterByIndex(int index, EventParameter **parameter);
  FMOD_RESULT getNumParameters(int *numparameters);
  FMOD_RESULT getParentGroup(EventGroup **group);
  FMOD_RESULT getCategory(EventCategory **category);
  FMOD_RESULT getPropertyByIndex(int propertyindex, void *value, bool this_instance = false);
  // A user property of the event (a float); FMOD_ERR_EVENT_NOTFOUND when the event has none of that name.
  FMOD_RESULT getProperty(const char *propertyname, void *value, bool this_instance = false);
  FMOD_RESULT getState(FMOD_EVENT_STATE *state);
  FMOD_RESULT setVolume(float volume);

private:
  Event() = delete;
};

class EventParameter
{
public:
  FMOD_RESULT getInfo(int *index, char **name);
  FMOD_RESULT getRange(float *rangemin, float *rangemax);
  FMOD_RESULT setValue(float value);
  FMOD_RESULT getValue(float *value);
  // Releases the parameter's sustain point: the event plays out and finishes.
  FMOD_RESULT keyOff();

private:
  EventParameter() = delete;
};

// One reverb is active at a time: activating one switches the previous one off.
class EventReverb
{
public:
  FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES *props);
  FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES *props);
  FMOD_RESULT setActive(bool active);
  FMOD_RESULT getActive(bool *active);
};
} // namespace FMOD
