// What the render scene shares with the modules it draws through: the static scene's light records
// (which the image-space light renderer matches), the water renderer's calls and the user clip-plane
// mask. The renderers are absent (null) until the modules that make them install them; the scene
// then draws every node in one pass and its water nodes without water handling.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class ShaderMaterial;
struct RenderSceneNode;

// The static scene's light record: ten 32-bit words as stored.
struct SceneLightRecord
{
  int32_t id = -1;
  Point3 pos{1e6f, 1e6f, 1e6f};
  float radius = 0;
  float margin = 0;
  Point3 dir;
  float reserved = 0;
};
static_assert(sizeof(SceneLightRecord) == 40);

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

// Mask of the enabled user clip planes, which the scene renderer applies again after using clip
// planes itself (0 when it turns them off); bit 0 is the water's plane.
extern int scene_clip_plane_mask;
