// The effects library (commonFxGame): the effect classes that "Effect" game resources name, their
// registration with the Effect factory, the parameter ids game code sets and gets, the render
// stages, and the particle emitter interface. Drawing goes through FxInterface (mvu_fxInterface.h).
#pragma once
#include <fx/mvu_baseEffectObject.h>
#include <math/mvu_math3d.h>

// Registers the 14 effect classes, AnimPlanesFx first and FlareFx last; after FxInterface::init.
void register_common_fx_factories();

// Class ids answered by isSubOf.
inline constexpr unsigned FX_CLASS_EFFECT = 0x1867A06B;
inline constexpr unsigned FX_CLASS_PARTICLE_SYSTEM = 0x2869083A;
inline constexpr unsigned FX_CLASS_TRAIL = 0xFBDF6642;
inline constexpr unsigned FX_CLASS_EMITTER = 0x738B5475;

// Parameter ids.
enum : unsigned
{
  HUID_POS = 0xEAFE0942,
  HUID_TM = 0xF2642399,
  HUID_EMITTER = 0x7276B506,
  HUID_EMITTER_TM = 0x767A7D3D,
  HUID_RAYTRACER = 0xBAB277C9,
  HUID_COLOR_MULT = 0x955247C9,
  HUID_COLOR4_MULT = 0x32946177,
  HUID_VELOCITY = 0xD9034E15,
  HUID_SPAWN_POS = 0x2B73EB08,
  HUID_SPAWN_DIR = 0xD29C2755,
  HUID_SPAWN = 0x9DC28DEF,
  HUID_UPDATE_VEL = 0x6AFD92CF,
  HUID_SEED = 0xB89D673C,
  HUID_BURST = 0x242EE7B9,
  HUID_STARTPHASE = 0x469AE005,
  HUID_RANDOMPHASE = 0x706F5334,
  HUID_SPAWN_RATE = 0xE400581E,
  HUID_FINISHED = 0x68918D2E,
  HUID_LIFE = 0xAD509D80,
  HUID_DECAL_CALLBACK = 0x74780947,
  HUID_BATCH_KEY = 0x3904D1FC,
};

// Render stages passed to BaseEffectObject::render.
enum
{
  FX_STAGE_BEFORE_DRAW = 0,
  FX_STAGE_OPAQUE = 1,
  FX_STAGE_TRANSPARENT = 2,
  FX_STAGE_BATCHED = 3, // inside FxInterface::start_render / end_render: add quads only
};

// Where particles and planes appear. Reference-counted: every holder adds a reference and
// releases it; the last release deletes it.
class BaseParticleEmitter
{
public:
  static const unsigned classId = FX_CLASS_EMITTER;
  BaseParticleEmitter() = default;
  // A copy starts without references.
  BaseParticleEmitter(const BaseParticleEmitter &) {}
  BaseParticleEmitter &operator=(const BaseParticleEmitter &) = delete;
  virtual ~BaseParticleEmitter() = default;
  virtual BaseParticleEmitter *clone() = 0;
  virtual void loadParamsData(const void *params, int size, EffectRefResolver *resolver) = 0;
  virtual void setParam(unsigned id, void *value) = 0;
  virtual void *getParam(unsigned id, void *value) = 0;
  virtual bool isSubOf(unsigned id) { return id == classId; }
  // A point of the shape for three uniform random numbers in [0, 1), its normal and the velocity.
  virtual void getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float r1, float r2, float r3) = 0;
  virtual void getEmitterSphere(Point3 &centre, float &radius) = 0;

  void addRef() { refCount++; }
  // A release without a reference is fatal.
  void delRef();
  int getRefCount() const { return refCount; }

private:
  int refCount = 0;
};
