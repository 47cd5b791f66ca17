// Image-space lights: the dynamic lights of a frame (IslLightObject, made from an IslLight
// resource) and the renderer that tells each drawn object how many light passes it needs and sets
// the lighting shaders' globals before each pass. Shaders do the lighting; nothing here draws.
//
// Other parts of the engine know these operations by other names: beginObject / beginObjectLighting
// is preparePasses, beginObjectForLight is preparePassesForRecord, setObjectPass /
// setObjectLightingPass is setPass, endObject / endObjectLighting is endPasses.
#pragma once
#include <fx/mvu_islLight.h>
#include <fx/mvu_shadowMaps.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_renderSceneServices.h>

class DataBlock;
class BaseTexture;
class OcclusionQuery;
class IslLightRender;

class IslLightObject : public IVisObject, public ShadowOwner
{
public:
  // visibility: where the light's occlusion query comes from (may be null).
  IslLightObject(const IslLight &resource, const TMatrix &tm, SceneVisibility *visibility = nullptr);
  virtual ~IslLightObject();
  IslLightObject(const IslLightObject &) = delete;
  IslLightObject &operator=(const IslLightObject &) = delete;

  void getBoundingBox(BBox3 &out) override;
  void getBoundingSphere(BSphere3 &out) override;
  float getVisibilityRange() override { return -1.0f; }
  void beginShadowPass() override;
  void endShadowPass() override;

  void setTm(const TMatrix &tm);
  Point3 getWorldDir() const;
  bool coversRecord(const SceneLightRecord &record) const;
  void setShaderVars(int slot);
  void requestShadowMap(ShadowMaps &maps);
  // The light's frustum (projector lights); false when its projection is degenerate.
  bool getFrustum(Frustum &out) const;
  // The world matrix as a 4 x 4 (row vectors) and its inverse.
  Matrix44 worldMatrix() const;
  Matrix44 inverseWorldMatrix() const;

  IslLight res; // the copied values; the game may change intensity and shadows
  ShadowMapEntry *shadowEntry = nullptr;
  int priority = 0;
  OcclusionQuery *query = nullptr;
  SceneLightRecord record;
  int64_t recheckTime = 0;
  int id;
  TMatrix tm = TMatrix::IDENT;
  BSphere3 localSphere, worldSphere;
  BaseTexture *texture = nullptr;

private:
  ShadowMaps *maps = nullptr; // the pool asked last, told when the light goes
};

class IslLightRender
{
public:
  virtual ~IslLightRender() = default;
  virtual void clearLights() = 0;
  virtual void addLight(IslLightObject *light) = 0;
  virtual void matchSceneLights(const SceneLightRecord *records, int count) = 0;
  virtual void setDepthRange(float znear, float zfar) = 0;
  virtual unsigned preparePasses(const BBox3 &box, bool skipRecordLights, bool basePass) = 0;
  virtual void setPass(const BBox3 &box, unsigned pass, bool additive) = 0;
  virtual unsigned preparePassesForRecord(const SceneLightRecord &record, const BBox3 &box) = 0;
  virtual bool isEnabled() = 0;
  virtual bool allLightsEnabled() = 0;
  virtual bool softShadowsEnabled() = 0;
  virtual float getShadowSlopeBias() = 0;
  virtual float getDynamicBias() = 0;
  virtual float getDynamicSlopeBias() = 0;
  virtual void endPasses() = 0;
  virtual void setShadowLight(IslLightObject *light) = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
  virtual int getSoloId() = 0;
  virtual void setSoloId(int id) = 0;
  virtual void setAuxFlag(bool on) = 0;
};

// The renderer of the world renderer's block "dynamicLighting" (absent keys take their defaults);
// the shader dump must be loaded.
IslLightRender *create_isl_light_render(const DataBlock &settings);

// The one renderer while the world renders with dynamic lights, else null; the world renderer sets it.
inline IslLightRender *isl_light_render = nullptr;
// The managed id of "fx/white_spot.dds" once a renderer registered it.
extern TextureId isl_white_spot_texture;
