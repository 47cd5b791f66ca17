/*
 * Plays events from fixed pools of instances, each driving a set of voices in the sound system. An
 * event pointer is really a serial number looked up in the handles map, so a stale one fails to
 * resolve instead of being dereferenced. An instance goes from Free to Ready when handed out, to
 * Playing on start, perhaps through Stopping while it fades, and back to Free. Volume, pitch and
 * pan are recomputed by applyGains from the event, its parameters and its category. Finish and
 * steal callbacks are only queued when an instance is freed; update delivers them after its scan.
 */
#include "eventLocal.h"
#include <algorithm>
#include <cmath>

namespace fmodsi
{
// Interpolates linearly between points, which must be sorted by position, and holds the end values
// outside them. With points (0, 0.2) and (10, 1.0), position 5 gives 0.2 + 0.8 * 5 / 10 = 0.6. An
// empty curve gives 1, which leaves a product unchanged.
float curve_value(const std::vector<CurvePoint> &curve, float at)
{
  if (curve.empty())
    return 1;
  if (at <= curve.front().at)
    return curve.front().value;
  for (size_t i = 1; i < curve.size(); i++)
    if (at <= curve[i].at)
    {
      const CurvePoint &a = curve[i - 1], &b = curve[i];
      float span = b.at - a.at;
      return span > 0 ? a.value + (b.value - a.value) * (at - a.at) / span : b.value;
    }
  return curve.back().value;
}

bool has_sustain(const EventDesc &d)
{
  return std::any_of(d.params.begin(), d.params.end(), [](const ParamDesc &p) { return p.sustain; });
}

bool loops(const EventTemplate &t, const Instance &in) { return has_sustain(t.desc) ? in.sustained : t.desc.loop; }

// Leaves out untouched when the serial is unknown, as it is once the instance has been freed.
bool EventSystemImpl::resolve(const FMOD::Event *handle, EventRef &out)
{
  auto it = handles.find(event_serial(handle));
  if (it == handles.end())
    return false;
  out = it->second;
  return true;
}

FMOD::Event *EventSystemImpl::infoHandle(EventTemplate &t) { return event_handle(t.infoSerial); }

// Picks a slot in three steps: a free one, then one left unstarted since an earlier update, then
// the oldest if the event allows stealing. Without that permission a full pool returns null and
// FMOD_ERR_EVENT_FAILED. Info-only requests return before sounds are loaded or a slot is taken.
FMOD::Event *EventSystemImpl::instanceFor(EventTemplate &t, FMOD_EVENT_MODE mode, FMOD_RESULT &result)
{
  result = FMOD_OK;
  if (mode & FMOD_EVENT_INFOONLY)
    return infoHandle(t);
  loadSounds(t);
  Instance *pick = nullptr;
  for (Instance &in : t.instances)
    if (in.state == InstanceState::Free)
    {
      pick = &in;
      break;
    }
  if (!pick) // handed out before the last update and never started: taken back
    for (Instance &in : t.instances)
      if (in.state == InstanceState::Ready && in.readySince < updates)
      {
        freeInstance(t, in, FMOD_EVENT_CALLBACKTYPE_STOLEN);
        pick = &in;
        break;
      }
  if (!pick)
  {
    if (!t.desc.stealOldest)
    {
      result = FMOD_ERR_EVENT_FAILED;
      return nullptr;
    }
    // Age is counted from when the instance was handed out, since startOrder is assigned here and
    // not in start.
    for (Instance &in : t.instances)
      if (!pick || in.startOrder < pick->startOrder)
        pick = &in;
    freeInstance(t, *pick, FMOD_EVENT_CALLBACKTYPE_STOLEN);
  }
  Instance &in = *pick;
  // A fresh serial for each use keeps a handle to the slot's previous occupant from reaching the
  // new one.
  in.serial = nextSerial++;
  in.state = InstanceState::Ready;
  in.values.clear();
  for (const ParamDesc &p : t.desc.params)
    in.values.push_back(p.min);
  in.startOrder = ++startOrder;
  in.readySince = updates;
  // Stores the slot's index in the pool, so instances must not be reordered or removed while
  // handles refer to them.
  handles[in.serial] = {&t, int(pick - t.instances.data())};
  return event_handle(in.serial);
}

void EventSystemImpl::stopVoices(Instance &in)
{
  for (uint64_t serial : in.channels)
    if (Voice *v = system->voiceOf(channel_handle(serial)))
      system->finishVoice(*v);
  in.channels.clear();
}

// Returns a slot to the pool. The callback is queued, not called, so user code cannot run in the
// middle of a scan. Its details and the handle's removal need the old serial, so both come before
// the reset, which also makes the state Free.
void EventSystemImpl::freeInstance(EventTemplate &, Instance &in, FMOD_EVENT_CALLBACKTYPE why)
{
  if (in.callback)
    pending.push_back({in.callback, in.userdata, in.serial, why});
  handles.erase(in.serial);
  stopVoices(in);
  in = Instance();
}

// Gains multiply: event volume 0.8, user volume 0.5, no fade and category gain 0.5 give 0.2 before
// the parameter curves. Pitch curves multiply too, while pan curves add up and are clamped
// afterwards.
void EventSystemImpl::applyGains(EventTemplate &t, Instance &in, float fade)
{
  float gain = t.desc.volume * in.userVolume * fade * (t.category ? t.category->gain() : 1.0f);
  float pitch = t.desc.pitch, pan = 0;
  bool panned = false;
  for (size_t i = 0; i < t.desc.params.size() && i < in.values.size(); i++)
  {
    const ParamDesc &p = t.desc.params[i];
    gain *= curve_value(p.volume, in.values[i]);
    pitch *= curve_value(p.pitch, in.values[i]);
    // An empty curve evaluates to 1, which as a pan would mean hard right, so it has to be skipped
    // here.
    if (!p.pan.empty())
      pan += curve_value(p.pan, in.values[i]), panned = true;
  }
  // A 2-D voice is panned by its place on the listener's unit circle in front (-1 left, 1 right).
  const float angle = std::clamp(pan, -1.0f, 1.0f) * 1.5707964f;
  for (uint64_t serial : in.channels)
    if (Voice *v = system->voiceOf(channel_handle(serial)))
    {
      v->extraGain = gain;
      v->pitch = pitch;
      alSourcef(v->source, AL_PITCH, std::min(pitch, 16.0f));
      system->applyGain(*v);
      if (panned && !(v->mode & FMOD_3D))
      {
        v->pos = {sinf(angle), 0, cosf(angle)};
        system->applyPosition(*v);
      }
    }
}

// Reapplies gains across the loaded projects, walking nested groups with an explicit stack instead
// of recursion. Free instances pass through without effect because they hold no channels.
void EventSystemImpl::applyAllGains()
{
  double now = system->clockSeconds();
  for (auto &p : projects)
  {
    std::vector<GroupImpl *> stack;
    for (auto &g : p->groups)
      stack.push_back(g.get());
    while (!stack.empty())
    {
      GroupImpl *g = stack.back();
      stack.pop_back();
      for (auto &child : g->groups)
        stack.push_back(child.get());
      for (auto &t : g->events)
        for (Instance &in : t->instances)
        {
          float fade = 1;
          // With a fade-out of 500 ms, 200 ms after the stop gives 1 - 200 / 500 = 0.6. The clamp
          // covers a fade that has run out before update frees the instance.
          if (in.state == InstanceState::Stopping && t->desc.fadeOutMs > 0)
            fade = std::max(0.0f, float(1.0 - (now - in.fadeStart) * 1000.0 / t->desc.fadeOutMs));
          applyGains(*t, in, fade);
        }
    }
  }
}
} // namespace fmodsi

using fmodsi::EventRef;
using fmodsi::EventSystemImpl;
using fmodsi::Instance;
using fmodsi::InstanceState;

namespace
{
struct Live
{
  EventSystemImpl *es;
  fmodsi::EventTemplate *t;
  Instance *in; // null for the info-only handle
};

// Accepts both playable and info-only handles, leaving in null for the latter. Callers that touch
// the instance go through playable or test in themselves.
FMOD_RESULT live_event(const FMOD::Event *e, Live &out)
{
  EventSystemImpl *es = EventSystemImpl::live;
  EventRef ref;
  if (!es || !es->resolve(e, ref))
    return FMOD_ERR_INVALID_HANDLE;
  out = {es, ref.event, ref.instance >= 0 ? &ref.event->instances[ref.instance] : nullptr};
  return FMOD_OK;
}

FMOD_RESULT playable(const FMOD::Event *e, Live &out)
{
  if (FMOD_RESULT r = live_event(e, out))
    return r;
  return out.in ? FMOD_OK : FMOD_ERR_EVENT_INFOONLY;
}

struct LiveParam
{
  Live ev;
  int index;
};

// Unpacks what param_handle packed: the low 6 bits are the index, the rest the event serial.
// Serial 5 with index 3 is 323, and 323 & 63 gives 3 while 323 >> 6 gives 5. An index must
// therefore stay below 64.
FMOD_RESULT live_param(const FMOD::EventParameter *p, LiveParam &out)
{
  uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(p));
  out.index = int(bits & 63);
  if (FMOD_RESULT r = live_event(fmodsi::event_handle(bits >> 6), out.ev))
    return r;
  return out.index < int(out.ev.t->desc.params.size()) ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

// Clearing AL_LOOPING lets a source play on to its end instead of cutting it off, which is how a
// key-off releases a sustained event.
void set_looping(Live &l)
{
  bool loop = fmodsi::loops(*l.t, *l.in);
  for (uint64_t serial : l.in->channels)
    if (fmodsi::Voice *v = l.es->system->voiceOf(fmodsi::channel_handle(serial)))
      alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void apply_position(Live &l)
{
  const fmodsi::EventDesc &d = l.t->desc;
  for (uint64_t serial : l.in->channels)
    if (fmodsi::Voice *v = l.es->system->voiceOf(fmodsi::channel_handle(serial)))
    {
      // A 2-D voice keeps the position that applyGains derived from its pan.
      if (!d.is3d)
        continue;
      v->pos = l.in->pos;
      v->vel = l.in->vel;
      alSourcef(v->source, AL_REFERENCE_DISTANCE, d.minDistance);
      alSourcef(v->source, AL_MAX_DISTANCE, d.maxDistance);
      l.es->system->applyPosition(*v);
    }
}
} // namespace

FMOD_RESULT FMOD::EventSystem::update()
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!es.system)
    return FMOD_ERR_UNINITIALIZED;
  // Advanced before anything else, so unstarted instances handed out earlier become eligible for
  // reuse by instanceFor.
  es.updates++;
  double now = es.system->clockSeconds();
  // Finishing an instance changes the handles: walk a copy.
  es.scan.clear();
  for (const auto &h : es.handles)
    if (h.second.instance >= 0)
      es.scan.push_back(h);
  for (auto &[serial, ref] : es.scan)
  {
    Instance &in = ref.event->instances[ref.instance];
    // The slot may have been freed or given a new serial since the copy was taken; such an entry
    // is stale.
    if (in.serial != serial)
      continue;
    if (in.state == InstanceState::Stopping)
    {
      double fadeMs = ref.event->desc.fadeOutMs;
      // The divisor is positive because stop enters Stopping only for events with a fade-out above
      // 0.
      float fade = float(1.0 - (now - in.fadeStart) * 1000.0 / fadeMs);
      if (fade <= 0)
      {
        es.freeInstance(*ref.event, in, FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED);
        continue;
      }
      es.applyGains(*ref.event, in, fade);
    }
    if (in.state == InstanceState::Playing || in.state == InstanceState::Stopping)
    {
      // An instance ends once none of its voices sounds, even in mid-fade. One whose sounds all
      // failed to play has no channels and so finishes here as well.
      bool sounding = false;
      for (uint64_t c : in.channels)
        if (fmodsi::Voice *v = es.system->voiceOf(fmodsi::channel_handle(c)))
          sounding = sounding || es.system->voicePlaying(*v);
      if (!sounding)
        es.freeInstance(*ref.event, in, FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED);
    }
  }
  // Callbacks run here alone, one at a time; one may cancel those still waiting.
  while (!es.pending.empty())
  {
    // Copied and removed before the call, because the callback may itself add to or erase from
    // pending. Callbacks it queues are delivered in this same loop. The handle passed belongs to a
    // freed instance and no longer resolves.
    fmodsi::PendingCallback call = es.pending.front();
    es.pending.erase(es.pending.begin());
    call.callback(fmodsi::event_handle(call.serial), call.type, nullptr, nullptr, call.userdata);
  }
  return es.system->update();
}

FMOD_RESULT FMOD::Event::getInfo(int *index, char **name, FMOD_EVENT_INFO *info)
{
  Live l;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  if (index)
    *index = l.t->index;
  if (name)
    *name = l.t->desc.name.data();
  if (info)
  {
    *info = FMOD_EVENT_INFO();
    // The sounds start together, so the event lasts as long as its longest one. Before the sounds
    // are loaded the list is empty and the length is 0, or -1 for an event that loops or has a
    // sustain point.
    unsigned longest = 0;
    for (fmodsi::SoundImpl *s : l.t->sounds)
    {
      unsigned ms = 0;
      s->getLength(&ms, FMOD_TIMEUNIT_MS);
      longest = std::max(longest, ms);
    }
    info->lengthms = l.t->desc.loop || fmodsi::has_sustain(l.t->desc) ? -1 : int(longest);
    // Instances handed out but not yet started count as active too.
    for (const Instance &in : l.t->instances)
      info->instancesactive += in.state != InstanceState::Free ? 1 : 0;
    info->channelsplaying = l.in ? int(l.in->channels.size()) : 0;
  }
  return FMOD_OK;
}

// Starts the event's sounds together; one that fails to play is left out without failing the
// event. Calling it on an instance already playing or fading succeeds and changes nothing.
FMOD_RESULT FMOD::Event::start()
{
  Live l;
  if (FMOD_RESULT r = playable(this, l))
    return r;
  if (l.in->state != InstanceState::Ready)
    return FMOD_OK;
  for (fmodsi::SoundImpl *s : l.t->sounds)
  {
    FMOD::Channel *c = nullptr;
    if (l.es->system->play(s, false, &c, nullptr) == FMOD_OK)
      l.in->channels.push_back(fmodsi::channel_serial(c));
  }
  l.in->state = InstanceState::Playing;
  // Looping, position and gains are applied through the channel list, so these steps must follow
  // the loop that fills it.
  set_looping(l);
  apply_position(l);
  l.es->applyGains(*l.t, *l.in, 1);
  return FMOD_OK;
}

// Either frees the instance at once, which invalidates the handle, or begins a fade that update
// completes. A second gentle stop leaves the running fade and its start time alone, while an
// immediate one cuts it short.
FMOD_RESULT FMOD::Event::stop(bool immediate)
{
  Live l;
  if (FMOD_RESULT r = playable(this, l))
    return r;
  if (l.in->state == InstanceState::Ready)
    l.in->callback = nullptr; // never started: nothing finished
  else if (!immediate && l.t->desc.fadeOutMs > 0 && l.in->state == InstanceState::Playing)
  {
    l.in->state = InstanceState::Stopping;
    l.in->fadeStart = l.es->system->clockSeconds();
    return FMOD_OK;
  }
  else if (l.in->state == InstanceState::Stopping && !immediate)
    return FMOD_OK;
  l.es->freeInstance(*l.t, *l.in, FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::setCallback(FMOD_EVENT_CALLBACK callback, void *userdata)
{
  Live l;
  if (FMOD_RESULT r = playable(this, l))
  {
    // A handle that has gone: callbacks still waiting for it are cancelled.
    if (EventSystemImpl *es = EventSystemImpl::live)
    {
      // The serial is compared rather than resolved, since the instance is already gone. This lets
      // an owner withdraw its userdata before the next delivery.
      uint64_t serial = fmodsi::event_serial(this);
      auto &p = es->pending;
      p.erase(std::remove_if(p.begin(), p.end(), [&](const fmodsi::PendingCallback &c) { return c.serial == serial; }), p.end());
    }
    return r;
  }
  l.in->callback = callback;
  l.in->userdata = userdata;
  return FMOD_OK;
}

// The values are kept in the instance, so they can be set before start, which applies them to the
// new voices. The third vector is ignored.
FMOD_RESULT FMOD::Event::set3DAttributes(const FMOD_VECTOR *position, const FMOD_VECTOR *velocity, const FMOD_VECTOR *)
{
  Live l;
  if (FMOD_RESULT r = playable(this, l))
    return r;
  if (position)
    l.in->pos = *position;
  if (velocity)
    l.in->vel = *velocity;
  apply_position(l);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getParameter(const char *name, EventParameter **parameter)
{
  Live l;
  if (!name || !parameter)
    return FMOD_ERR_INVALID_PARAM;
  *parameter = nullptr;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  const auto &params = l.t->desc.params;
  for (size_t i = 0; i < params.size(); i++)
    if (params[i].name == name)
    {
      *parameter = fmodsi::param_handle(fmodsi::event_serial(this), int(i));
      return FMOD_OK;
    }
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::Event::getParameterByIndex(int index, EventParameter **parameter)
{
  Live l;
  if (!parameter)
    return FMOD_ERR_INVALID_PARAM;
  *parameter = nullptr;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  // -1 selects the event's primary parameter, and the result still goes through the range check
  // below.
  if (index == -1)
    index = l.t->desc.primary;
  if (index < 0 || index >= int(l.t->desc.params.size()))
    return l.t->desc.params.empty() ? FMOD_ERR_EVENT_NOTFOUND : FMOD_ERR_INVALID_PARAM;
  *parameter = fmodsi::param_handle(fmodsi::event_serial(this), index);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getNumParameters(int *numparameters)
{
  Live l;
  if (!numparameters)
    return FMOD_ERR_INVALID_PARAM;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  *numparameters = int(l.t->desc.params.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getParentGroup(EventGroup **group)
{
  Live l;
  if (!group)
    return FMOD_ERR_INVALID_PARAM;
  *group = nullptr;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  *group = l.t->group;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getCategory(EventCategory **category)
{
  Live l;
  if (!category)
    return FMOD_ERR_INVALID_PARAM;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  *category = l.t->category;
  return FMOD_OK;
}

// The index decides the type written through value: float for volume, pitch and distances, int for
// playback limit and fade-out. These are the event's own settings, so a volume set on an instance
// does not show.
FMOD_RESULT FMOD::Event::getPropertyByIndex(int propertyindex, void *value, bool)
{
  Live l;
  if (!value)
    return FMOD_ERR_INVALID_PARAM;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  const fmodsi::EventDesc &d = l.t->desc;
  switch (propertyindex)
  {
    case FMOD_EVENTPROPERTY_VOLUME: *static_cast<float *>(value) = d.volume; break;
    case FMOD_EVENTPROPERTY_PITCH: *static_cast<float *>(value) = d.pitch; break;
    case FMOD_EVENTPROPERTY_3D_MINDISTANCE: *static_cast<float *>(value) = d.minDistance; break;
    case FMOD_EVENTPROPERTY_3D_MAXDISTANCE: *static_cast<float *>(value) = d.maxDistance; break;
    case FMOD_EVENTPROPERTY_MAX_PLAYBACKS: *static_cast<int *>(value) = d.maxPlaybacks; break;
    case FMOD_EVENTPROPERTY_FADEOUT: *static_cast<int *>(value) = d.fadeOutMs; break;
    default: return FMOD_ERR_INVALID_PARAM;
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::getProperty(const char *propertyname, void *value, bool)
{
  Live l;
  if (!value || !propertyname)
    return FMOD_ERR_INVALID_PARAM;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  for (const auto &p : l.t->desc.userProperties)
    if (p.first == propertyname)
    {
      *static_cast<float *>(value) = p.second;
      return FMOD_OK;
    }
  return FMOD_ERR_EVENT_NOTFOUND;
}

// A fading instance still reports as playing.
FMOD_RESULT FMOD::Event::getState(FMOD_EVENT_STATE *state)
{
  Live l;
  if (!state)
    return FMOD_ERR_INVALID_PARAM;
  if (FMOD_RESULT r = live_event(this, l))
    return r;
  *state = !l.in ? FMOD_EVENT_STATE_INFOONLY : l.in->state == InstanceState::Ready ? FMOD_EVENT_STATE_READY : FMOD_EVENT_STATE_PLAYING;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Event::setVolume(float volume)
{
  Live l;
  if (FMOD_RESULT r = playable(this, l))
    return r;
  // Kept apart from the event's own volume, so it scales that volume and does not replace it.
  l.in->userVolume = std::max(0.0f, std::min(1.0f, volume));
  l.es->applyGains(*l.t, *l.in, 1);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::getInfo(int *index, char **name)
{
  LiveParam p;
  if (FMOD_RESULT r = live_param(this, p))
    return r;
  if (index)
    *index = p.index;
  if (name)
    *name = p.ev.t->desc.params[p.index].name.data();
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::getRange(float *rangemin, float *rangemax)
{
  LiveParam p;
  if (FMOD_RESULT r = live_param(this, p))
    return r;
  if (rangemin)
    *rangemin = p.ev.t->desc.params[p.index].min;
  if (rangemax)
    *rangemax = p.ev.t->desc.params[p.index].max;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::setValue(float value)
{
  LiveParam p;
  if (FMOD_RESULT r = live_param(this, p))
    return r;
  if (!p.ev.in)
    return FMOD_ERR_EVENT_INFOONLY;
  const fmodsi::ParamDesc &d = p.ev.t->desc.params[p.index];
  // Written as a negated comparison so that NaN also falls to the minimum. In a range of 0 to 10,
  // -3 and NaN become 0 and 12 becomes 10.
  if (!(value >= d.min))
    value = d.min;
  p.ev.in->values[p.index] = std::min(value, d.max);
  // While fading, the new value is picked up by the next update, which applies gains with the
  // right fade; applying 1 here would jump back to full volume.
  if (p.ev.in->state != InstanceState::Stopping)
    p.ev.es->applyGains(*p.ev.t, *p.ev.in, 1);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventParameter::getValue(float *value)
{
  LiveParam p;
  if (!value)
    return FMOD_ERR_INVALID_PARAM;
  if (FMOD_RESULT r = live_param(this, p))
    return r;
  *value = p.ev.in ? p.ev.in->values[p.index] : p.ev.t->desc.params[p.index].min;
  return FMOD_OK;
}

// The sustained flag belongs to the instance, so keying off one sustain parameter releases the
// whole event even if it has others. On a parameter without a sustain point the call succeeds and
// does nothing.
FMOD_RESULT FMOD::EventParameter::keyOff()
{
  LiveParam p;
  if (FMOD_RESULT r = live_param(this, p))
    return r;
  if (!p.ev.in)
    return FMOD_ERR_EVENT_INFOONLY;
  if (p.ev.t->desc.params[p.index].sustain)
  {
    p.ev.in->sustained = false;
    set_looping(p.ev);
  }
  return FMOD_OK;
}
