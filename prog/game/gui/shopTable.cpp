// The table `shop` of the game GUI: the scene's script-reload flag, the key bindings reset, saved
// and restored from "config/hotkey.blk" and "config/defaultHotkey.blk", and the garage's vinyl and
// totem settings (the garage mode is not in the program yet: those entries take their arguments and
// do nothing).
#include "shop.h"
#include <bindLua/mvu_scriptSys.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_luaGuiRegistration.h>
#include <lua.hpp>

namespace
{
constexpr const char *HOTKEY_FILE = "config/hotkey.blk", *DEFAULT_HOTKEY_FILE = "config/defaultHotkey.blk";

int is_script_reload_allowed(lua_State *L)
{
  lua_pushboolean(L, shop_gui_scene().watching);
  return 1;
}

int allow_script_reload(lua_State *L)
{
  shop_gui_scene().watching = lua_toboolean(L, 1);
  return 0;
}

int reset_hotkeys(lua_State *)
{
  DataBlock blk;
  blk.load(HOTKEY_FILE);
  console::puts("hotkeys reset");
  load_shortcuts(blk);
  return 0;
}

// Written also when no shortcut has a binding; a file that cannot be written is reported.
int save_hotkeys(lua_State *)
{
  DataBlock blk;
  save_shortcuts(blk);
  gui_save_blk_replacing(blk, HOTKEY_FILE);
  return 0;
}

int default_hotkeys(lua_State *)
{
  DataBlock blk;
  blk.load(DEFAULT_HOTKEY_FILE);
  gui_save_blk_replacing(blk, HOTKEY_FILE);
  load_shortcuts(blk);
  return 0;
}

int garage_setting(lua_State *) { return 0; }

struct NamedFunction
{
  const char *name;
  lua_CFunction f;
};

const NamedFunction shop_functions[] = {{"isScriptReloadAllowed", is_script_reload_allowed},
  {"allowScriptReload", allow_script_reload}, {"setActiveVinyl", garage_setting}, {"setVinylSize", garage_setting},
  {"setVinylAngle", garage_setting}, {"setVinylColor", garage_setting}, {"setColorVinylsMode", garage_setting},
  {"setSprayVinylsMode", garage_setting}, {"setMirrorVinylsMode", garage_setting}, {"setFlipVinylsMode", garage_setting},
  {"setAutorepeat", garage_setting}, {"endCarPaint", garage_setting}, {"setActiveTotem", garage_setting},
  {"setTotemFi", garage_setting}, {"setTotemTeta", garage_setting}, {"setTotemGamma", garage_setting},
  {"setEraserMode", garage_setting}, {"resetHotkeys", reset_hotkeys}, {"saveHotkeys", save_hotkeys},
  {"defaultHotkeys", default_hotkeys}};
} // namespace

void register_lua_shop_table(lua_State *L)
{
  lua_create_global_table(L, "shop", false);
  for (const NamedFunction &f : shop_functions)
    lua_register_table_function(L, "shop", f.name, f.f);
}
