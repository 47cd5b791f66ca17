/*
 * Implements the event system's public calls over projects read from event-project files. init
 * creates the sound system and the master category and sets EventSystemImpl::live; load then reads
 * a description and builds categories, groups and event templates from it, which the getEvent
 * calls find by path, name or index and pass to instanceFor. Categories and reverbs are shared by
 * all loaded projects, while groups belong to their project. Category, group and reverb objects
 * reach the system through live, so their changes act on the sound only while it is set.
 */
#include "eventLocal.h"
#include "output.h"
#include <osApiWrappers/mvu_basePath.h>
#include <cstring>

namespace fmodsi
{
EventSystemImpl *EventSystemImpl::live = nullptr;

// Multiplies the volumes from this category up to the root, and one muted ancestor silences all
// below it. A 0.5 category under a 0.8 master gives 0.4.
float CategoryImpl::gain() const
{
  float g = 1;
  for (const CategoryImpl *c = this; c; c = c->parent)
  {
    if (c->mute)
      return 0;
    g *= c->volume;
  }
  return g;
}

CategoryImpl *EventSystemImpl::category(const std::string &name)
{
  for (auto &c : categories)
    if (c->name == name)
      return c.get();
  return nullptr;
}

// Merges one category tree into the shared list. A name that already exists keeps its volume and
// parent, and new children named under it are added there. The parent pointers stay valid as the
// list grows because each category is a separate heap object.
void EventSystemImpl::buildCategory(const CategoryDesc &desc, CategoryImpl *parent)
{
  CategoryImpl *c = category(desc.name);
  if (!c)
  {
    categories.push_back(std::make_unique<CategoryImpl>());
    c = categories.back().get();
    c->name = desc.name;
    c->volume = desc.volume;
    c->parent = parent;
  }
  for (const CategoryDesc &child : desc.children)
    buildCategory(child, c);
}

namespace
{
// Splits at both kinds of slash and drops empty parts, so "/guns//rifle/" gives guns and rifle.
// The terminating zero counts as a separator, which is what stores the last part.
std::vector<std::string> split_path(const char *path)
{
  std::vector<std::string> parts;
  std::string part;
  for (const char *p = path;; p++)
  {
    if (*p == '/' || *p == '\\' || !*p)
    {
      if (!part.empty())
        parts.push_back(part);
      part.clear();
      if (!*p)
        break;
    }
    else
      part += *p;
  }
  return parts;
}

GroupImpl *find_child(const std::vector<std::unique_ptr<GroupImpl>> &list, const std::string &name)
{
  for (auto &g : list)
    if (g->name == name)
      return g.get();
  return nullptr;
}

GroupImpl *walk(const std::vector<std::unique_ptr<GroupImpl>> &top, const std::vector<std::string> &parts, size_t from, size_t to)
{
  if (from >= to)
    return nullptr;
  GroupImpl *g = find_child(top, parts[from]);
  for (size_t i = from + 1; g && i < to; i++)
    g = find_child(g->groups, parts[i]);
  return g;
}

// "project/group/..." or "group/..." over the parts [0, count).
GroupImpl *find_group(EventSystemImpl &es, const std::vector<std::string> &parts, size_t count)
{
  // Projects are tried in load order. For "main/guns", a project called main is first searched for
  // a group guns, then for a top group main with a child guns. A project's name alone names no
  // group, hence count > 1.
  for (auto &p : es.projects)
  {
    if (count > 1 && p->name == parts[0])
      if (GroupImpl *g = walk(p->groups, parts, 1, count))
        return g;
    if (GroupImpl *g = walk(p->groups, parts, 0, count))
      return g;
  }
  return nullptr;
}

// Copies a described group and its children into g, adding the number of events to eventCount. g
// must not move afterwards, since its templates keep its address; the categories must exist
// already, since each template looks its own up by name.
void build_group(EventSystemImpl &es, const GroupDesc &desc, GroupImpl &g, int &eventCount)
{
  g.name = desc.name;
  for (const GroupDesc &child : desc.groups)
  {
    g.groups.push_back(std::make_unique<GroupImpl>());
    build_group(es, child, *g.groups.back(), eventCount);
  }
  for (const EventDesc &e : desc.events)
  {
    auto t = std::make_unique<EventTemplate>();
    t->desc = e;
    t->group = &g;
    // Taken before the push, so index is the template's position in g.events, which
    // EventGroup::getEvent relies on.
    t->index = int(g.events.size());
    t->category = es.category(e.category);
    t->instances.resize(e.maxPlaybacks);
    t->infoSerial = es.nextSerial++;
    // The raw pointer survives the move below: moving the unique_ptr leaves the template where it
    // is.
    es.handles[t->infoSerial] = {t.get(), -1};
    g.events.push_back(std::move(t));
    eventCount++;
  }
}

// "sounds/main.fev" gives "main"; only the last extension is cut, so "main.v2.fev" gives
// "main.v2".
std::string base_name(const char *path)
{
  const char *slash = strrchr(path, '/');
  std::string name = slash ? slash + 1 : path;
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

GroupImpl *EventSystemImpl::group(const char *path)
{
  std::vector<std::string> parts = split_path(path);
  return parts.empty() ? nullptr : find_group(*this, parts, parts.size());
}

// The last part is the event and the ones before it lead to its group, so a path of one part finds
// nothing.
EventTemplate *EventSystemImpl::eventAt(const char *path)
{
  std::vector<std::string> parts = split_path(path);
  if (parts.size() < 2)
    return nullptr;
  GroupImpl *g = find_group(*this, parts, parts.size() - 1);
  if (!g)
    return nullptr;
  for (auto &t : g->events)
    if (t->desc.name == parts.back())
      return t.get();
  return nullptr;
}

std::string EventSystemImpl::mediaFile(const std::string &name) const
{
  if (mediaPath.empty())
    return name;
  char last = mediaPath.back();
  return mediaPath + (last == '/' || last == '\\' ? "" : "/") + name;
}

void EventSystemImpl::loadSounds(EventTemplate &t)
{
  if (t.soundsLoaded)
    return;
  // Set before the files are opened, so an event whose sounds fail to load is not tried again on
  // each call.
  t.soundsLoaded = true;
  FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_SOFTWARE | (t.desc.is3d ? FMOD_3D : FMOD_2D);
  for (const std::string &file : t.desc.sounds)
  {
    std::string path = mediaFile(file);
    const char *found = find_file_in_base_paths(path.c_str());
    FMOD::Sound *sound = nullptr;
    // A file that cannot be opened is left out, so t.sounds can be shorter than desc.sounds and
    // the indices need not match.
    if (system->createSound(found ? found : path.c_str(), mode, nullptr, &sound) == FMOD_OK)
      t.sounds.push_back(static_cast<SoundImpl *>(sound));
  }
}

void EventSystemImpl::releaseAll()
{
  // Projects go first because their templates point at categories.
  projects.clear();
  reverbs.clear();
  categories.clear();
  handles.clear();
  pending.clear();
}
} // namespace fmodsi

using fmodsi::EventSystemImpl;

FMOD_RESULT FMOD::EventSystem_Create(EventSystem **eventsystem)
{
  if (!eventsystem)
    return FMOD_ERR_INVALID_PARAM;
  *eventsystem = new EventSystemImpl;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::init(int maxchannels, FMOD_INITFLAGS flags, void *extradriverdata, FMOD_EVENT_INITFLAGS)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (es.system)
    return FMOD_ERR_INITIALIZED;
  System *system = nullptr;
  System_Create(&system);
  // A nonzero result is an error. es.system is still null here, so init can be called again after
  // a failure.
  if (FMOD_RESULT r = system->init(maxchannels, flags, extradriverdata))
  {
    system->release();
    return r;
  }
  es.system = static_cast<fmodsi::SystemImpl *>(system);
  // master exists before any project, so its volume and mute can be set ahead of the first load;
  // buildCategory then finds it and keeps them.
  es.categories.push_back(std::make_unique<fmodsi::CategoryImpl>());
  es.categories[0]->name = "master";
  EventSystemImpl::live = &es;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::release()
{
  EventSystemImpl *es = static_cast<EventSystemImpl *>(this);
  es->releaseAll();
  if (es->system)
    es->system->release();
  if (EventSystemImpl::live == es)
    EventSystemImpl::live = nullptr;
  delete es;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::setMediaPath(const char *path)
{
  static_cast<EventSystemImpl &>(*this).mediaPath = path ? path : "";
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::load(const char *name, FMOD_EVENT_LOADINFO *, EventProject **project)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (project)
    *project = nullptr;
  if (!name)
    return FMOD_ERR_INVALID_PARAM;
  if (!es.system)
    return FMOD_ERR_UNINITIALIZED;
  fmodsi::ProjectDesc desc;
  std::string path = es.mediaFile(name);
  if (FMOD_RESULT r = fmodsi::read_event_project_file(path.c_str(), desc))
    return r;
  auto p = std::make_unique<fmodsi::ProjectImpl>();
  p->name = desc.name.empty() ? fmodsi::base_name(name) : desc.name;
  // Checked before anything is added, so a refused load leaves the categories, reverbs and handles
  // as they were.
  for (auto &loaded : es.projects)
    if (loaded->name == p->name)
      return FMOD_ERR_INITIALIZED; // already loaded
  // Categories come before groups because build_group looks each event's category up by name. The
  // reader has already made sure that the name is in this project's tree.
  es.buildCategory(desc.master, nullptr);
  for (const fmodsi::GroupDesc &g : desc.groups)
  {
    p->groups.push_back(std::make_unique<fmodsi::GroupImpl>());
    fmodsi::build_group(es, g, *p->groups.back(), p->eventCount);
  }
  for (const fmodsi::ReverbDesc &r : desc.reverbs)
  {
    bool known = false;
    // The first reverb loaded under a name wins; a later one of that name is skipped.
    for (auto &have : es.reverbs)
      known = known || have->name == r.name;
    if (known)
      continue;
    es.reverbs.push_back(std::make_unique<fmodsi::ReverbImpl>());
    es.reverbs.back()->name = r.name;
    es.reverbs.back()->props = r.props;
  }
  es.projects.push_back(std::move(p));
  if (project)
    *project = es.projects.back().get();
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getSystemObject(System **system)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  *system = es.system;
  return es.system ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT FMOD::EventSystem::getVersion(unsigned int *version)
{
  if (!version)
    return FMOD_ERR_INVALID_PARAM;
  *version = FMOD_VERSION;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getCategory(const char *name, EventCategory **category)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!name || !category)
    return FMOD_ERR_INVALID_PARAM;
  // Only the last part is looked up, since category names are unique: "master/sfx/guns" and "guns"
  // give the same category.
  std::vector<std::string> parts = fmodsi::split_path(name);
  *category = parts.empty() ? nullptr : es.category(parts.back());
  return *category ? FMOD_OK : FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventSystem::getGroup(const char *name, bool cacheevents, EventGroup **group)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!name || !group)
    return FMOD_ERR_INVALID_PARAM;
  fmodsi::GroupImpl *g = es.group(name);
  *group = g;
  if (!g)
    return FMOD_ERR_EVENT_NOTFOUND;
  // Only the group's own events are loaded here; those of its child groups are not.
  if (cacheevents)
    for (auto &t : g->events)
      es.loadSounds(*t);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventSystem::getEvent(const char *name, FMOD_EVENT_MODE mode, Event **event)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!name || !event)
    return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  fmodsi::EventTemplate *t = es.eventAt(name);
  if (!t)
    return FMOD_ERR_EVENT_NOTFOUND;
  FMOD_RESULT r = FMOD_OK;
  *event = es.instanceFor(*t, mode, r);
  return r;
}

FMOD_RESULT FMOD::EventSystem::getReverb(const char *name, EventReverb **reverb)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!name || !reverb)
    return FMOD_ERR_INVALID_PARAM;
  *reverb = nullptr;
  for (auto &r : es.reverbs)
    if (r->name == name)
      *reverb = r.get();
  return *reverb ? FMOD_OK : FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventSystem::set3DListenerAttributes(int listener, const FMOD_VECTOR *pos, const FMOD_VECTOR *vel,
  const FMOD_VECTOR *forward, const FMOD_VECTOR *up)
{
  EventSystemImpl &es = static_cast<EventSystemImpl &>(*this);
  if (!es.system)
    return FMOD_ERR_UNINITIALIZED;
  return es.system->set3DListenerAttributes(listener, pos, vel, forward, up);
}

FMOD_RESULT FMOD::EventProject::getNumEvents(int *numevents)
{
  if (!numevents)
    return FMOD_ERR_INVALID_PARAM;
  *numevents = static_cast<fmodsi::ProjectImpl *>(this)->eventCount;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::setVolume(float volume)
{
  auto &c = static_cast<fmodsi::CategoryImpl &>(*this);
  // Clamps to 0..1: 1.5 is stored as 1 and -0.2 as 0. NaN fails the first comparison and becomes
  // 0.
  c.volume = volume > 0 ? (volume < 1 ? volume : 1) : 0;
  if (EventSystemImpl::live)
    EventSystemImpl::live->applyAllGains();
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getVolume(float *volume)
{
  if (!volume)
    return FMOD_ERR_INVALID_PARAM;
  *volume = static_cast<fmodsi::CategoryImpl &>(*this).volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::setMute(bool mute)
{
  static_cast<fmodsi::CategoryImpl &>(*this).mute = mute;
  if (EventSystemImpl::live)
    EventSystemImpl::live->applyAllGains();
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventCategory::getMute(bool *mute)
{
  if (!mute)
    return FMOD_ERR_INVALID_PARAM;
  *mute = static_cast<fmodsi::CategoryImpl &>(*this).mute;
  return FMOD_OK;
}

// Turns the name into an index and leaves the rest to getEventByIndex, including the check for a
// live system.
FMOD_RESULT FMOD::EventGroup::getEvent(const char *name, FMOD_EVENT_MODE mode, Event **event)
{
  auto &g = static_cast<fmodsi::GroupImpl &>(*this);
  if (!name || !event)
    return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  for (auto &t : g.events)
    if (t->desc.name == name)
      return getEventByIndex(t->index, mode, event);
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT FMOD::EventGroup::getEventByIndex(int index, FMOD_EVENT_MODE mode, Event **event)
{
  auto &g = static_cast<fmodsi::GroupImpl &>(*this);
  if (!event)
    return FMOD_ERR_INVALID_PARAM;
  *event = nullptr;
  if (index < 0 || index >= int(g.events.size()))
    return FMOD_ERR_INVALID_PARAM;
  if (!EventSystemImpl::live)
    return FMOD_ERR_UNINITIALIZED;
  FMOD_RESULT r = FMOD_OK;
  *event = EventSystemImpl::live->instanceFor(*g.events[index], mode, r);
  return r;
}

FMOD_RESULT FMOD::EventGroup::getNumEvents(int *numevents)
{
  if (!numevents)
    return FMOD_ERR_INVALID_PARAM;
  *numevents = int(static_cast<fmodsi::GroupImpl &>(*this).events.size());
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventReverb::getProperties(FMOD_REVERB_PROPERTIES *props)
{
  if (!props)
    return FMOD_ERR_INVALID_PARAM;
  *props = static_cast<fmodsi::ReverbImpl &>(*this).props;
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventReverb::setProperties(const FMOD_REVERB_PROPERTIES *props)
{
  auto &r = static_cast<fmodsi::ReverbImpl &>(*this);
  if (!props)
    return FMOD_ERR_INVALID_PARAM;
  r.props = *props;
  // An inactive reverb only stores the values; setActive applies them later.
  if (r.active && EventSystemImpl::live)
    fmodsi::apply_reverb(*EventSystemImpl::live->system, &r.props);
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventReverb::setActive(bool active)
{
  auto &r = static_cast<fmodsi::ReverbImpl &>(*this);
  EventSystemImpl *es = EventSystemImpl::live;
  if (!es)
    return FMOD_ERR_UNINITIALIZED;
  if (active)
  {
    // The system has a single reverb slot, so one reverb is active at a time. The loop clears r as
    // well, so its own flag is set afterwards.
    for (auto &other : es->reverbs)
      other->active = false;
    r.active = true;
    fmodsi::apply_reverb(*es->system, &r.props);
  }
  else if (r.active)
  {
    // Only the active reverb switches the effect off; deactivating an inactive one leaves the
    // running reverb alone.
    r.active = false;
    fmodsi::apply_reverb(*es->system, nullptr);
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::EventReverb::getActive(bool *active)
{
  if (!active)
    return FMOD_ERR_INVALID_PARAM;
  *active = static_cast<fmodsi::ReverbImpl &>(*this).active;
  return FMOD_OK;
}
