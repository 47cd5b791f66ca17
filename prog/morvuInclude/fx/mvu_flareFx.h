// FlareFx: one camera-facing sprite at the effect's position, seen only inside a cone around the
// negated Z axis of its transform and fading towards the cone's edge (car lights, lamps).
#pragma once
#include <3d/mvu_texMgr.h>
#include <fx/mvu_baseEffectObject.h>
#include <math/mvu_math3d.h>

struct FxQuad;

class FlareFx final : public BaseEffectObject
{
public:
  // Stretch of every flare's sprite (the reflection view draws them wider and taller).
  static float quadScaleX, quadScaleY;

  BaseEffectObject *clone() override { return new FlareFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void render(int stage) override;
  // False when nothing is to be drawn this frame; the quad otherwise.
  bool buildQuad(FxQuad &quad) const;

  float size = 0;
  E3DCOLOR color;
  float innerAngle = 0, outerAngle = 0; // half angles, radians
  float cameraOffset = 0;
  TextureId texture = BAD_TEXTUREID;
  int shader = 0;
  bool sorted = false, useColorMult = false;
  TMatrix tm = TMatrix::IDENT;
};
