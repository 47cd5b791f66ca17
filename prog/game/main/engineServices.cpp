// Factories, dump readers and section handlers of the engine.
#include "engineServices.h"

#include <dynPaint/mvu_dynPaint.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <scene/mvu_portalDump.h>
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_renderScene.h>
#include <vehiclePhys/mvu_physCar.h>

// Gives the resource system its factories, scans "res/", and in a second function installs the
// readers for the scenes and portals of a level dump. The scan comes last, so that the packs are
// met with the factories already registered, the optional vehicle attachments among them. Both
// functions have to run before a level is loaded.
void register_game_resource_factories(void (*vehicle_attachments)())
{
  register_dynobj_resource_factory();
  register_dynscene_resource_factory();
  init_dynscene_shader_vars();
  register_texture_gameres_factory();
  register_paintable_texture_gameres_factory();
  register_dynmodel_gameres_factory();
  register_isl_light_gameres_factory();
  register_anim2data_gameres_factory();
  register_geom_node_tree_gameres_factory();
  register_character_gameres_factory();
  register_ragdoll_gameres_factory();
  register_anim_gameres_factories();
  register_fast_phys_gameres_factory();
  register_phys_sys_gameres_factory();
  register_phys_obj_gameres_factory();
  register_physcar_factory();
  if (vehicle_attachments)
    vehicle_attachments();
  register_dynpaint_factory();
  register_texture_gameres_factory(); // a repeated registration is ignored
  register_effect_gameres_factory();
  // The effect interface is ended and begun again before the common effect classes register, so
  // that they join the fresh one.
  FxInterface::term();
  FxInterface::init();
  register_common_fx_factories();
  scan_game_resource_packs("res/", true);
}

void install_level_dump_readers()
{
  install_render_scene_dump_reader(true);
  install_portal_dump_builder(true);
}
