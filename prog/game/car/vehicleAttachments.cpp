/*
 * Runs what is fixed to a car: effects, sounds, lamps, a character and extra models. Items sit in
 * one list, and the groups (stop lights, windows, alarm and so on) hold indexes into it, so an
 * item's position must not change once it is added. setTm works out the world matrices that the
 * act step, the drawing and the light passes then read. Contacts arrive through onCarContact and
 * become sounds, sparks or collision effects. The exploded flag is shared by nearly all of this
 * and keeps the lamps dark.
 */
#include "vehicleAttachments.h"
#include "carPlayer.h"
#include <collisionFxTable.h>
#include <explodeFx.h>
#include <physSounds.h>
#include <sparkTrails.h>
#include "skidSounds.h"
#include <soundEvent.h>
#include <gameMode.h>
#include <gameScene.h>
#include <shLighting.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_islLight.h>
#include <fx/mvu_islLightRender.h>
#include <gameRes/mvu_gameResSystem.h>
#include <generic/mvu_DObject.h>
#include <math/mvu_random.h>
#include <nameMap/mvu_nameMap.h>
#include <phys/mvu_physResource.h>
#include <scene/mvu_visibility.h>
#include <scene/mvu_physMat.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_sh3Lighting.h>
#include <sound/mvu_fmodSound.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <algorithm>
#include <cmath>
#include <string.h>

namespace
{
const char *const CAR_COMMON = "config/car_common.blk";
const float DEFORMED_WINDOW_SQ = 0.0001f; // 1 cm
const float SOUND_CONTACT_SQ = 400.0f;    // 20 m
const float FX_CONTACT_SQ = 2500.0f;      // 50 m
const uint32_t POW_PARAM = 0x20776F70;    // 'pow '

bool starts_with(const std::string &s, const char *prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }
bool ends_with(const char *s, const char *suffix)
{
  size_t n = strlen(s), m = strlen(suffix);
  return n >= m && strcmp(s + n - m, suffix) == 0;
}

template <class T>
T *as(AttachmentItem *item, int kind)
{
  // The kind is tested before the cast, so a null item or one of another kind gives null and
  // callers can filter a mixed group with it.
  return item && item->isKindOf(kind) ? static_cast<T *>(item) : nullptr;
}

// 0 .. 32767 / 32768 from the engine's generator.
float engine_unit_rand() { return float(engine_rand()) / 32768.0f; }

ICarController *controller_of(IPhysCar *car)
{
  ICarDriver *driver = car ? car->getPlayer() : nullptr;
  return driver ? driver->getController() : nullptr;
}

// Null for a null part and for a part of another class, so each caller has to test the result.
DynamicRenderableSceneInstance *model_of(PhysRenderInstance *part) { return dynamic_cast<DynamicRenderableSceneInstance *>(part); }

// The player script's own "resetToRoad"; a class without one fails the call like any other failure.
void call_reset_to_road(BaseCarPlayer &player)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  // Restoring this top at the end clears whatever was pushed, on the failing paths as well.
  SQInteger top = sq_gettop(v);
  player.pushInstance(v);
  sq_pushstring(v, "resetToRoad", -1);
  bool ok = SQ_SUCCEEDED(sq_get(v, -2));
  if (ok)
  {
    // The first push was the object to search; this one is the call's "this", the single argument
    // counted in sq_call.
    player.pushInstance(v);
    ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
  }
  sq_settop(v, top);
  if (!ok)
    SqPlus::sq_plus_fatal("SquirrelFunction<> call failed");
}
} // namespace

// Takes a point in the car's own space, as it was before any damage, and returns where the lattice
// has moved it. Pass descTm or attachTm positions: a point that was already moved would get the
// dent twice.
Point3 deformed_point(const ModelDeformer &deformer, const Point3 &p)
{
  Point3 out;
  return deformer.lattice.deformPoint(out, p, false);
}

VehicleAttachments::VehicleAttachments(const DataBlock &desc)
{
  blinkTimer = engine_unit_rand() * 10.0f;
  // Without the event system the sound pointers stay null, which is why they are tested before use
  // elsewhere.
  if (fmod_event_system)
    bodySounds = new PhysSounds("car");
  DataBlock common;
  if (common.tryLoad(CAR_COMMON))
    if (const DataBlock *b = common.getBlockByName("commonAttachments"))
      for (int i = 0; i < b->blockCount(); i++)
        createItem(*this, *b->getBlock(i));
  // A car without a gearbox sound of its own takes the one every car shares.
  const DataBlock *g = desc.getBlockByName("gearboxSnd");
  // g may now point into common, so common has to outlive the reading below.
  if (!g)
    g = common.getBlockByName("gearboxSnd");
  if (g)
  {
    const char *group = g->getStr("group", ""), *event = g->getStr("event", "");
    if (*group && *event && fmod_event_system)
      gearboxSound = new SoundEvent(group, event);
  }
  // A car that starts in gear 1 therefore makes no gearbox sound on its first act.
  lastGear = 1;
}

VehicleAttachments::~VehicleAttachments()
{
  // The deformer must still be alive here, because the models' meshes are taken out of it.
  removeAttachedModels();
  for (AttachmentItem *i : items)
    delete i;
  delete bodySounds;
  releaseLocalPlayerParts();
  delete gearboxSound;
}

// Each pointer is cleared after its delete, so this can run again: setupForLocalPlayer calls it
// before building new parts and the destructor calls it once more.
void VehicleAttachments::releaseLocalPlayerParts()
{
  for (int i = 0; i < 2; i++)
  {
    delete wheelSounds[i];
    if (skidSounds[i])
      destroy_wheel_skid_sound(skidSounds[i]);
    wheelSounds[i] = nullptr;
    skidSounds[i] = nullptr;
  }
  delete collisionFx;
  collisionFx = nullptr;
}

// Gives null for a null car, a car without an attachment and an attachment of another class. The
// class id test is what makes the static cast valid.
VehicleAttachments *VehicleAttachments::of(IPhysCar *car)
{
  ICarPart *part = car ? car->getAttachment() : nullptr;
  return part && part->isSubOf(CLASS_ID) ? static_cast<VehicleAttachments *>(part) : nullptr;
}

void VehicleAttachments::createItem(VehicleAttachments &set, const DataBlock &block)
{
  const char *name = block_name_text(block);
  // Only the choice of class uses the replaced name; the block itself is read unchanged.
  if (ends_with(name, "exhaust"))
    name = "effect";
  AttachmentItem *item;
  if (!strcmp(name, "character"))
    item = new CharacterAttachment;
  else if (!strcmp(name, "sound"))
    item = new SoundAttachment;
  else if (!strcmp(name, "engine"))
    item = new EngineSoundAttachment;
  else if (!strcmp(name, "effect"))
    item = new EffectAttachment;
  else if (!strcmp(name, "light"))
  {
    // The block is dropped without leaving a gap, so the items after it get lower indexes than
    // they have with dynamic lights on.
    if (!dynamic_lights_enabled())
      return;
    item = new LightAttachment;
  }
  else
    item = new AttachmentItem;
  // Reading comes first because addItem sorts the item by its name.
  item->read(block);
  set.addItem(item);
}

void VehicleAttachments::addItem(AttachmentItem *item)
{
  // The index the item will have after the push_back below. Until then the group lookups see only
  // the older items.
  const int i = int(items.size());
  const std::string &n = item->name;
  if (starts_with(n, "exhaust"))
    exhaust.push_back(i);
  // With several engine items the last one added is used.
  if (item->isKindOf(ATTACH_ENGINE))
    engine = static_cast<EngineSoundAttachment *>(item);
  bool render = item->isKindOf(ATTACH_CHARACTER) || item->isKindOf(ATTACH_EFFECT);
  bool acts = item->isKindOf(ATTACH_CHARACTER) || item->isKindOf(ATTACH_SOUND) ||
              (item->isKindOf(ATTACH_EFFECT) && (starts_with(n, "exhaust") || starts_with(n, "window")));
  // The order of these tests matters: "backlight" also starts with "back", and tested later it
  // would join the reversing lights.
  if (starts_with(n, "backlight") || starts_with(n, "headlight"))
    lights.push_back(i);
  else if (starts_with(n, "turnleft"))
    turnLeft.push_back(i);
  else if (starts_with(n, "turnright"))
    turnRight.push_back(i);
  else if (starts_with(n, "alarm"))
  {
    alarm.push_back(i);
    // Alarm items act whatever their kind, unlike other effects, which do so only when named as
    // exhausts or windows.
    acts = true;
  }
  else if (starts_with(n, "back"))
    back.push_back(i);
  else if (starts_with(n, "stop"))
    stop.push_back(i);
  else if (n == "horn")
    ;
  else if (n.find("window") != std::string::npos)
  {
    // Items with the same name form one window, for example an effect at index 4 and a sound at 5
    // give one group {4, 5}. Its node id starts at -1, meaning not looked up yet.
    auto g = std::find_if(windows.begin(), windows.end(), [&](const WindowGroup &w) { return items[w.items[0]]->name == n; });
    if (g != windows.end())
      g->items.push_back(i);
    else
      windows.push_back({{i}, false, -1});
  }
  items.push_back(item);
  if (item->isKindOf(ATTACH_LIGHT))
    lightList.push_back(i);
  if (acts)
    actList.push_back(i);
  if (render)
    renderList.push_back(i);
}

// Copies go through addItem in the same order, which rebuilds the groups with the same indexes.
// Attached models, the deformer and the local player's parts are not carried over; the copy needs
// its own setCar, and setupForLocalPlayer if it is to have those.
ICarPart *VehicleAttachments::clone()
{
  VehicleAttachments *c = new VehicleAttachments;
  for (AttachmentItem *i : items)
    c->addItem(i->clone());
  if (bodySounds)
    c->bodySounds = new PhysSounds("car");
  if (gearboxSound)
    c->gearboxSound = new SoundEvent(*gearboxSound);
  return c;
}

void VehicleAttachments::setCar(IPhysCar *car)
{
  // The deformer is remembered here, so a car that gets another one must be set again.
  deformer = car ? car->getDeformer() : nullptr;
  if (car)
    car->setContactListener(this);
}

void VehicleAttachments::setupForLocalPlayer()
{
  // Frees the parts of an earlier call, so a second setup does not leak them.
  releaseLocalPlayerParts();
  collisionFx = new CollisionFxTable;
  if (fmod_event_system)
    for (int i = 0; i < 2; i++)
    {
      wheelSounds[i] = new PhysSounds("wheel_roll");
      skidSounds[i] = create_wheel_skid_sound();
    }
  for (int i : renderList)
    if (EffectAttachment *e = as<EffectAttachment>(items[i], ATTACH_EFFECT))
      e->excludedFromEnv = true;
}

// ---- matrices

void VehicleAttachments::setTm(const TMatrix &tm)
{
  carTm = tm;
  updateMatrices();
}

// Works in two passes: local places are first moved by the deformation, then everything is
// multiplied by the car's matrix. Both start from the undamaged placement, so repeated calls do
// not add up. Without a deformer the local matrices stay as they were.
void VehicleAttachments::updateMatrices()
{
  if (deformer)
  {
    // Models whose mesh is in the deformer are left out, since the mesh itself bends and moving
    // the node too would count the dent twice.
    for (AttachedModel &m : models)
      if (m.followsDeformation)
      {
        m.tm = m.attachTm;
        m.tm.col[3] = deformed_point(*deformer, m.attachTm.col[3]);
      }
    // A segment from the seat up and slightly back, about 1.01 long, used to measure how far the
    // cabin is crushed.
    const Point3 v(0, 0.95f, -0.35f);
    const float len = v.length();
    for (AttachmentItem *i : items)
    {
      i->localTm = i->descTm;
      i->localTm.col[3] = deformed_point(*deformer, i->descTm.col[3]);
      if (CharacterAttachment *c = as<CharacterAttachment>(i, ATTACH_CHARACTER))
      {
        Point3 p = i->descTm.col[3];
        // The deformed segment's length along the original direction, as a share of the original
        // length: 1 when undamaged, 0.5 when the dent leaves half of it.
        c->squash = ((deformed_point(*deformer, p + v) - deformed_point(*deformer, p)) * (v * (1.0f / len))) / len;
      }
    }
  }
  for (AttachedModel &m : models)
  {
    TMatrix w = carTm * m.tm;
    if (DynamicRenderableSceneInstance *inst = model_of(m.instance))
      for (int node = 0; node < 2 && node < inst->nodeCount(); node++)
        inst->setNodeTm(node, w);
  }
  for (AttachmentItem *i : items)
    i->wtm = carTm * i->localTm;
  // The phase runs from -0.2 to 0.2, so s falls from 1 to 0 and rises again. Even alarm items are
  // scaled by s and odd ones by the rest: a phase of 0.05 gives 0.25 and 0.75. Only the axes
  // shrink; the position stays.
  float s = std::fabs(alarmPhase) / 0.2f;
  for (size_t k = 0; k < alarm.size(); k++)
  {
    float f = k % 2 == 0 ? s : 1.0f - s;
    TMatrix &w = items[alarm[k]]->wtm;
    for (int a = 0; a < 3; a++)
      w.col[a] = w.col[a] * f;
  }
}

// ---- per frame

void VehicleAttachments::act(float dt, IPhysCar *car)
{
  Point3 velocity = car->getSpeed();
  if (collisionFx)
    collisionFx->update(dt);
  // Done before the items act, so the sound of a window that breaks in this frame is already
  // updated in it.
  checkWindows(car);
  if (exploded)
    ExplodeFx::spawnCarExplodeFlame(car->getPos(), velocity, dt, flameCarry);
  for (int i : actList)
    items[i]->act(dt, velocity);
  ICarMachinery *machinery = car->getMachinery();
  if (engine && machinery)
  {
    ICarController *c = controller_of(car);
    engine->updateEngine(dt, machinery->getEngineRPM(), c ? c->getGasFactor() : 0.0f, car->wheelsOnGround() > 0);
    int gear = machinery->getGearStep();
    // The sound is placed at the engine item, so a car without one changes gear silently. lastGear
    // makes it play once per change.
    if (gearboxSound && gear != lastGear)
    {
      gearboxSound->play();
      gearboxSound->set3DAttributes(engine->wtm.col[3], velocity);
      lastGear = gear;
    }
  }
  // While the car is not visible its stop and reversing lights and exhaust keep their last state.
  if (car->isVisible())
    updateLights(car, machinery);
  blinkTimer += dt;
  if (blinkTimer > 0.5f)
  {
    blinkTimer = 0;
    blinkState = !blinkState;
  }
  alarmPhase += dt;
  if (alarmPhase > 0.2f)
    alarmPhase = -0.2f;
}

void VehicleAttachments::updateLights(IPhysCar *car, ICarMachinery *machinery)
{
  // Without machinery the car counts as being in gear 1, so only the brake pedal or the handbrake
  // lights the stop lights.
  int gear = machinery ? machinery->getGearStep() : 1;
  if (ICarController *c = controller_of(car))
  {
    // Below gear 1 the pedals swap roles: in gear -1 a gas factor of 0.4 lights the stop lights
    // and the brake pedal does not. A car without a controller keeps the state it had.
    bool on = c->getHandbrakeState() || (c->getBrakeFactor() > 0 && gear >= 1) || (c->getGasFactor() > 0 && gear < 1);
    setStopLights(on);
  }
  if (!machinery)
    return;
  setEffects(back, !exploded && gear < 1);
  if (exhaust.empty())
    return;
  float rpm = machinery->getEngineRPM();
  // The smoke leaves against the driving direction and grows with the engine: 3000 rpm gives a
  // speed of 0.9 and a spawn rate of about 0.33.
  Point3 vel = car->getDirection() * (-rpm * 0.0003f);
  float rate = rpm / 9000.0f;
  for (int i : exhaust)
    if (EffectAttachment *e = as<EffectAttachment>(item(i), ATTACH_EFFECT))
    {
      e->setParam(HUID_VELOCITY, &vel);
      e->setParam(HUID_SPAWN_RATE, &rate);
    }
}

// A window counts as broken once the deformer has moved its first item by more than the limit, or
// when the car has exploded. The test works both ways, so a repaired body gets its glass back and
// the effects and sounds stop.
void VehicleAttachments::checkWindows(IPhysCar *car)
{
  PhysRenderInstance *body = car->getBodyModel(0);
  if (!deformer || !body)
    return;
  for (WindowGroup &w : windows)
  {
    AttachmentItem *first = items[w.items[0]];
    Point3 p = first->descTm.col[3];
    Point3 d = deformed_point(*deformer, p) - p;
    bool broken = d * d > DEFORMED_WINDOW_SQ || exploded;
    // The switching below runs only on a change, so a broken window does not restart its sound
    // each frame.
    if (broken == w.broken)
      continue;
    w.broken = broken;
    for (int i : w.items)
    {
      if (EffectAttachment *e = as<EffectAttachment>(items[i], ATTACH_EFFECT))
        e->setActive(broken);
      if (SoundAttachment *s = as<SoundAttachment>(items[i], ATTACH_SOUND))
        s->setPlaying(broken);
    }
    DynamicRenderableSceneInstance *inst = model_of(body);
    DynamicRenderableSceneLodsResource *lods = inst ? inst->getLods() : nullptr;
    if (!lods || !lods->meshNames)
      continue;
    // The item's name doubles as the mesh name in the car model. The id is kept once found.
    if (w.nodeId < 0)
      w.nodeId = lods->meshNames->getNameId(first->name.c_str());
    if (w.nodeId >= 0)
      lods->setMeshHidden(w.nodeId, broken);
  }
}

// ---- switches

template <class F>
void VehicleAttachments::forGroup(const std::vector<int> &group, F &&f)
{
  for (int i : group)
    if (AttachmentItem *it = item(i))
      f(it);
}

void VehicleAttachments::setEffects(const std::vector<int> &group, bool on)
{
  forGroup(group, [&](AttachmentItem *it) {
    if (EffectAttachment *e = as<EffectAttachment>(it, ATTACH_EFFECT))
      e->setActive(on);
  });
}

void VehicleAttachments::setLights(bool on)
{
  // An exploded car can still be switched off but not on; the other light switches follow the same
  // rule.
  on = on && !exploded;
  forGroup(lights, [&](AttachmentItem *it) {
    if (EffectAttachment *e = as<EffectAttachment>(it, ATTACH_EFFECT))
      e->setActive(on);
    else if (LightAttachment *l = as<LightAttachment>(it, ATTACH_LIGHT))
      l->active = on;
  });
}

void VehicleAttachments::setStopLights(bool on) { setEffects(stop, on && !exploded); }
// blinkState is read only at the moment of the call, so the caller has to repeat it for the lights
// to blink.
void VehicleAttachments::setTurnLeftLights(bool on) { setEffects(turnLeft, on && !exploded && blinkState); }
void VehicleAttachments::setTurnRightLights(bool on) { setEffects(turnRight, on && !exploded && blinkState); }

void VehicleAttachments::setAlarmSignal(bool on)
{
  on = on && !exploded;
  forGroup(alarm, [&](AttachmentItem *it) {
    if (EffectAttachment *e = as<EffectAttachment>(it, ATTACH_EFFECT))
      e->setActive(on);
    if (SoundAttachment *s = as<SoundAttachment>(it, ATTACH_SOUND))
      s->setPlaying(on);
  });
}

// Returns true only if the item is a sound attachment with a sound loaded; otherwise nothing
// changes.
bool VehicleAttachments::setSoundState(int index, bool on)
{
  SoundAttachment *s = as<SoundAttachment>(item(index), ATTACH_SOUND);
  if (!s || !s->sound)
    return false;
  s->setPlaying(on);
  return true;
}

void VehicleAttachments::explode(bool on)
{
  // Repeating the same state does nothing, so the burst below is spawned once per explosion.
  if (on == exploded)
    return;
  if (!on)
  {
    // Only the flag is cleared. The lights put out by the explosion stay off until something
    // switches them on again.
    exploded = false;
    return;
  }
  setLights(false);
  setStopLights(false);
  setEffects(back, false);
  setEffects(turnLeft, false);
  setEffects(turnRight, false);
  setAlarmSignal(false);
  exploded = true;
  // The burst needs the engine's position; a car without an engine item still gets the flame from
  // act.
  if (engine)
  {
    SparkTrails::spawnCarExplosion(engine->wtm.col[3], Point3());
    ExplodeFx::spawnCarExplodeBurst(engine->wtm.col[3], Point3());
  }
}

// ---- drawing

void VehicleAttachments::beforeRender(const float *lighting27)
{
  if (collisionFx)
    collisionFx->render0();
  // The pointer must lead to 27 floats, which are read as one SH3Lighting.
  const SH3Lighting *l = lighting27 ? reinterpret_cast<const SH3Lighting *>(lighting27) : nullptr;
  // Without lighting, or after an explosion, the attached models are drawn black. The items below
  // still get the caller's lighting, null included.
  const SH3Lighting &sh = l && !exploded ? *l : sh3_zero_lighting;
  for (AttachedModel &m : models)
    if (DynamicRenderableSceneInstance *inst = model_of(m.instance))
    {
      inst->setLighting(sh);
      inst->update();
    }
  for (int i : renderList)
    if (!exploded || !items[i]->isKindOf(ATTACH_CHARACTER))
      items[i]->beforeRender(l);
}

void VehicleAttachments::render()
{
  // The collision effects are drawn in three stages: render0 in beforeRender, render1 here and
  // render2 in renderTrans.
  if (collisionFx)
    collisionFx->render1();
  renderModels();
  for (int i : renderList)
    if (!exploded || !items[i]->isKindOf(ATTACH_CHARACTER))
      items[i]->render();
}

void VehicleAttachments::renderTrans()
{
  if (collisionFx)
    collisionFx->render2();
  for (AttachedModel &m : models)
    m.instance->renderTrans();
  for (int i : renderList)
    if (!exploded || !items[i]->isKindOf(ATTACH_CHARACTER))
      items[i]->renderTrans();
}

void VehicleAttachments::renderModels()
{
  for (AttachedModel &m : models)
    m.instance->render();
}

// ---- lights for the renderer

void VehicleAttachments::collectLights(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps, float factor)
{
  for (int i : lightList)
  {
    // The cast needs no test because addItem puts only light items into lightList.
    LightAttachment *l = static_cast<LightAttachment *>(items[i]);
    if (!l->light || !l->active)
      continue;
    // Intensity and matrix are set before the visibility test, which looks at the light itself.
    // addLightsAtPoint also uses these stored values instead of working out its own.
    l->light->res.intensity = l->brightness * factor;
    l->light->setTm(l->wtm);
    if (visibility && !visibility->isVisible(l->light))
      continue;
    if (maps && l->light->res.shadows)
      l->light->requestShadowMap(*maps);
    render.addLight(l->light);
  }
}

void collect_player_car_lights(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps)
{
  if (!current_game_mode)
    return;
  Tab<BaseCarPlayer *> &players = current_game_mode->getPlayers();
  for (int i = 0; i < players.size(); i++)
    if (IPhysCar *car = players[i] ? players[i]->getCar() : nullptr)
      if (VehicleAttachments *set = VehicleAttachments::of(car))
        set->collectLights(render, visibility, maps, 1.0f);
}

// Adds the lamps of one player's car to the lighting in sh, which must hold 27 floats. A car with
// disabled physics adds nothing.
void add_player_car_lights(BaseCarPlayer *player, const Point3 &point, float sh[27], const ShLightProvider *excluded)
{
  IPhysCar *car = player->getCar();
  if (!car || car->getPhysState() == CAR_PHYS_DISABLED)
    return;
  // Passing the provider of a car's own light probe keeps that car from being lit by its own
  // lamps.
  if (excluded && car_light_probe_provider(car->getLightProbe()) == excluded)
    return;
  if (VehicleAttachments *set = VehicleAttachments::of(car))
    set->addLightsAtPoint(point, *reinterpret_cast<SH3Lighting *>(sh));
}

void VehicleAttachments::addLightsAtPoint(const Point3 &point, SH3Lighting &lighting)
{
  Point3 toCar = point - carTm.col[3];
  // 400 is 20 m squared, measured from the car and not from the lamp, so one test rejects all
  // lamps of a distant car.
  if (lightList.empty() || toCar * toCar > 400.0f)
    return;
  for (int i : lightList)
  {
    LightAttachment *l = static_cast<LightAttachment *>(items[i]);
    if (!l->light || !l->active || l->light->res.intensity == 0)
      continue;
    const float radius = l->light->res.radius;
    Point3 v = l->light->tm.col[3] - point;
    float d2 = v * v;
    // A point on the light itself has no direction to it.
    if (d2 >= radius * radius || d2 <= 0)
      continue;
    float d = std::sqrt(d2);
    // v points from the lit point to the lamp; turned round and normalized, its dot product with
    // the lamp's direction is the cosine of the angle off the beam's axis.
    float c = (v * (-1.0f / d)) * l->light->getWorldDir();
    if (c <= l->coneCos)
      continue;
    // Falls linearly to 0 at the radius and is capped near the lamp: radius 10 and distance 4 give
    // 0.6 unless falloffLimit is lower.
    float falloff = std::min((radius - d) / radius, l->falloffLimit);
    Point3 col = l->light->res.diffuse * falloff;
    // The last factor is 1 on the axis and 0 at the cone's edge: with coneCos 0.8 a cosine of 0.9
    // gives 0.5.
    float size = l->light->res.intensity * l->pointScale * (1.0f - (1.0f - c) / (1.0f - l->coneCos));
    sh3_add_light(lighting, v, size, Color3{col.x, col.y, col.z});
  }
}

// ---- contacts

void VehicleAttachments::onCarContact(IPhysCar *car, int source, const Point3 &pos, const Point3 &normal, const Point3 &velocity,
  float slide, float impact, int ownMaterial, int otherMaterial)
{
  // The range is checked before the material is fetched. Touching a material with an autoReset of
  // 0 or more puts the player back on the road and ends the contact without sound or effects, also
  // when the driver is not a BaseCarPlayer.
  if (otherMaterial >= 0 && otherMaterial < PhysMat::materialCount() && PhysMat::getMaterial(otherMaterial).autoReset >= 0)
  {
    if (BaseCarPlayer *p = BaseCarPlayer::of(car->getPlayer()))
      call_reset_to_road(*p);
    return;
  }
  Point3 toCamera = pos - current_camera_pos;
  float d2 = toCamera * toCamera;
  if (d2 < SOUND_CONTACT_SQ)
  {
    // A negative source is the body. Sources 2 and 3 are wheels and map to sound slots 0 and 1,
    // which are filled only by setupForLocalPlayer; sources 0 and 1 make no sound.
    if (source < 0)
    {
      if (bodySounds)
        bodySounds->addContact(pos, impact, slide, 0, otherMaterial);
    }
    else if (source == 2 || source == 3)
    {
      int w = source - 2;
      if (wheelSounds[w])
        wheelSounds[w]->addContact(pos, impact, velocity.length(), 0, otherMaterial);
      if (skidSounds[w])
        add_wheel_skid_slide(skidSounds[w], pos, car->getSpeed(), slide);
    }
  }
  // The effects reach further than the sounds, so a contact 30 m from the camera throws sparks
  // silently.
  if (d2 > FX_CONTACT_SQ || !car->isVisible())
    return;
  for (const CollisionFxEntry *fx : PhysMat::getInteractProps(ownMaterial, otherMaterial).fx)
  {
    if (fx->type != CollisionFxEntry::SPARKS)
    {
      if (collisionFx && fx->type != CollisionFxEntry::TIRES)
        collisionFx->spawn(fx, pos, normal, velocity, slide);
      continue;
    }
    // Speed 10 with a power of 0.2 gives 2. Below 1 there are no sparks, and above 5 the amount is
    // capped; a missing power counts as 0.
    float amount = velocity.length() * fx->params.getReal(POW_PARAM, 0);
    if (amount >= 1.0f)
      SparkTrails::spawnCarSlide(pos, -normal, std::min(amount, 5.0f), car->getSpeed(), sparkCarry);
  }
}

// ---- attached models

void VehicleAttachments::attachModel(const char *resName, const TMatrix &tm, bool deformMesh)
{
  GameResource *res = get_game_resource(resName, true);
  if (!res)
    return;
  PhysRenderInstance *inst = make_phys_render_instance(reinterpret_cast<DObject *>(res));
  // The reference is given back whether or not an instance was made, so the early return below
  // does not leak it.
  release_game_resource(res);
  if (!inst)
    return;
  models.push_back({tm, tm, !deformMesh, inst});
  // Places the new model's nodes at once, before its mesh is handed to the deformer.
  updateMatrices();
  if (deformer && deformMesh)
    if (DynamicRenderableSceneInstance *d = model_of(inst))
      deformer->addMesh(d, carTm);
}

void VehicleAttachments::removeAttachedModels()
{
  for (AttachedModel &m : models)
  {
    // The mesh leaves the deformer before its instance is deleted, or the deformer would keep a
    // pointer to freed memory.
    if (deformer)
      if (DynamicRenderableSceneInstance *d = model_of(m.instance))
        deformer->removeMesh(d);
    delete m.instance;
  }
  models.clear();
}

PhysRenderInstance *VehicleAttachments::getModel(int index) const
{
  return index >= 0 && index < getModelCount() ? models[index].instance : nullptr;
}

// Returns the first item with this name, or -1. Names may repeat, as in a window group, and the
// later items are then not found this way.
int VehicleAttachments::getHelperId(const char *name) const
{
  for (int i = 0; i < itemCount(); i++)
    if (items[i]->name == name)
      return i;
  return -1;
}
