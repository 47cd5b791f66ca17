// Soft projected shadows of moving objects: the frame's casters, joined into groups, are drawn
// along their dominant light into a small texture, blurred, and projected at once onto the shadow
// receivers their volume reaches, through each receiver's own shadow material. The receivers'
// registry is here too; what a receiver draws is its own.
#pragma once
#include <shaders/mvu_sh3Lighting.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_postFxRenderer.h>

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

// One piece of receiver geometry the shadow is drawn on.
struct ShadowChunk
{
  Ibuffer *ib;
  Vbuffer *vb;
  int vdecl;
  int stride;
  int primCount;
};

struct ShadowDrawList
{
  const ShadowChunk *chunks;
  int count;
};

struct ShadowMaterialHolder
{
  char *name; // null for an empty name
  ShaderMaterial *material; // one reference
  ShaderElement *elem; // made on first use
  ShaderElement *getElem();
};

class ShadowReceiver
{
public:
  virtual ~ShadowReceiver() = default;
  virtual const char *shaderName() = 0;
  virtual bool checkChannels(ShaderMaterial *material) = 0;
  virtual void onUnregister() {}
  // The geometry the shadow in box, cast along dir, falls on; null for none.
  virtual const ShadowDrawList *prepareForCaster(const BBox3 &box, const Point3 &dir) = 0;
  // Sets the receiver's variables and world matrix before its chunks are drawn.
  virtual void beginDraw() = 0;
  virtual void update(int64_t timeMs) = 0;
  virtual bool wantsShadow(const BSphere3 &sphere) = 0;

  // Registration holds a reference on the object shadows; a shader refusing the receiver's channels
  // is fatal ("invalid channels for: %s").
  static void registerReceiver(ShadowReceiver *receiver);
  static void unregisterReceiver(ShadowReceiver *receiver);
};

int shadow_receivers_count();
ShadowReceiver *shadow_receiver_get(int i);
ShadowMaterialHolder *shadow_receiver_get_data(int i);
bool shadow_receivers_any_wants(const BSphere3 &sphere);
void shadow_receivers_update();
// Asks every receiver for its geometry; true when any has some.
bool shadow_receivers_prepare(const BBox3 &box, const Point3 &dir);
const ShadowDrawList *shadow_receiver_get_result(int i);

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

class ObjectShadows
{
public:
  static ObjectShadows *acquire();
  void release();

  void addCaster(ShadowCasterList &list, ShadowCaster *caster);
  void renderAll(ShadowCasterList &list);
  ShadowMaterialHolder *createReceiverMaterial(const char *name);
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
  Tab<ShadowMaterialHolder> receiverMaterials;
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

// time = now + 1500 + 0..1000 ms from the engine generator, so that cached entries expire apart.
void reset_shadow_expiry(int &time);
