// Soft projected shadows of moving objects: the frame's casters, joined into groups, are drawn
// along their dominant light into a small texture, blurred, and projected at once onto the shadow
// receivers their volume reaches, through each receiver's own shadow material. The receivers and
// their registry live with the scene; what a receiver offers is its own.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <scene/mvu_shadowReceivers.h>
#include <shaders/mvu_postFxRenderer.h>
#include <shaders/mvu_sh3Lighting.h>

class BaseTexture;
class ShaderMaterial;
class ShaderElement;
class Vbuffer;
class Ibuffer;

class ShadowCaster
{
public:
  virtual void getBoundingSphere(BSphere3 &out) = 0;
  virtual bool castsShadow() = 0;
  virtual void getLighting(SH3Lighting &out) = 0;
  // Draws the object with the current transforms.
  virtual void renderShadowCaster() = 0;

  // Casters share a group only when both classes are 0 or both are not.
  int32_t jointClass = 0;

protected:
  ~ShadowCaster() = default;
};

struct ShadowCasterGroup
{
  float worldToTexture[4][4] = {}; // transposed: rows 0 to 2 go to the receivers
  BSphere3 sphere;
  BBox3 volume;
  Point3 lightDir;
  float fade = 0, intensity = 0;
  uint8_t flags = 0; // bit 0: blurred in place
  int casterCount = 0;
  Tab<ShadowCaster *> casters;
};

struct ShadowCasterList
{
  Tab<ShadowCasterGroup *> groups;
};

struct ShadowSettings
{
  int textureSize = 256;
  bool jointEnabled = false;
  float jointCasterRadius = 10, zbias = 0.01f, distance = 5, minFadeY = 0.5f, maxFadeY = 1.5f, minFade = 0.15f,
        maxFade = 0.5f, localLightIntensity = 0.7f, typicalGroundToCenter = 0.7f;
  bool blurEnabled = true;
  float backProjectionOffset = 0.3f, intensityMultiplier = 1, ambientIntensityMultiplier = 1, ambBlur = 3,
        minIntensity = 0.2f;
  int maxShadows = 8;
  bool hasPs20 = false;
};

// Block "shadows" of "config/GameParams.blk", read on first use and kept for the process.
ShadowSettings &shadow_settings();
// Object shadows on; the game sets it at start-up, the settings' "enabled" when the shadows are made.
extern bool object_shadows_enabled;

// The receivers' materials come from here: a receiver that registers acquires the singleton.
class ObjectShadows final : public IShadowReceiverMaterials
{
public:
  static ObjectShadows *acquire();
  void release();

  void addCaster(ShadowCasterList &list, ShadowCaster *caster);
  void renderAll(ShadowCasterList &list);
  // The holder of the shader class, made on first use; it lives as long as the singleton.
  ShadowMaterialHolder *createReceiverMaterial(const char *name) override;
  void delRef() override { release(); }
  // The water renderer's flag of drawing its reflection and refraction targets: no casters while set.
  static void watchWaterTargets(const bool *renderingTargets);

  int getTextureSize() const { return textureSize; }
  BaseTexture *sharpTexture() const { return sharpTex; }

private:
  ObjectShadows();
  ~ObjectShadows() noexcept(false);

  int textureSize;
  BaseTexture *sharpTex = nullptr, *blurTex = nullptr;
  TextureId sharpId = BAD_TEXTUREID, blurId = BAD_TEXTUREID;
  Tab<ShadowMaterialHolder *> receiverMaterials; // by pointer: registered receivers keep theirs as the list grows
  ShaderMaterial *blurMaterial = nullptr;
  ShaderElement *blurElem = nullptr;
  Ibuffer *blurIb = nullptr;
  Vbuffer *blurVb = nullptr;
  int blurVdecl = -1, blurStride = 0;
  PostFxBlur *blur = nullptr;
  int worldToTextureVar[3], blurOriginVar, blurAxisVar, textureToBlurVar, shadowTextureVar, blurredTextureVar,
    footPointVar, intensityVar, blurnessVar, fadeVar, typeVar, renderModelVar, backOffsetVar, zbiasVar;
  int refCount = 1;

  void drawGroup(ShadowCasterGroup &g);
  bool drawTexture(ShadowCasterGroup &g, const Point3 &dir, float intensity, bool ambient, float blurRadius);
  void project(ShadowCasterGroup &g);
};
