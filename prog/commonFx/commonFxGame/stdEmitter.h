// Private to the effects library: the standard emitter, a sphere, cylinder or box placed by a
// transform, that effects make for themselves from the parameters behind their own.
#pragma once
#include <fx/mvu_commonFx.h>

class FxBlobReader;

class StdEmitter final : public BaseParticleEmitter
{
public:
  enum
  {
    SPHERE = 0,
    CYLINDER = 1,
    BOX = 2,
  };
  static constexpr int BLOB_BYTES = 25;

  BaseParticleEmitter *clone() override;
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  // The same from the blob of the owning effect, read on from where it stands.
  void load(FxBlobReader &blob);
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float r1, float r2, float r3) override;
  void getEmitterSphere(Point3 &centre, float &radius) override;

  float radius = 0, height = 0, width = 0, depth = 0;
  bool volume = false;
  int geometry = SPHERE;
  TMatrix tm = TMatrix::IDENT;
  Point3 normTm[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Point3 velocity;
};

// Makes held hold e: a reference added to e (may be null), the one on the emitter held before
// released.
void fx_hold_emitter(BaseParticleEmitter *&held, BaseParticleEmitter *e);
// A new standard emitter held in held, then read from the owning effect's blob.
void fx_load_std_emitter(BaseParticleEmitter *&held, FxBlobReader &blob);

// The reciprocal-square-root estimate with one Newton step; 0 for 0.
float fx_fast_sqrt(float a);
Point3 fx_fast_normalize(const Point3 &v);
