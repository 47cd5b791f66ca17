// The game scene's passes: background, opaque world, transparent effects, shadow casters and the
// environment views, each with the level fog set up from the camera's heading.
#include "gameScene.h"

#include "debugRender.h"
#include "sceneFog.h"

#include <3d/mvu_debug3d.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_portalVis.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_vegetationWind.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <scene/mvu_levelFx.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_renderSceneList.h>
#include <shaders/mvu_renderSceneServices.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_initVideo.h>

// Draws the scene's passes from the current camera, which has to be set beforehand. The opaque and
// transparent passes each call setupFog, which mixes the level's two fog sides by the camera's
// heading and passes the result to the driver, the shader variable and the fog sphere; the
// current_fog globals keep it for other readers. Environment views reuse the opaque pass or draw
// the scenes and land alone. The hidden flag and the drawing switches cut parts out of the main
// passes.
int &current_fog_mode = shader_default_fog_mode;
E3DCOLOR &current_fog_color = shader_default_fog_color;
float &current_fog_density = shader_default_fog_density;
int current_fog_formula = 1;
bool scene_fog_enabled = true;
GameDrawSwitches game_draw_switches;

namespace
{
// Colour bytes become 0 to 1 and the density travels in the alpha place: (255, 0, 51) with density
// 0.01 gives (1, 0, 0.2, 0.01).
Color4 fog_var_value(E3DCOLOR c, float density) { return {c.r() / 255.f, c.g() / 255.f, c.b() / 255.f, density}; }

bool water_targets_drawing() { return scene_water_render && scene_water_render->isRenderingTargets(); }

// A shader-mesh drawing bracket around the render scenes.
template <class F>
void scene_meshes(F draw)
{
  shadermesh_reset_state();
  draw();
  shadermesh_end_render();
}

void compute_portals()
{
  float wk, hk, zn, zf;
  // Without a perspective projection in the driver, the portals stay as last computed.
  if (Driver3d::getpersp(wk, hk, zn, zf))
    portal_vis_compute(current_view_tm, current_camera_pos, wk, hk, zn, nullptr);
}
} // namespace

void GameScene::initFogShaderVar()
{
  const char *name = "fog_color_and_density";
  // setupFog uses this id unchecked, so the lookup has to come before the first pass.
  fogVarId = get_shader_variable_id(name);
  if (fogVarId < 0)
  {
    set_fatal_location("morvuInclude/shaders/mvu_shaders", 41);
    fatal_error("Shader variable '%s' not found.", name);
  }
}

void GameScene::setFogDensity(float add1, float add2)
{
  scriptFogDensity[0] = add1;
  scriptFogDensity[1] = add2;
}

// Blends from the base colours into the colours in use, so repeated calls do not build on each
// other's result.
void GameScene::setFogColors(const Color4 &c1, const Color4 &c2, float x) { blend_script_fog_colors(baseFogColor, c1, c2, x, fogColor); }

void GameScene::setLevelFog(bool on, bool exp2, E3DCOLOR c1, E3DCOLOR c2, float density1, float density2, float angle)
{
  levelFog = on;
  fogExp2 = exp2;
  // Both sets are written, which drops an earlier script blend; the script's density additions are
  // left alone and still count on top of the new densities.
  baseFogColor[0] = fogColor[0] = c1;
  baseFogColor[1] = fogColor[1] = c2;
  fogDensity[0] = density1;
  fogDensity[1] = density2;
  fogAngle = angle;
}

void GameScene::setupFog()
{
  if (!scene_fog_enabled || !levelFog)
  {
    // Density 0 still goes to the sphere and the shader variable, so neither keeps the fog of an
    // earlier pass. The current fog colour, density and formula are not touched here.
    render_fog_sphere(fogColor[0].r() / 255.f, fogColor[0].g() / 255.f, fogColor[0].b() / 255.f, 0.f);
    current_fog_mode = 0;
    Driver3d::set_fog_mode(0);
    set_shader_global_color4(fogVarId, fog_var_value(fogColor[0], 0.f));
    return;
  }
  current_fog_mode = 2;
  Driver3d::set_fog_mode(2);
  const float t = fog_side_mix(current_camera_tm, fogAngle);
  const E3DCOLOR color = mix_fog_colors(fogColor[0], fogColor[1], t);
  // t = 0 takes the first side and t = 1 the second, each with its script addition. Densities
  // 0.002 and 0.006 with additions 0 and 0.002 at t = 0.25 give 0.002 * 0.75 + 0.008 * 0.25 =
  // 0.0035.
  const float density = (fogDensity[0] + scriptFogDensity[0]) * (1.f - t) + (fogDensity[1] + scriptFogDensity[1]) * t;
  current_fog_color = color;
  current_fog_density = density;
  current_fog_formula = fogExp2 ? 2 : 1;
  Driver3d::set_fog_color(color);
  Driver3d::set_fog_formula(current_fog_formula);
  Driver3d::set_fog_density(density);
  Driver3d::set_range_fog(range_fog);
  const Color4 value = fog_var_value(color, density);
  set_shader_global_color4(fogVarId, value);
  render_fog_sphere(value.r, value.g, value.b, density);
}

void render_fog_sphere(float r, float g, float b, float density)
{
  if (IGameFogSphere *sphere = game_scene().fogSphere)
    sphere->renderFog(r, g, b, density);
}

void render_environment_background()
{
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, E3DCOLOR(0x00404040), 1.f, 0);
  GameScene &scene = game_scene();
  if (GameScenePart *sky = scene.getPart(PART_SKY))
    sky->render();
  if (scene.fogSphere)
    scene.fogSphere->renderEnvironment();
}

void GameScene::renderOpaque()
{
  if (game_draw_switches.environment)
    render_environment_background();
  else
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER | Driver3d::CLEAR_STENCIL, E3DCOLOR(0x00FFFFFF), 1.f, 0);
  // Stands before the hidden test, so the effects' queue is emptied in hidden frames too.
  each({PART_ATTACHMENT_FX}, [](GameScenePart &p) { p.render(); });
  if (hidden)
    return;
  compute_portals();
  setupFog();
  if (windLoaded)
    vegetation_wind.setShaderVars(current_camera_tm);
  renderWorldOpaque();
  auto render = [](GameScenePart &p) { p.render(); };
  // While the water's targets are being drawn, the moving objects and effects below are left out;
  // the background, the world and the grass remain.
  const bool into_water = water_targets_drawing();
  if (game_draw_switches.physObjects && !into_water)
    each({PART_TIRE_TRACKS, PART_PHYS_WORLD}, render);
  if (!into_water)
  {
    each({PART_FX_POOL}, render);
    level_fx_render(1);
    each({PART_ANIM_OBJECTS, PART_TRAFFIC, PART_PEDESTRIANS, PART_FANS, PART_GARAGE}, render);
  }
  each({PART_GRASS}, render);
}

void GameScene::renderWorldOpaque()
{
  if (!game_draw_switches.world)
  {
    if (sceneVisibility)
      sceneVisibility->updateCamera(false);
    return;
  }
  if (sceneList)
    scene_meshes([this] { sceneList->renderOpaque(); });
  if (landRenderer && land)
  {
    const float pos[2] = {current_camera_pos.x, current_camera_pos.z};
    // Prepared in each pass, because the camera may have moved since the last one, as it does
    // between environment views.
    landRenderer->prepare(pos, *land, false, false);
    landRenderer->render(true);
  }
}

void GameScene::renderTrans()
{
  if (hidden)
    return;
  // Set up again, so this pass does not depend on the fog state that drawing since the opaque pass
  // left behind.
  setupFog();
  auto trans = [](GameScenePart &p) { p.renderTrans(); };
  each({PART_GAME_MODE, PART_SPARK_TRAILS}, trans);
  if (game_draw_switches.physObjects)
    each({PART_OBJECT_SHADOWS}, trans);
  if (game_draw_switches.world && sceneList)
    scene_meshes([this] { sceneList->renderTrans(); });
  if (game_draw_switches.physObjects)
    each({PART_PHYS_WORLD}, trans);
  each({PART_EXPLOSIONS}, trans);
  if (game_draw_switches.flares)
    each({PART_ATTACHMENT_FX}, trans);
  each({PART_FX_POOL}, trans);
  scene_meshes([] { level_fx_render(2); });
  // The times are those beforeDraw stored for the last frame that was not hidden, so it has to run
  // before this pass.
  each({PART_ANIM_OBJECTS}, [this](GameScenePart &p) { p.beforeRender(lastRealSec, lastGameSec); });
  if (DebugRenderRegistry *registry = get_debug_render_registry())
    registry->render();
  each({PART_TRAFFIC, PART_PEDESTRIANS, PART_FANS, PART_GARAGE}, trans);
  draw_debug_lines();
}

// Tests neither the hidden flag nor the drawing switches and sets up no fog: whether casters are
// drawn is up to the caller.
void GameScene::renderCasters()
{
  if (sceneList)
    scene_meshes([this] { sceneList->renderOpaque(); });
  each({PART_PHYS_WORLD}, [](GameScenePart &p) { p.render(); });
}

// The whole opaque pass, so portals, fog and land follow the current camera globals, which the
// caller must have pointed at the view.
void GameScene::renderEnvironment() { renderOpaque(); }

void GameScene::clearEnvironment() { Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0xFF000000), 1.f, 0); }

void render_world_for_environment()
{
  GameScene &scene = game_scene();
  compute_portals();
  if (scene.sceneList)
    scene_meshes([&] {
      for (RenderScene *rs : scene.sceneList->scenes)
        if (rs)
        {
          // Set for each scene, so one starts from identity whatever world matrix the previous one
          // left.
          Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
          rs->renderOpaque();
        }
    });
  // There is no prepare here: the land is drawn as the last prepare left it.
  if (scene.landRenderer)
    scene.landRenderer->render(false);
}
