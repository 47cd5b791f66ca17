/*
 * Copies do the work here: a clone takes over the description's values but makes its own
 * character, sound event, effect or light. The item's wtm has to be up to date before act and the
 * draw calls, because sounds, characters and effects take their place from it. An effect without a
 * batch key draws itself in each pass. One with a key holds a reference on a record in the shared
 * flare_batch table, and its render only queues it for the scene's transparent pass. The queues
 * must therefore be emptied before the items of a frame render, or that frame's flares are lost.
 */
#include "attachmentItems.h"
#include <animObjects.h>
#include <animChar/mvu_animCharacter2.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>
#include <fx/mvu_islLight.h>
#include <fx/mvu_islLightRender.h>
#include <fxPool.h>
#include <gameRes/mvu_gameResSystem.h>
#include <gameScene.h>
#include <shaders/mvu_sh3Lighting.h>
#include <shaders/mvu_shaderMesh.h>
#include <soundEvent.h>
#include <sound/mvu_fmodSound.h>
#include <fmod/fmod_event.hpp>
#include <cmath>
#include <vector>

// ---- common part

void AttachmentItem::read(const DataBlock &block)
{
  const char *n = block.getStr("name", block_name_text(block));
  // A std::string cannot be assigned a null pointer, so a missing text becomes an empty name.
  name = n ? n : "";
  descTm = block.getTm("tm", TMatrix::IDENT);
  wtm = localTm = descTm;
}

// ---- driver figure

CharacterAttachment::~CharacterAttachment()
{
  if (character)
    character->destroy();
}

// The character is cloned rather than shared, because each item destroys its own in the
// destructor.
CharacterAttachment::CharacterAttachment(const CharacterAttachment &other) : AttachmentItem(other), squash(other.squash)
{
  if (other.character)
    character = other.character->clone(true);
}

AttachmentItem *CharacterAttachment::clone() const { return new CharacterAttachment(*this); }

void CharacterAttachment::read(const DataBlock &block)
{
  AttachmentItem::read(block);
  // "createWithCar" and "defaultState" stay unread: no character exists while the set is built.
  descTm.col[0] = -descTm.col[0]; // half a turn about the item's own y axis
  descTm.col[2] = -descTm.col[2];
  // The base read stored the matrix before the half turn, so the working matrices are set again.
  // Negating two columns keeps the handedness, where negating one would mirror the figure.
  wtm = localTm = descTm;
  squash = 1.0f;
}

void CharacterAttachment::setState(const char *name)
{
  if (character)
    start_anim_state(*character, find_anim_state(*character, name));
}

void CharacterAttachment::placeCharacter(const char *resName)
{
  if (character)
    character->destroy();
  character = nullptr;
  GameResource *res = get_game_resource(resName, true);
  if (!res)
    return;
  // The item keeps a clone, so the reference on the resource goes back at once, whether or not the
  // clone succeeded.
  character = reinterpret_cast<IAnimCharacter2 *>(res)->clone(true);
  release_game_resource(res);
  if (character)
    setUpCharacter();
}

// Gives a new character a place and a pose before its first act or draw. The caller has already
// checked that character is not null.
void CharacterAttachment::setUpCharacter()
{
  character->setForceUpdate(true);
  character->resetAnimation();
  character->setTm(wtm);
  character->updateAnimation();
  character->prepareRender(true);
}

void CharacterAttachment::act(float dt, const Point3 &)
{
  if (character)
    character->act(dt);
}

void CharacterAttachment::beforeRender(const SH3Lighting *lighting)
{
  if (!character)
    return;
  // The squash is applied to a copy of the matrix, so wtm stays unscaled and the factor does not
  // build up from frame to frame. A squash of 0.5 halves the height and leaves width and length
  // alone.
  TMatrix tm = wtm;
  tm.col[1] = tm.col[1] * squash;
  character->setTm(tm);
  if (lighting)
    character->setLighting(&lighting->sh[0].r);
  character->prepareRender(false);
}

void CharacterAttachment::render()
{
  if (character)
    character->render(1.0f);
}

void CharacterAttachment::renderTrans()
{
  if (character)
    character->renderTrans(1.0f);
}

// ---- sound events

namespace
{
// The event's "maxRange" user property; false when it has none.
bool event_max_range(FMOD::Event *event, float &range)
{
  return event && event->getProperty("maxRange", &range) == FMOD_OK;
}
} // namespace

SoundAttachment::~SoundAttachment() { delete sound; }

// The range and the audible flag are not copied: createSound works them out again from the copy's
// own event.
SoundAttachment::SoundAttachment(const SoundAttachment &other) :
  AttachmentItem(other), eventName(other.eventName), groupName(other.groupName), activateAfterCreate(other.activateAfterCreate)
{
  createSound(true);
}

AttachmentItem *SoundAttachment::clone() const { return new SoundAttachment(*this); }

void SoundAttachment::read(const DataBlock &block)
{
  AttachmentItem::read(block);
  eventName = block.getStr("eventName", "");
  groupName = block.getStr("groupName", "");
  activateAfterCreate = block.getBool("activateAfterCreate", false);
  createSound(false);
}

// Without an event system sound stays null, which the other methods check for. An event with a
// range stays silent here even if activateAfterCreate is set, since act starts it.
void SoundAttachment::createSound(bool mayStart)
{
  maxRange = -1.0f;
  audible = true;
  if (!fmod_event_system)
    return;
  sound = new SoundEvent(groupName.c_str(), eventName.c_str());
  float range = 0;
  if (event_max_range(sound->getEvent(), range) && range > 0)
  {
    maxRange = range;
    audible = false; // starts when the camera comes in range
  }
  else if (activateAfterCreate && mayStart)
    sound->play();
}

void SoundAttachment::setPlaying(bool on)
{
  if (!sound)
    return;
  if (on)
    sound->play();
  else
    sound->stop();
}

bool SoundAttachment::isPlaying() const { return sound && sound->isPlaying(); }

void SoundAttachment::setParam(const char *param, float value)
{
  // An event stopped for distance gets no values, so callers have to send them again once it
  // plays.
  if (!isPlaying() || !audible)
    return;
  FMOD::EventParameter *p = nullptr;
  if (sound->getEvent()->getParameter(param, &p) == FMOD_OK)
    p->setValue(value);
}

void SoundAttachment::act(float, const Point3 &carVelocity)
{
  if (!sound)
    return;
  Point3 pos = wtm.col[3];
  if (maxRange > 0)
  {
    Point3 d = pos - current_camera_pos;
    // Squared lengths save the root: with a range of 50, a camera 40 away gives 1600 < 2500 and is
    // in range. The event is started or stopped only when this result changes, not at every step.
    bool inRange = d * d < maxRange * maxRange;
    if (inRange != audible)
    {
      audible = inRange;
      setPlaying(inRange);
    }
  }
  if (audible)
    sound->set3DAttributes(pos, carVelocity);
}

// ---- engine sound

EngineSoundAttachment::EngineSoundAttachment(const EngineSoundAttachment &other) :
  SoundAttachment(other), rpmParam(other.rpmParam), loadParam(other.loadParam), loadScale(other.loadScale)
{
  if (rpmParam < 0 && loadParam < 0)
    findParams(); // a prototype never plays: its copies find the parameters
}

AttachmentItem *EngineSoundAttachment::clone() const { return new EngineSoundAttachment(*this); }

void EngineSoundAttachment::read(const DataBlock &block)
{
  SoundAttachment::read(block);
  loadScale = block.getReal("loadScale", 0.05f);
  findParams();
  clearRings();
}

// The indices stay -1 for a parameter the event lacks or while nothing plays, and updateEngine
// tests for that before using them.
void EngineSoundAttachment::findParams()
{
  if (!isPlaying())
    return;
  FMOD::Event *e = sound->getEvent();
  FMOD::EventParameter *p = nullptr;
  if (e->getParameter("rpm", &p) == FMOD_OK)
    p->getInfo(&rpmParam, nullptr);
  p = nullptr;
  if (e->getParameter("load", &p) == FMOD_OK)
    p->getInfo(&loadParam, nullptr);
}

void EngineSoundAttachment::clearRings()
{
  for (float &x : rpmRing)
    x = 0;
  for (float &x : loadRing)
    x = 0;
  rpmPos = loadPos = 0;
  rpmSum = loadSum = smoothRpm = smoothLoad = 0;
}

void EngineSoundAttachment::updateEngine(float, float rpm, float gas, bool onGround)
{
  // smoothRpm still holds the previous call's average, so rising revs add load and falling revs
  // take it away. On the ground with gas 1, loadScale 0.05 and rpm 2 above the average, this gives
  // 0.3 + 0.5 + 0.1 = 0.9. In the air it is 0.
  float target = onGround ? 0.3f * gas + 0.5f + (rpm - smoothRpm) * loadScale : 0.0f;
  target = target < 0 ? 0 : target > 1 ? 1 : target;
  // The oldest sample leaves the sum as the new one enters, so sum and ring must change together.
  // The zeros from clearRings count as samples: a steady 3000 reads 300 after the first call and
  // 3000 after the tenth.
  rpmSum += rpm - rpmRing[rpmPos];
  rpmRing[rpmPos] = rpm;
  rpmPos = (rpmPos + 1) % RPM_RING;
  loadSum += target - loadRing[loadPos];
  loadRing[loadPos] = target;
  loadPos = (loadPos + 1) % LOAD_RING;
  smoothRpm = rpmSum / RPM_RING;
  // The load is smoothed twice, by the ring and then by 5 % per call. The step does not depend on
  // dt, so the speed of the response follows the call rate.
  smoothLoad = smoothLoad * 0.95f + (loadSum / LOAD_RING) * 0.05f;

  // The averages above are kept up even while the event is silent, so they are current when it
  // starts.
  if (!isPlaying() || !audible)
    return;
  if (rpmParam < 0 && loadParam < 0)
    findParams(); // the indices are known once an instance plays
  FMOD::Event *e = sound->getEvent();
  FMOD::EventParameter *p = nullptr;
  if (rpmParam >= 0 && e->getParameterByIndex(rpmParam, &p) == FMOD_OK)
  {
    float now = 0;
    p->getValue(&now);
    // An event without a load parameter gets a new rpm only when it is more than 100 off; one with
    // it is updated at every call.
    if (loadParam >= 0 || std::fabs(now - smoothRpm) > 100.0f)
      p->setValue(smoothRpm);
  }
  if (loadParam >= 0 && e->getParameterByIndex(loadParam, &p) == FMOD_OK)
    p->setValue(smoothLoad);
}

// ---- flare batch

namespace
{
struct BatchEntry
{
  BaseEffectObject *effect;
  bool excluded;
};
// One record serves all effects that report the same key; refs counts the attachments holding it.
struct BatchRecord
{
  void *key;
  int refs;
  std::vector<BatchEntry> queue;
  int count = 0; // the queue's used part; the storage stays between frames
};
std::vector<BatchRecord> flare_batch;

// The records lie in a vector, so the pointer is good only until a record is added or erased. Use
// it at once and do not keep it.
BatchRecord *batch_record(void *key)
{
  for (BatchRecord &r : flare_batch)
    if (r.key == key)
      return &r;
  return nullptr;
}

void batch_add_ref(void *key)
{
  if (BatchRecord *r = batch_record(key))
    r->refs++;
  else
    flare_batch.push_back({key, 1, {}});
}

void batch_release(void *key)
{
  // The last release erases the record together with its queue; an unknown key changes nothing.
  for (size_t i = 0; i < flare_batch.size(); i++)
    if (flare_batch[i].key == key && --flare_batch[i].refs <= 0)
    {
      flare_batch.erase(flare_batch.begin() + long(i));
      return;
    }
}

void batch_queue(void *key, BaseEffectObject *effect, bool excluded)
{
  BatchRecord *r = batch_record(key);
  if (!r)
    return;
  // The queue grows by 32 entries at a time, so the 33rd flare takes it from 32 to 64. Entries
  // from count onward are leftovers and must not be read.
  if (r->count == int(r->queue.size()))
    r->queue.resize(r->queue.size() + 32);
  r->queue[r->count++] = {effect, excluded};
}
} // namespace

// With all false, the effects marked excludedFromEnv are left out. The counts stay as they are, so
// the same queues can be drawn several times before the next reset.
void render_batched_attachment_effects(bool all)
{
  shadermesh_reset_state();
  for (BatchRecord &r : flare_batch)
  {
    if (!r.count)
      continue;
    FxInterface::start_render();
    for (int i = 0; i < r.count; i++)
      if (all || !r.queue[i].excluded)
        r.queue[i].effect->render(FX_STAGE_BATCHED);
    FxInterface::end_render();
  }
  shadermesh_end_render();
}

void reset_batched_attachment_effects()
{
  for (BatchRecord &r : flare_batch)
    r.count = 0;
}

namespace
{
struct AttachmentFxPart final : GameScenePart
{
  void render() override { reset_batched_attachment_effects(); }
  void renderTrans() override { render_batched_attachment_effects(true); }
};
} // namespace

GameScenePart &attachment_fx_scene_part()
{
  static AttachmentFxPart part;
  return part;
}

int batched_attachment_records() { return int(flare_batch.size()); }

int batched_attachment_queue(void *key)
{
  BatchRecord *r = batch_record(key);
  return r ? r->count : -1;
}

// ---- effects

namespace
{
// Where a queried effect may write its answer (a matrix at most) besides returning it.
struct EffectQueryValue
{
  alignas(16) uint8_t bytes[64] = {};
};
} // namespace

EffectAttachment::~EffectAttachment()
{
  if (batchKey)
    batch_release(batchKey);
  delete effect;
}

// The copy asks its own effect for emitter and batch key in setUpEffect, because those of the
// other item belong to the other effect.
EffectAttachment::EffectAttachment(const EffectAttachment &other) :
  AttachmentItem(other), active(other.active), emitterTransform(other.emitterTransform), burst(other.burst),
  finishable(other.finishable)
{
  if (other.effect)
    effect = other.effect->clone();
  if (effect)
    setUpEffect();
}

AttachmentItem *EffectAttachment::clone() const { return new EffectAttachment(*this); }

void EffectAttachment::read(const DataBlock &block)
{
  AttachmentItem::read(block);
  emitterTransform = block.getBool("emmiterTransform", true);
  active = block.getBool("activateAfterCreate", true);
  const char *res = block.getStr("resName", "");
  GameResource *r = *res ? get_game_resource(res, true) : nullptr;
  if (!r)
    return;
  effect = reinterpret_cast<BaseEffectObject *>(r)->clone();
  release_game_resource(r);
  if (!effect)
    return;
  EffectQueryValue q;
  uint8_t *b = static_cast<uint8_t *>(effect->getParam(HUID_BURST, &q));
  burst = b && *b;
  bool finished = true;
  // Only whether the effect answers the query matters here; the value itself is read in act.
  finishable = effect->getParam(HUID_FINISHED, &finished) != nullptr;
  setUpEffect();
}

void EffectAttachment::setUpEffect()
{
  effect->setParam(HUID_RAYTRACER, get_fx_ray_tracer());
  TMatrix ident = TMatrix::IDENT;
  effect->setParam(HUID_TM, &ident);
  effect->setParam(HUID_EMITTER_TM, &ident);
  EffectQueryValue q;
  if (!burst && finishable)
    emitter = effect->getParam(HUID_EMITTER, &q);
  batchKey = effect->getParam(HUID_BATCH_KEY, &q);
  // This reference is given back in the destructor, so setUpEffect must run just once per item.
  if (batchKey)
    batch_add_ref(batchKey);
}

void EffectAttachment::placeEffect() { effect->setParam(emitterTransform ? HUID_EMITTER_TM : HUID_TM, &wtm); }

void EffectAttachment::setParam(unsigned id, void *value)
{
  if (effect)
    effect->setParam(id, value);
}

void EffectAttachment::setActive(bool on)
{
  // The effect is placed before it is switched on, so it starts at the item's present place.
  if (on && effect)
    placeEffect();
  // Switching a burst or emitter effect off leaves active set, so act and the draw calls go on
  // until the effect has run out. Other effects stop at once.
  if (effect && burst)
  {
    if (on != active)
    {
      bool state = on;
      effect->setParam(HUID_BURST, &state);
      if (state)
        active = true;
    }
  }
  else if (effect && emitter)
  {
    effect->setParam(HUID_EMITTER, on ? emitter : nullptr);
    if (on)
      active = true;
  }
  else
    active = on;
}

void EffectAttachment::act(float dt, const Point3 &)
{
  if (!active || !effect)
    return;
  effect->update(dt);
  if (!finishable)
    return;
  bool finished = true;
  effect->getParam(HUID_FINISHED, &finished);
  if (!finished)
    return;
  // The item is switched off only after more than one second of finished steps: at 0.25 s each,
  // four make exactly 1.0 and the fifth ends it.
  finishedTime += dt;
  if (finishedTime > 1.0f)
  {
    finishedTime = 0;
    active = false;
  }
}

void EffectAttachment::beforeRender(const SH3Lighting *)
{
  if (!active || !effect)
    return;
  placeEffect();
  if (!batchKey)
    effect->render(FX_STAGE_BEFORE_DRAW);
}

// Batched effects are queued in this pass and drawn later, so they must still exist when the queue
// is drawn.
void EffectAttachment::render()
{
  if (!active || !effect)
    return;
  if (!batchKey)
    effect->render(FX_STAGE_OPAQUE);
  else if (game_draw_switches.flares)
    batch_queue(batchKey, effect, excludedFromEnv);
}

void EffectAttachment::renderTrans()
{
  if (active && effect && !batchKey)
    effect->render(FX_STAGE_TRANSPARENT);
}

// ---- dynamic lights

bool dynamic_lights_enabled() { return isl_light_render && isl_light_render->isEnabled(); }

LightAttachment::~LightAttachment()
{
  delete light;
  if (desc)
    release_game_resource(desc);
}

// The copy takes its own reference on desc, matching the release in each destructor. createLight
// overwrites brightness with the resource's intensity, so the copied value is saved and put back
// around it.
LightAttachment::LightAttachment(const LightAttachment &other) :
  AttachmentItem(other), desc(other.desc), active(other.active), castShadow(other.castShadow), pointScale(other.pointScale),
  falloffLimit(other.falloffLimit), coneCos(other.coneCos), brightness(other.brightness)
{
  if (!desc)
    return;
  addref_game_resource(desc);
  float keep = brightness;
  createLight();
  brightness = keep;
}

AttachmentItem *LightAttachment::clone() const { return new LightAttachment(*this); }

void LightAttachment::read(const DataBlock &block)
{
  AttachmentItem::read(block);
  active = block.getBool("activateAfterCreate", false);
  castShadow = block.getBool("castShadow", false);
  const char *res = block.getStr("resName", "");
  // Unlike an effect's resource, this one stays held, because copies build their lights from it.
  desc = *res ? get_game_resource(res, false) : nullptr;
  if (desc)
    createLight();
}

void LightAttachment::createLight()
{
  light = new IslLightObject(*reinterpret_cast<const IslLight *>(desc), wtm);
  light->res.shadows = castShadow;
  brightness = light->res.intensity;
}
