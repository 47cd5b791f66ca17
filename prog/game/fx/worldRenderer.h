// The world renderer: the game's work-cycle renderer. It owns the frame's world target
// "WorldRenderer@targtex", the post-effect chain, the water renderer with its two targets, the
// image-space light renderer and the lights' shadow maps; each frame it draws the water's reflection
// when water was seen (the refraction is only cleared), collects the frame's dynamic lights and draws
// the shadow maps that are due, draws the game scene's opaque and transparent passes into the target,
// and runs the post chain into the back buffer.
#pragma once
#include <3d/mvu_texMgr.h>
#include <shaders/mvu_waterRender.h>
#include <workCycle/mvu_workCycle.h>

class BaseTexture;
class DataBlock;
class IGameSceneRenderer;
class IGameEnvRenderer;
class PostFx;
class ShadowMaps;
class WorldShadowCasters;
class WaterRender;
class IslLightRender;
class SceneVisibility;

// The cars' lights join the frame's after the level's, then the traffic's (null: none).
extern void (*world_renderer_car_lights)(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps);
extern void (*world_renderer_traffic_lights)(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps);

class WorldRenderer final : public IWorkCycleRenderer
{
public:
  WorldRenderer(IGameSceneRenderer *scene_passes, IGameEnvRenderer *environment_renderer);
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer &) = delete;
  WorldRenderer &operator=(const WorldRenderer &) = delete;

  void renderScene(IWorkCycleScene *scene) override;

  IGameSceneRenderer *scenePasses;
  IGameEnvRenderer *environmentRenderer;
  BaseTexture *targetTex = nullptr;
  TextureId targetTexId = BAD_TEXTUREID;
  int targetWidth = 0, targetHeight = 0;
  BaseTexture *waterReflectTex = nullptr, *waterRefractTex = nullptr;
  TextureId waterReflectTexId = BAD_TEXTUREID, waterRefractTexId = BAD_TEXTUREID;
  ShadowMaps *shadowMaps = nullptr; // from the first frame with an enabled light renderer
  WorldShadowCasters *shadowCasterRenderer = nullptr;

  // The frame's lights into the light renderer: nothing when there is none or it is disabled.
  void collectDynamicLights();
  void ensureShadowMaps();

private:
  WaterPassState waterState;

  // Unless settings.blk's graphics "useDynamicLighting" is off: the renderer of GameParams's
  // "dynamicLighting", enabled.
  void createLightRender(const DataBlock &params);
  void deleteLightRender();
  void renderShadowMaps();
  // The maps' frame counter on, the frame's lights gone.
  void endLightFrame();
};

// Owned by the world renderer: null before it exists and after it is gone.
extern WorldRenderer *world_renderer;
extern PostFx *post_fx;
extern WaterRender *water_render;
// How strongly the car paint's reflect colours are scaled: 1 without HDR, 5 with it; the renderer
// sets it from settings.blk graphics "useHdr" when it is made.
extern float paint_reflect_scale;
void set_paint_reflect_scale(float scale);

// The start-up module's steps: made and installed as the work cycle's scene renderer; uninstalled and deleted.
void create_world_renderer();
void delete_world_renderer();
