// Effect objects that Squirrel scripts own: an effect instance of the effects library that a script
// sets parameters on, spawns particles and feeds trail points into, acted (by the effect or the
// script's own update) and drawn by the game's physical world; and their script classes.
#pragma once
#include <fx/mvu_particleFx.h>
#include <gamePhysWorld.h>
#include <sqplus/mvu_sqplus.h>
#include <vector>

class ScriptedFxObject;

// The physical world that acts and draws the objects; a null hook: no world (no level loaded).
struct ScriptedFxWorldHooks
{
  bool (*exists)();
  void (*add)(ScriptedFxObject *o);
  void (*remove)(ScriptedFxObject *o);
};
extern ScriptedFxWorldHooks scripted_fx_world;

class ScriptedFxObject : public GameScriptedObject
{
public:
  // self: the script instance that owns the object.
  ScriptedFxObject(const char *resourceName, const SquirrelObject &self);
  virtual ~ScriptedFxObject();
  ScriptedFxObject(const ScriptedFxObject &) = delete;
  ScriptedFxObject &operator=(const ScriptedFxObject &) = delete;

  // The physical world's four calls.
  void act(float dt) override;
  void beforeRender(float) override {}
  void render() override;
  void renderTrans() override;

  void updateEffect(float dt);
  // Destroys every live object, last to first (level unload, restart).
  static void releaseAll();
  static const std::vector<ScriptedFxObject *> &all();

  float localTimeScale = 1;
  BaseEffectObject *effect = nullptr;
  BaseParticleEffect *particles = nullptr;
  BaseTrailEffect *trails = nullptr;
  bool enabled = true;
  SquirrelObject instance, updateFn;
  bool released = false;
};

// A script's hold on an emitter of the effects library (null from the script's own constructor).
struct ScriptedBaseParticleEmitter
{
  ScriptedBaseParticleEmitter() = default;
  explicit ScriptedBaseParticleEmitter(BaseParticleEmitter *e);
  ScriptedBaseParticleEmitter(const ScriptedBaseParticleEmitter &o) : ScriptedBaseParticleEmitter(o.emitter) {}
  ScriptedBaseParticleEmitter &operator=(const ScriptedBaseParticleEmitter &) = delete;
  ~ScriptedBaseParticleEmitter();

  BaseParticleEmitter *emitter = nullptr;
};

// The classes "ScriptedFxObject" and "ScriptedBaseParticleEmitter" and the HUID_* constants.
void register_scripted_fx();
