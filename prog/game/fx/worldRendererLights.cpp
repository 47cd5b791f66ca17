// The world renderer's dynamic lights: the image-space light renderer it owns, the frame's lights (the
// level's own, in view), the shadow maps of the shadow-casting ones and the pass that draws their casters.
#include "worldRenderer.h"

#include <gameScene.h>
#include <gameSettings.h>
#include <levelLights.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_islLightRender.h>
#include <fx/mvu_shadowMaps.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_postFxRenderer.h>

namespace
{
// Makes the image-space light renderer when the settings allow it and fills it each frame with the
// level's lights, then with those of two optional hooks. The first collection also makes the
// shadow maps, whose casters are drawn through WorldShadowCasters. The light renderer and the maps
// are published as globals too, so teardown has to reset those along with the members.
constexpr int SHADOW_UPDATES_PER_FRAME = 2;
} // namespace

void (*world_renderer_car_lights)(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps) = nullptr;
void (*world_renderer_traffic_lights)(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps) = nullptr;

// Called by the shadow maps with a map bound, its light's transforms set and the cull mode already
// inverted for the light's view.
class WorldShadowCasters final : public ShadowCasterRenderer
{
public:
  explicit WorldShadowCasters(IGameSceneRenderer *scene) : scene(scene) { clearShader.init("isl_clear_shmap"); }

  void renderShadowCasters(ShadowOwner *) override
  {
    // Casters are tested against an empty depth buffer; the same clear after them keeps their
    // depth and stencil from staying behind for later drawing.
    Driver3d::clearview(Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, E3DCOLOR(0), 1.f, 0);
    clearShader.render();
    Driver3d::set_fill_mode(false);
    scene->renderCasters();
    // Restored from debug_wireframe and not from a saved state, so any other fill mode set before
    // this call is lost.
    Driver3d::set_fill_mode(debug_wireframe);
    Driver3d::clearview(Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, E3DCOLOR(0), 1.f, 0);
  }

private:
  PostFxRenderer clearShader;
  IGameSceneRenderer *scene;
};

void WorldRenderer::createLightRender(const DataBlock &params)
{
  const DataBlock *settings = get_settings_blk();
  const DataBlock *graphics = settings ? settings->getBlockByName("graphics") : nullptr;
  // A missing graphics block or a missing setting counts as on. When off, shadowCasterRenderer
  // stays null too; renderShadowMaps dereferences it only once maps exist, and those need an
  // enabled light renderer.
  if (graphics && !graphics->getBool("useDynamicLighting", true))
    return;
  DataBlock lighting;
  if (const DataBlock *blk = params.getBlockByName("dynamicLighting"))
    lighting = *blk;
  // Overrides whatever "enabled" the parameters carry, so only "useDynamicLighting" decides here.
  lighting.setBool("enabled", true);
  isl_light_render = create_isl_light_render(lighting);
  shadowCasterRenderer = new WorldShadowCasters(scenePasses);
}

void WorldRenderer::deleteLightRender()
{
  delete isl_light_render;
  isl_light_render = nullptr;
  if (shadow_maps == shadowMaps)
    shadow_maps = nullptr;
  delete shadowMaps;
  shadowMaps = nullptr;
  delete shadowCasterRenderer;
  shadowCasterRenderer = nullptr;
}

// Needs isl_light_render to be set, which collectDynamicLights checks before calling. The softness
// and bias settings are read once, when the maps are made.
void WorldRenderer::ensureShadowMaps()
{
  if (shadowMaps)
    return;
  IslLightRender &l = *isl_light_render;
  shadowMaps = new ShadowMaps(l.softShadowsEnabled(), SHADOW_UPDATES_PER_FRAME, l.getShadowSlopeBias(), l.getDynamicBias(),
    l.getDynamicSlopeBias());
  shadow_maps = shadowMaps;
}

void WorldRenderer::collectDynamicLights()
{
  if (!isl_light_render || !isl_light_render->isEnabled())
    return;
  // May be null; the light sources then receive null as well. When present, its camera is updated
  // before they are handed it.
  SceneVisibility *visibility = game_scene().sceneVisibility;
  if (visibility)
    visibility->updateCamera(false);
  ensureShadowMaps();
  collect_level_lights(*isl_light_render, visibility, shadowMaps);
  if (world_renderer_car_lights)
    world_renderer_car_lights(*isl_light_render, visibility, shadowMaps);
  if (world_renderer_traffic_lights)
    world_renderer_traffic_lights(*isl_light_render, visibility, shadowMaps);
}

void WorldRenderer::renderShadowMaps()
{
  if (shadowMaps)
    shadowMaps->renderAll(*shadowCasterRenderer);
}

void WorldRenderer::endLightFrame()
{
  if (shadowMaps)
    shadowMaps->endFrame(1);
  if (isl_light_render)
    isl_light_render->clearLights();
}
