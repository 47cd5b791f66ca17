// The GUI parts of the game through the start-up hooks.
#include "gameGui.h"
#include "gameModules.h"
#include "gameStartup.h"

#include <bindLua/mvu_scriptSys.h>
#include <effectVisuals.h>
#include <guiVideoPlayer.h>
#include <joystickSetup.h>
#include <minimap.h>
#include <shopCamera.h>
#include <gameConsole.h>
#include <guiBase/mvu_guiModules.h>
#include <guiLua/mvu_guiConsole.h>
#include <guiLua/mvu_shortcutDialog.h>
#include <levelLoad.h>
#include <loadingScreen.h>
#include <scriptShortcuts.h>
#include <shop.h>

namespace
{
// Hooks other parts of the game may have set already run first.
void (*earlier_release_scripts)() = nullptr;

void release_scripts()
{
  clear_script_shortcuts();
  if (earlier_release_scripts)
    earlier_release_scripts();
}

void toggle_shortcut_dialog()
{
  if (is_shortcut_dialog_open())
    queue_close_shortcut_dialog();
  else
    open_shortcut_dialog("gui/shortcutdlg.gui");
}
} // namespace

// Fills hook tables only: the GUI functions run later, when start-up, the modules or the Lua
// states call them. A plain assignment replaces whatever the field held before.
void install_game_gui()
{
  GameStartupHooks &s = game_startup_hooks;
  s.initLuaScriptSystem = [] { init_lua_script_system(); };
  s.registerGameConsole = register_game_console;
  s.addSceneConsoleProcessor = add_game_scene_console_processor;
  s.getGuiConsole = get_gui_console;
  GameModuleHooks &m = game_module_hooks;
  // The loading screen outlives a single module: "kestrovan_mod" begins it and "create_cars" ends
  // it, so the begin and end hooks belong together.
  m.beginLoadingScreen = begin_loading_screen;
  m.loadingProgress = loading_progress;
  m.endLoadingScreen = end_loading_screen;
  // register_game_modules() reads this hook at once, so it must be set before that call or the
  // shop's module is left out of the list.
  m.registerShopGuiModule = register_shop_gui_module;
  m.loadScriptShortcuts = load_script_shortcuts;
  earlier_release_scripts = m.releaseScripts;
  m.releaseScripts = release_scripts;
  // The level loader gets the same function as the modules, so its steps and theirs move one
  // loading screen.
  level_load_hooks.loadingProgress = loading_progress;
  game_gui_actions.toggleShortcutDialog = toggle_shortcut_dialog;
  GameLuaClassHooks &lua = game_lua_class_hooks;
  lua.minimapVisual = lua_register_minimap_visual;
  lua.effectVisuals = lua_register_effect_visuals;
  lua.shopCamera = lua_register_shop_camera;
  lua.shopTable = register_lua_shop_table;
  lua.joystickSetup = register_joystick_setup;
  lua.videoPlayer = lua_register_gui_video_player;
}

