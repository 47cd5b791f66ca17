// What the render scene draws through that other modules provide: the image-space light renderer
// and the water renderer. Both are absent (null) until the modules that make them install them;
// the scene then draws every node in one pass and its water nodes without water handling.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class ShaderMaterial;
struct RenderSceneNode;
struct SceneLightRecord;

class IslLightRender
{
public:
  // Light passes for an object with that box (0: not drawn now); the render scene passes (box, 1, 0).
  virtual unsigned beginObject(const BBox3 &box, int kind, int flags) = 0;
  // Light passes for an object tied to the light the record names; 0 when that light misses the box.
  virtual unsigned beginObjectForLight(const SceneLightRecord *record, const BBox3 &box) = 0;
  virtual void setObjectPass(const BBox3 &box, int pass, int hasRecord) = 0;
  virtual void endObject() = 0;
  // Once per opaque scene pass, before any node.
  virtual void matchSceneLights(const Tab<SceneLightRecord> &records) = 0;

protected:
  ~IslLightRender() = default;
};
extern IslLightRender *isl_light_render;

// The water renderer's calls, named as WaterRender's own.
class SceneWaterRender
{
public:
  // Between beginTargets and endTargets: drawing its reflection and refraction targets.
  virtual bool isRenderingTargets() const = 0;
  // Before a water node, with the surface height; then per element material; after it.
  virtual void markVisible(const RenderSceneNode *node, float height) = 0;
  virtual void setShaderVars(ShaderMaterial &material) = 0;
  virtual void endVisibilityQuery() = 0;

protected:
  ~SceneWaterRender() = default;
};
extern SceneWaterRender *scene_water_render;
