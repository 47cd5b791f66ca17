// The water of a level: the scrolling wave, foam and amplitude layers set on water materials from the
// time, the reflection and refraction targets the water shader samples, and the passes that make the
// scene current in them (mirrored and clipped below the surface, then clipped above it) before the
// main scene. One instance for the program, made by the world renderer; it draws no scene itself.
#pragma once
#include <3d/mvu_drv3d.h>
#include <3d/mvu_texMgr.h>
#include <fx/mvu_gameView.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_renderSceneServices.h>

#include <stdint.h>

class DataBlock;
class ShaderMaterial;
class IDirect3DQuery9;
struct RenderSceneNode;


// The block "water" of the game parameters; angles in radians.
struct WaterParams
{
  Point2 layerSize[4], layerSpeed[4], waveSize[4], waveSpeed[4];
  float waveAngle[4];
  Point2 foamSize, foamSpeed;
  float foamAngle, foamParallaxScale;
  Point2 amplitudeSize, amplitudeSpeed;
  float amplitudeAngle;
  float enviBumpScale, foamVisibilityThreshold;
  Point2 reflectionBumpScale;
  float objectToSceenRatio, nearRatioOffset, visibilityRangeMultiplier;
};

// Null or missing keys give the defaults. Sizes are divided by: a size with a component whose
// reciprocal is not finite (0 among them) keeps its default.
void read_water_params(const DataBlock *block, WaterParams &params);
// (cos a / size.x, -sin a / size.x, -sin a / size.y, -cos a / size.y).
Color4 water_direction_matrix(float angle, const Point2 &size);
// frac(t * speed / size / 1000) per axis, t in milliseconds.
Point2 water_scroll(double timeMs, const Point2 &speed, const Point2 &size);

// What the target passes save and restore, filled by WaterRender::beginTargets.
struct WaterPassState
{
  RenderTarget target;
  float visRange[3];
  Matrix44 view, proj;
  int viewX, viewY, viewW, viewH;
  float viewMinZ, viewMaxZ;
};

class WaterRender final : public SceneWaterRender
{
public:
  enum
  {
    REFLECTION = 0,
    REFRACTION = 1,
    TARGET_SIZE = 512,
  };

  // Reads the parameters (null: every default) and looks up the water shader's variables; a missing
  // one is the fatal error "Shader variable '%s' not found.".
  WaterRender(const DataBlock *params, bool useOcclusionQuery);
  ~WaterRender();
  WaterRender(const WaterRender &) = delete;
  WaterRender &operator=(const WaterRender &) = delete;

  // A 512 x 512 target (at most the main depth buffer's size) named "water@hdrReflection" or
  // "water@hdrRefraction"; a failure is the fatal error "Driver3d error:\n%s".
  BaseTexture *createTarget(int index, int formatFlags);
  // Stores the id and acquires the texture.
  void setTexture(int index, TextureId id);
  void releaseTextures();

  // The scene renderer's calls around a water node: before it (with the surface height), per element
  // material, after it.
  void markVisible(const RenderSceneNode *node, float height) override;
  void setShaderVars(ShaderMaterial &material) override;
  void endVisibilityQuery() override;

  // Once a frame before the main passes: true when the two target passes are to run.
  bool beginTargets(WaterPassState &state);
  void beginReflection(WaterPassState &state);
  void beginRefraction(WaterPassState &state);
  // Restores what beginTargets saved; only after beginTargets returned true.
  void endTargets(WaterPassState &state);

  // Set between beginTargets and endTargets: the scene renderer skips water nodes meanwhile.
  bool isRenderingTargets() const override { return renderingTargets; }
  bool wasSeen() const { return seen; }
  float getWaterHeight() const { return waterHeight; }
  const WaterParams &getParams() const { return params; }
  BaseTexture *getTexture(int index) const { return texture[index]; }
  bool hasQuery() const { return query != nullptr; }
  int getLastQueryResult() const { return lastQueryResult; }

private:
  WaterParams params;
  bool useOcclusionQuery;
  BaseTexture *texture[2] = {};
  TextureId textureId[2] = {BAD_TEXTUREID, BAD_TEXTUREID};
  Color4 waveMatrix[4], foamMatrix, amplitudeMatrix;
  int reflectionTexVar, refractionTexVar;
  int waveScaleOffsetVar[4], waveDirVar[4], waveOffsetVar[4];
  int foamDirVar, foamOffsetVar, foamParallaxScaleVar;
  int amplitudeDirVar, amplitudeOffsetVar;
  int normalToOffsetXVar, normalToOffsetYVar;
  int enviBumpScaleVar, foamVisibilityThresholdVar, waterQualityVar;
  bool renderingTargets = false, seen = false, seenInTargets = false;
  float waterHeight = 0;
  IDirect3DQuery9 *query = nullptr;
  bool queryEnded = false;
  int32_t lastQueryResult = -1;

  void setClipPlane(const Matrix44 &viewProj, const Point4 &worldPlane, float sign);
  void makeTargetCurrent(int index, E3DCOLOR clearColor);
};
