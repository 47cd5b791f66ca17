// The things a car carries at fixed places on its body: marker points, the driver figure, sound
// events and the engine sound, effects (exhausts, light flares, glass) and dynamic lights, each read
// from one description block; and the flare batch through which light flares of every car are drawn
// together. The set that sorts and drives them is in vehicleAttachments.h.
#pragma once
#include <math/mvu_math3d.h>
#include <string>

class DataBlock;
class SoundEvent;
class BaseEffectObject;
class IAnimCharacter2;
class IslLightObject;
class IslLight;
struct GameResource;
struct SH3Lighting;

enum AttachmentKind : int
{
  ATTACH_PLAIN = 0,
  ATTACH_CHARACTER = 2,
  ATTACH_SOUND = 3,
  ATTACH_EFFECT = 4,
  ATTACH_ENGINE = 5,
  ATTACH_LIGHT = 6,
};

class AttachmentItem
{
public:
  AttachmentItem() = default;
  virtual ~AttachmentItem() = default;
  AttachmentItem &operator=(const AttachmentItem &) = delete;

  virtual AttachmentItem *clone() const { return new AttachmentItem(*this); }
  virtual void act(float /*dt*/, const Point3 & /*carVelocity*/) {}
  virtual void beforeRender(const SH3Lighting * /*lighting*/) {}
  virtual void render() {}
  virtual void renderTrans() {}
  virtual bool isKindOf(int kind) const { return kind == ATTACH_PLAIN; }

  // "name" (default: the block's name) and "tm"; all three matrices become the description's.
  virtual void read(const DataBlock &block);

  TMatrix descTm = TMatrix::IDENT;
  TMatrix wtm = TMatrix::IDENT;   // car matrix x local matrix, kept by the set
  TMatrix localTm = TMatrix::IDENT; // the description with the deformed translation
  std::string name;

protected:
  AttachmentItem(const AttachmentItem &) = default;
};

class CharacterAttachment final : public AttachmentItem
{
public:
  CharacterAttachment() = default;
  ~CharacterAttachment() override;
  AttachmentItem *clone() const override;
  void act(float dt, const Point3 &carVelocity) override;
  void beforeRender(const SH3Lighting *lighting) override;
  void render() override;
  void renderTrans() override;
  bool isKindOf(int kind) const override { return kind == ATTACH_CHARACTER; }
  void read(const DataBlock &block) override;

  // Fatal for a resource class without factory; a name that does not exist leaves no character.
  void placeCharacter(const char *resName);
  // The graph's state of that name; an unknown name or no character changes nothing.
  void setState(const char *name);

  IAnimCharacter2 *character = nullptr;
  float squash = 1.0f;

private:
  CharacterAttachment(const CharacterAttachment &other);
  void setUpCharacter();
};

class SoundAttachment : public AttachmentItem
{
public:
  SoundAttachment() = default;
  ~SoundAttachment() override;
  AttachmentItem *clone() const override;
  void act(float dt, const Point3 &carVelocity) override;
  bool isKindOf(int kind) const override { return kind == ATTACH_SOUND; }
  void read(const DataBlock &block) override;

  void setPlaying(bool on);
  // Only while the event plays and is in range; a name the event lacks changes nothing.
  void setParam(const char *param, float value);
  bool isPlaying() const;

  SoundEvent *sound = nullptr;
  std::string eventName, groupName;
  bool activateAfterCreate = false;
  float maxRange = -1.0f;
  bool audible = true;

protected:
  SoundAttachment(const SoundAttachment &other);
  // A new event when sound is on; an event with "maxRange" waits for the camera. Items read from a
  // description belong to a prototype set, which is never placed: only their copies start.
  void createSound(bool mayStart);
};

class EngineSoundAttachment final : public SoundAttachment
{
public:
  static constexpr int RPM_RING = 10, LOAD_RING = 15;

  EngineSoundAttachment() = default;
  AttachmentItem *clone() const override;
  bool isKindOf(int kind) const override { return kind == ATTACH_ENGINE || kind == ATTACH_SOUND; }
  void read(const DataBlock &block) override;
  void updateEngine(float dt, float rpm, float gas, bool onGround);

  int rpmParam = -1, loadParam = -1;
  float smoothRpm = 0, smoothLoad = 0;
  float loadScale = 0.05f;
  float rpmRing[RPM_RING] = {}, loadRing[LOAD_RING] = {};
  int rpmPos = 0, loadPos = 0;
  float rpmSum = 0, loadSum = 0;

private:
  EngineSoundAttachment(const EngineSoundAttachment &other);
  void clearRings();
  void findParams();
};

class EffectAttachment final : public AttachmentItem
{
public:
  EffectAttachment() = default;
  ~EffectAttachment() override;
  AttachmentItem *clone() const override;
  void act(float dt, const Point3 &carVelocity) override;
  void beforeRender(const SH3Lighting *lighting) override;
  void render() override;
  void renderTrans() override;
  bool isKindOf(int kind) const override { return kind == ATTACH_EFFECT; }
  void read(const DataBlock &block) override;

  // Burst and emitter effects stay active until they report that they are finished.
  void setActive(bool on);
  void setParam(unsigned id, void *value);

  BaseEffectObject *effect = nullptr;
  void *emitter = nullptr;
  bool active = true, emitterTransform = true, burst = false, finishable = false;
  float finishedTime = 0;
  void *batchKey = nullptr;
  bool excludedFromEnv = false;

private:
  EffectAttachment(const EffectAttachment &other);
  // The ray tracer, identity matrices, burst, finish query, emitter and batch key of a new effect.
  void setUpEffect();
  void placeEffect();
};

class LightAttachment final : public AttachmentItem
{
public:
  LightAttachment() = default;
  ~LightAttachment() override;
  AttachmentItem *clone() const override;
  bool isKindOf(int kind) const override { return kind == ATTACH_LIGHT; }
  void read(const DataBlock &block) override;

  GameResource *desc = nullptr; // one reference held
  IslLightObject *light = nullptr;
  bool active = false, castShadow = false;
  float pointScale = 1.0f, falloffLimit = 0.2f, coneCos = 0.5f, brightness = 1.0f;

private:
  LightAttachment(const LightAttachment &other);
  void createLight();
};

// Whether "light" blocks make items: the dynamic light renderer exists and is on.
bool dynamic_lights_enabled();

// Flares of every car, one queue per shared render object.
void render_batched_attachment_effects(bool all);
void reset_batched_attachment_effects();
class GameScenePart;
// The scene's slot of the batched effects: its opaque pass empties the queues, its transparent pass
// draws them all.
GameScenePart &attachment_fx_scene_part();
// For tests: records in the table and the queue length of a key (-1 without a record).
int batched_attachment_records();
int batched_attachment_queue(void *key);
