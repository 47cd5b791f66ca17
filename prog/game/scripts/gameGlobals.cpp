// The registrars in their fixed order, and the game's script parts joining the game scene.
#include "cameraFilters.h"
#include "gameMode.h"
#include "gameScripts.h"
#include "guiScriptApi.h"
#include "gameScripts_local.h"
#include "tableScanner.h"

#include <animObjects.h>
#include <gameScene.h>
#include <postFxSettings.h>
#include <scriptedFx.h>
#include <musicRadio.h>
#include <roadsScriptApi.h>
#include <soundEvent.h>

// The game mode code tests each of these hooks before calling it, so one left null is skipped.
GameScriptHooks game_script_hooks;

void register_game_globals()
{
  register_effect_class();
  register_call_gui_lua();
  register_table_scanner_class();
  register_sound_event_class();
  register_scene_table();
  register_game_table();
  register_postfx_bindings();
}

void register_game_script_api()
{
  register_console_and_bbox();
  register_game_mode_classes();
  register_debug_render_class();
  register_gui_script_api();
  register_game_globals();
  register_roads_script_api();
  register_music_script_api();
  register_scripted_fx();
  register_fans_script_api();
  // The scene gets pointers to function-local statics, and shutdown_game_scripts sets both slots
  // back to null. Until a mode is current or a filter is added, the parts have nothing to do, so
  // they can join before start_game_mode.
  game_scene().setPart(PART_CAMERA_FILTERS, &camera_filters_scene_part());
  game_scene().setPart(PART_GAME_MODE, &game_mode_scene_part());
}
