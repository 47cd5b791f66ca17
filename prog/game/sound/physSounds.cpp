/*
 * Turns physics contacts into impact and sliding sounds, one pair for each surface material.
 * Contacts reported during a frame only raise that frame's peaks; the update then starts, adjusts
 * or stops the events and clears the peaks. FMOD callbacks drop the pointer when an event ends or
 * its voice is stolen. Every object lists itself at construction so that one call can update them
 * all.
 */
#include "physSounds.h"
#include "soundEvent.h"
#include "soundWorld.h"
#include <sound/mvu_fmodSound.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <algorithm>
#include <cmath>

namespace
{
const char *const config_file = "config/phys_sounds.blk";

std::vector<PhysSounds *> &phys_sounds()
{
  static std::vector<PhysSounds *> list; // in creation order
  return list;
}

// Looks up the event's index without creating a playable instance. On failure the index is -1,
// which turns this sound off for the material.
void find_event(const DataBlock *b, FMOD::EventGroup *&group, int &index)
{
  if (!b || !fmod_event_system)
    return;
  if (fmod_event_system->getGroup(b->getStr("group", ""), true, &group) != FMOD_OK)
  {
    group = nullptr;
    return;
  }
  FMOD::Event *info = nullptr;
  if (group->getEvent(b->getStr("event", ""), FMOD_EVENT_INFOONLY, &info) != FMOD_OK ||
      info->getInfo(&index, nullptr, nullptr) != FMOD_OK)
    index = -1;
}

void forget(FMOD::Event *&e, bool stop)
{
  if (!e)
    return;
  // The callback is removed before the stop, so stopping cannot call back into an owner that is
  // being changed or destroyed.
  e->setCallback(nullptr, nullptr);
  if (stop)
    e->stop(false);
  e = nullptr;
}
} // namespace

PhysSounds::PhysSounds(const char *block_name)
{
  DataBlock config(config_file);
  const DataBlock *kind = config.getBlockByName(block_name);
  // Listed only once it is sure to be made: a fatal error that returns (as in tests) leaves no
  // half-made object in the list for the next update.
  if (!kind)
    MVU_FATAL("No '%s' block in %s", block_name, config_file);
  phys_sounds().push_back(this);
  SoundWorld &world = sound_world();
  // Entries are indexed by material id. A material without a block keeps its place, so that the
  // ids still match.
  entries.resize(std::max(0, world.materialCount()));
  for (int id = 0; id < int(entries.size()); id++)
  {
    const char *name = world.materialName(id);
    const DataBlock *material = kind->getBlockByName(name ? name : "");
    if (!material)
      continue;
    find_event(material->getBlockByName("hit"), entries[id].hitGroup, entries[id].hitIndex);
    find_event(material->getBlockByName("slide"), entries[id].slideGroup, entries[id].slideIndex);
  }
}

PhysSounds::~PhysSounds()
{
  for (PhysSoundEntry &e : entries)
  {
    forget(e.hit, true);
    forget(e.slide, true);
  }
  auto &list = phys_sounds();
  list.erase(std::find(list.begin(), list.end(), this));
}

void PhysSounds::addContact(const Point3 &position, float impact, float slide_speed, float, int material_id)
{
  if (material_id < 0 || material_id >= int(entries.size()))
    return;
  PhysSoundEntry &e = entries[material_id];
  // Impacts of 1 or less are ignored, as are all impacts while the material's last hit still
  // sounds. Of the rest, the strongest in the frame counts.
  if (e.hitIndex >= 0 && !e.hit && fabsf(impact) > 1.0f)
    e.frameImpact = std::max(e.frameImpact, fabsf(impact));
  if (e.slideIndex >= 0)
    e.frameSlide = std::max(e.frameSlide, slide_speed);
  // The position is that of the frame's latest contact with this material.
  e.contactPos = position;
}

void PhysSounds::startHit(PhysSoundEntry &e)
{
  if (e.hitGroup->getEventByIndex(e.hitIndex, FMOD_EVENT_DEFAULT, &e.hit) != FMOD_OK)
  {
    e.hit = nullptr;
    return;
  }
  e.hit->start();
  e.hit->setCallback(onHitCallback, this);
  FMOD_VECTOR pos = to_fmod(e.contactPos);
  e.hit->set3DAttributes(&pos, nullptr, nullptr);
  FMOD::EventParameter *primary = nullptr;
  float lo = 0, hi = 0;
  // Index -1 is the event's primary parameter. An impact of 20 gives 72, but with a range up to 50
  // it is held at 49.
  if (e.hit->getParameterByIndex(-1, &primary) == FMOD_OK && primary->getRange(&lo, &hi) == FMOD_OK)
    primary->setValue(std::min(e.frameImpact * 3.6f, hi - 1));
}

void PhysSounds::updateSlide(PhysSoundEntry &e)
{
  // The average is read before this frame's value goes in, so a new slide is first heard one
  // update later.
  float a = e.slideRing.average();
  e.slideRing.add(e.frameSlide);
  if (a < 0.1f)
    forget(e.slide, true); // its callback goes first: it could outlive this object
  else
  {
    // Starting takes an average above 0.5 but stopping takes one below 0.1, so a slide wavering
    // between the two does not switch on and off.
    if (!e.slide && a > 0.5f && e.slideTimer <= 0)
    {
      if (e.slideGroup->getEventByIndex(e.slideIndex, FMOD_EVENT_DEFAULT, &e.slide) == FMOD_OK)
      {
        e.slide->setCallback(onSlideCallback, this);
        e.slide->start();
      }
      else
        e.slide = nullptr;
    }
    if (e.slide)
    {
      FMOD::EventParameter *primary = nullptr;
      if (e.slide->getParameterByIndex(-1, &primary) == FMOD_OK)
        primary->setValue(a * 3.6f);
      FMOD_VECTOR pos = to_fmod(e.contactPos);
      e.slide->set3DAttributes(&pos, nullptr, nullptr);
    }
  }
  // Without the reset an old peak would keep the slide going after contact ends; now zeros enter
  // the ring and the average falls.
  e.frameSlide = 0;
}

void PhysSounds::update(float dt)
{
  for (PhysSoundEntry &e : entries)
  {
    if (e.hitTimer > 0)
      e.hitTimer -= dt;
    if (e.slideTimer > 0)
      e.slideTimer -= dt;
    if (!e.hit && e.hitIndex >= 0 && e.frameImpact > 0 && e.hitTimer <= 0)
      startHit(e);
    // Cleared even when no hit was started, so an impact during the waiting time is dropped, not
    // played late. The value -1 also fails the test above when the next frame has no contact.
    e.frameImpact = -1.0f;
    if (e.slideIndex >= 0)
      updateSlide(e);
  }
}

namespace
{
// The member pointer selects hit or slide, so one search serves both callbacks.
PhysSoundEntry *owner_of(std::vector<PhysSoundEntry> &entries, FMOD::Event *PhysSoundEntry::*which, FMOD_EVENT *event)
{
  for (PhysSoundEntry &e : entries)
    if (e.*which == event)
      return &e;
  return nullptr;
}
} // namespace

FMOD_RESULT PhysSounds::onHitCallback(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata)
{
  if (type != FMOD_EVENT_CALLBACKTYPE_STOLEN && type != FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED)
    return FMOD_OK;
  PhysSoundEntry *e = owner_of(static_cast<PhysSounds *>(userdata)->entries, &PhysSoundEntry::hit, event);
  if (!e)
    return FMOD_OK;
  // The event has already ended, so only the callback and the pointer are cleared, without a stop.
  forget(e->hit, false);
  // A stolen voice means FMOD ran short of them, so this material waits 0.3 s before its next hit.
  // After a normal finish it may sound again at once.
  if (type == FMOD_EVENT_CALLBACKTYPE_STOLEN)
    e->hitTimer = 0.3f;
  return FMOD_OK;
}

FMOD_RESULT PhysSounds::onSlideCallback(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata)
{
  if (type != FMOD_EVENT_CALLBACKTYPE_STOLEN && type != FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED)
    return FMOD_OK;
  PhysSoundEntry *e = owner_of(static_cast<PhysSounds *>(userdata)->entries, &PhysSoundEntry::slide, event);
  if (!e)
    return FMOD_OK;
  forget(e->slide, false);
  // A slide would otherwise restart on the next update and compete for a voice again, so it waits
  // 0.5 s.
  if (type == FMOD_EVENT_CALLBACKTYPE_STOLEN)
    e->slideTimer = 0.5f;
  return FMOD_OK;
}

void update_phys_sounds(float dt)
{
  for (PhysSounds *p : phys_sounds())
    p->update(dt);
}
