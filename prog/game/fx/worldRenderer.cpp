// The world renderer's targets, services and frame.
#include "worldRenderer.h"

#include <gameScene.h>
#include <gameSettings.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_texMgr.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_postFx.h>
#include <shaders/mvu_renderSceneServices.h>

// The constructor builds a world target sized to the back buffer, the post chain, the water
// renderer with its two targets and the light renderer, and publishes several of them through
// globals that the destructor clears again. Each frame, renderScene fills the water targets if
// they are due, gathers lights, draws shadow maps, then draws the scene into the world target and
// hands that to the post chain. The create and delete functions keep the work cycle's renderer
// pointer in step with the object's life.
WorldRenderer *world_renderer = nullptr;
PostFx *post_fx = nullptr;
WaterRender *water_render = nullptr;
float paint_reflect_scale = 1.0f;
void set_paint_reflect_scale(float scale) { paint_reflect_scale = scale; }

namespace
{
constexpr uint32_t TARGET_FLAGS = 0x210F6, NPOT_FLAG = 0x2000, NPOT_CAP = 0x40;
constexpr int CLAMP = 3;

[[noreturn]] void driver_fatal()
{
  set_fatal_location("fx/WorldRenderer", 60);
  fatal_error("Driver3d error:\n%s", Driver3d::get_last_error());
}

// When createTarget gives null, id keeps the value it had and the water renderer is told of no
// texture; renderScene then skips that pass because the returned pointer is null.
BaseTexture *water_target(WaterRender &water, int index, const char *name, TextureId &id)
{
  BaseTexture *tex = water.createTarget(index, 0xF0);
  if (tex)
  {
    id = texmgr_add_texture(name, tex);
    water.setTexture(index, id);
  }
  return tex;
}
} // namespace

WorldRenderer::WorldRenderer(IGameSceneRenderer *scene_passes, IGameEnvRenderer *environment_renderer) :
  scenePasses(scene_passes), environmentRenderer(environment_renderer)
{
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  Driver3d::set_backbuf_render_target();
  int w = 0, h = 0;
  if (!Driver3d::get_target_size(w, h))
    driver_fatal();
  const DriverDesc *desc = Driver3d::get_driver_desc();
  // The extra flag needs both a driver description and its caps bit: with it the flags are
  // 0x230F6, without it 0x210F6.
  const uint32_t flags = TARGET_FLAGS | (desc && (desc->caps & NPOT_CAP) ? NPOT_FLAG : 0);
  targetTex = Driver3d::create_tex(nullptr, w, h, flags, 1, nullptr);
  TextureInfo info;
  if (!targetTex || !static_cast<Tex *>(targetTex)->getinfo(&info, 0))
    driver_fatal();
  // Read back from the created texture, so the members hold its real size even where it differs
  // from the w and h asked for.
  targetWidth = info.width, targetHeight = info.height;
  targetTex->setAddressU(CLAMP);
  targetTex->setAddressV(CLAMP);
  targetTexId = texmgr_add_texture("WorldRenderer@targtex", targetTex);
  Driver3d::set_render_target(0, targetTex, 0, true);
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0), 1.f, 0);
  Driver3d::restore_render_target(saved);

  DataBlock params;
  // Worked on as a local copy because a missing "water" block is added to it below, while the
  // game's own block is only reachable as const.
  if (const DataBlock *game_params = get_game_params_blk())
    params = *game_params;
  const DataBlock *settings = get_settings_blk();
  const DataBlock empty;
  const HdrSettings hdr = hdr_settings_from(settings ? *settings : empty);
  set_paint_reflect_scale(hdr.mode == "none" ? 1.0f : 5.0f);
  post_fx = new PostFx(&params, &params, &hdr);
  game_scene().postFx = post_fx;
  const DataBlock *graphics = settings ? settings->getBlockByName("graphics") : nullptr;
  set_gamma(graphics ? graphics->getReal("gamma", 1.0f) : 1.0f);

  DataBlock *water = params.getBlockByName("water");
  if (!water)
    water = params.addBlock("water");
  water_render = new WaterRender(water, false);
  scene_water_render = water_render;
  waterReflectTex = water_target(*water_render, WaterRender::REFLECTION, "water_reflect", waterReflectTexId);
  waterRefractTex = water_target(*water_render, WaterRender::REFRACTION, "water_refract", waterRefractTexId);
  createLightRender(params);
}

WorldRenderer::~WorldRenderer()
{
  texmgr_release_target(targetTex, targetTexId);
  // Cleared only if the scene still points at this chain, so one installed by other code stays.
  // The comparison has to come before post_fx is deleted and nulled.
  if (game_scene().postFx == post_fx)
    game_scene().postFx = nullptr;
  delete post_fx;
  post_fx = nullptr;
  if (scene_water_render == water_render)
    scene_water_render = nullptr;
  delete water_render;
  water_render = nullptr;
  texmgr_release_target(waterReflectTex, waterReflectTexId);
  texmgr_release_target(waterRefractTex, waterRefractTexId);
  deleteLightRender();
}

void WorldRenderer::renderScene(IWorkCycleScene *)
{
  if (water_render && water_render->beginTargets(waterState))
  {
    if (waterReflectTex)
    {
      water_render->beginReflection(waterState);
      environmentRenderer->renderEnvironment();
    }
    if (waterRefractTex)
    {
      water_render->beginRefraction(waterState);
      environmentRenderer->clearEnvironment();
    }
    water_render->endTargets(waterState);
  }
  // Collecting comes first: it makes the shadow maps on demand and passes them to the light
  // sources. With no maps made, renderShadowMaps does nothing.
  collectDynamicLights();
  renderShadowMaps();
  RenderTarget saved;
  Driver3d::get_render_target(saved);
  if (!Driver3d::set_render_target(0, targetTex, 0, true))
    driver_fatal();
  scenePasses->renderOpaque();
  scenePasses->renderTrans();
  post_fx->render(targetTex, targetTexId, nullptr, BAD_TEXTUREID, false);
  // Left until the passes are done, so the lights stay in the light renderer while the scene is
  // drawn and the next frame starts from an empty list.
  endLightFrame();
  Driver3d::set_backbuf_render_target();
  Driver3d::restore_render_target(saved);
}

void create_world_renderer()
{
  // The old renderer must go before the new one is built: its destructor deletes whatever post_fx
  // and water_render point at, which would by then be the new renderer's objects.
  delete world_renderer;
  world_renderer = new WorldRenderer(get_game_scene_renderer(), get_game_env_renderer());
  set_scene_renderer(world_renderer);
}

void delete_world_renderer()
{
  // Uninstalled before the delete so the work cycle is not left holding a pointer to a dead
  // object.
  set_scene_renderer(nullptr);
  delete world_renderer;
  world_renderer = nullptr;
}
