/*
 * Looks an event up once, in the constructor, and makes an FMOD instance from the stored group and
 * index on each play. While instance is set, FMOD holds this object as the callback's user data,
 * so stop, keyOff and the callback all let go through forget, which clears the callback before the
 * pointer. Calls that need an instance return quietly without one. A steal also blocks play for a
 * short time.
 */
#include "soundEvent.h"
#include <sound/mvu_fmodSound.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_timer.h>
#include <fmod/fmod_errors.h>

namespace
{
int64_t engine_clock() { return getCurTime(); }
const int steal_window_ms = 233;
} // namespace

int64_t (*sound_event_clock)() = engine_clock;

SoundEvent::SoundEvent(const char *path, const char *event_name)
{
  if (!fmod_event_system || !path)
    return;
  FMOD::Event *info = nullptr;
  if (event_name && *event_name)
  {
    if (fmod_event_system->getGroup(path, true, &group) != FMOD_OK)
    {
      group = nullptr;
      return;
    }
    // On failure the group stays set; eventIndex of -1 alone makes the handle invalid, and play
    // and getEvent both test it.
    if (group->getEvent(event_name, FMOD_EVENT_INFOONLY, &info) != FMOD_OK || info->getInfo(&eventIndex, nullptr, nullptr) != FMOD_OK)
      eventIndex = -1;
    return;
  }
  if (fmod_event_system->getEvent(path, FMOD_EVENT_INFOONLY, &info) != FMOD_OK ||
      info->getInfo(&eventIndex, nullptr, nullptr) != FMOD_OK || info->getParentGroup(&group) != FMOD_OK)
  {
    eventIndex = -1;
    group = nullptr;
  }
}

// lastStealTime is not copied either, so the copy may play at once even if the other was just
// stolen.
SoundEvent::SoundEvent(const SoundEvent &other) : group(other.group), eventIndex(other.eventIndex) {}

SoundEvent::~SoundEvent() { stop(); }

// Needs a non-null instance; the callers check or have just compared it.
void SoundEvent::forget()
{
  instance->setCallback(nullptr, nullptr);
  instance = nullptr;
}

void SoundEvent::play()
{
  if (instance || eventIndex < 0 || !group)
    return;
  // The limit is inclusive: after a steal at 5000, play is refused up to 5233 and works from 5234.
  // The initial -1000 lets a new handle play even at clock 0.
  if (sound_event_clock() - lastStealTime <= steal_window_ms)
    return;
  FMOD_RESULT r = group->getEventByIndex(eventIndex, FMOD_EVENT_DEFAULT, &instance);
  if (r != FMOD_OK)
  {
    instance = nullptr;
    // Every playback in use and the event says "fail": nothing plays this time.
    if (r == FMOD_ERR_EVENT_FAILED)
      return;
    MVU_FATAL("EventGroup::getEventByIndex() failed.\nError = '%s'\ngrp = %p, evtId = %d", FMOD_ErrorString(r),
      static_cast<void *>(group), eventIndex);
  }
  // Registered before the start, so that no ending of the instance can go unreported.
  instance->setCallback(onEventCallback, this);
  instance->start();
}

void SoundEvent::stop()
{
  if (!instance)
    return;
  FMOD::Event *e = instance;
  // Forgotten first, so that the stop cannot call back into this object; false lets the event's
  // fade-out run.
  forget();
  e->stop(false);
}

void SoundEvent::keyOff(int parameter_index)
{
  if (!instance)
    return;
  FMOD::EventParameter *p = nullptr;
  if (instance->getParameterByIndex(parameter_index, &p) == FMOD_OK)
    p->keyOff();
  forget(); // it runs out by itself
}

void SoundEvent::set3DAttributes(const Point3 &position, const Point3 &velocity)
{
  if (!instance)
    return;
  FMOD_VECTOR pos = to_fmod(position), vel = to_fmod(velocity);
  instance->set3DAttributes(&pos, &vel, nullptr);
}

int SoundEvent::getParamId(const char *name)
{
  FMOD::EventParameter *p = nullptr;
  int index = -2;
  // setParam ignores -2, so callers may pass this result on unchecked.
  if (!instance || instance->getParameter(name, &p) != FMOD_OK || p->getInfo(&index, nullptr) != FMOD_OK)
    return -2;
  return index;
}

void SoundEvent::setParam(int parameter_index, float value)
{
  FMOD::EventParameter *p = nullptr;
  if (parameter_index == -2 || !instance)
    return;
  if (instance->getParameterByIndex(parameter_index, &p) == FMOD_OK)
    p->setValue(value);
}

FMOD::Event *SoundEvent::getEvent()
{
  if (instance)
    return instance;
  FMOD::Event *info = nullptr;
  if (eventIndex < 0 || !group || group->getEventByIndex(eventIndex, FMOD_EVENT_INFOONLY, &info) != FMOD_OK)
    return nullptr;
  return info;
}

FMOD_RESULT SoundEvent::onEventCallback(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata)
{
  SoundEvent *self = static_cast<SoundEvent *>(userdata);
  if ((type != FMOD_EVENT_CALLBACKTYPE_STOLEN && type != FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED) || !self ||
      self->instance != event)
    return FMOD_OK;
  self->forget();
  // Only a steal opens the window; after a normal finish play may start again at once.
  if (type == FMOD_EVENT_CALLBACKTYPE_STOLEN)
    self->lastStealTime = sound_event_clock();
  return FMOD_OK;
}
