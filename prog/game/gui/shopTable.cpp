// The table `shop` of the game GUI: the garage screens' settings of the garage mode, the scene's
// script-reload flag, and the key bindings reset, saved and restored from "config/hotkey.blk" and
// "config/defaultHotkey.blk". Arguments are plain Lua values and are not validated.
#include "shop.h"
#include "shopMode.h"
#include <bindLua/mvu_scriptSys.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiRegistration.h>
#include <lua.hpp>
#include <stdio.h>
#include <sys/stat.h>

namespace
{
constexpr const char *HOTKEY_FILE = "config/hotkey.blk", *DEFAULT_HOTKEY_FILE = "config/defaultHotkey.blk";

float rad(float degrees) { return degrees * 3.1415927f / 180.0f; }
float number(lua_State *L, int i) { return lua_gui_has_arg(L, i) ? lua_gui_to_float(L, i) : 0.0f; }
bool truth(lua_State *L, int i) { return lua_toboolean(L, i); }
const char *text(lua_State *L, int i) { return lua_isstring(L, i) ? lua_tostring(L, i) : ""; }

ShopMode &mode() { return get_shop_mode(); }

// A setting that changes what the next paint makes: the paint state is rebuilt from it.
template <class F>
int setting(F &&apply)
{
  apply(mode());
  mode().dropPaint();
  return 0;
}

int is_script_reload_allowed(lua_State *L)
{
  lua_pushboolean(L, shop_gui_scene().watching);
  return 1;
}
int allow_script_reload(lua_State *L) { return shop_gui_scene().watching = truth(L, 1), 0; }
int set_active_vinyl(lua_State *L) { return setting([&](ShopMode &m) { m.vinylName = text(L, 1); }); }
int set_vinyl_size(lua_State *L) { return setting([&](ShopMode &m) { m.vinylSize = number(L, 1); }); }
int set_vinyl_angle(lua_State *L) { return setting([&](ShopMode &m) { m.vinylAngle = rad(number(L, 1)); }); }
int set_vinyl_color(lua_State *L)
{
  return setting([&](ShopMode &m) { m.vinylColor = vinyl_color_of(number(L, 1), number(L, 2), number(L, 3), number(L, 4)); });
}
int set_color_vinyls_mode(lua_State *L) { return setting([&](ShopMode &m) { m.colorVinylsMode = truth(L, 1); }); }
int set_spray_vinyls_mode(lua_State *L) { return setting([&](ShopMode &m) { m.sprayMode = truth(L, 1); }); }
int set_mirror_vinyls_mode(lua_State *L) { return setting([&](ShopMode &m) { m.mirrorMode = truth(L, 1); }); }
int set_flip_vinyls_mode(lua_State *L) { return setting([&](ShopMode &m) { m.flipMode = truth(L, 1); }); }
int set_autorepeat(lua_State *L) { return setting([&](ShopMode &m) { m.autorepeat = truth(L, 1); }); }
int end_car_paint(lua_State *) { return mode().endCarPaint(), 0; }
int set_active_totem(lua_State *L) { return mode().setActiveTotem(text(L, 1)), 0; }
int set_totem_fi(lua_State *L) { return mode().totemFi = rad(number(L, 1)), 0; }
int set_totem_teta(lua_State *L) { return mode().totemTeta = rad(number(L, 1)), 0; }
int set_totem_gamma(lua_State *L) { return mode().totemGamma = rad(number(L, 1)), 0; }
int set_eraser_mode(lua_State *L) { return mode().eraserMode = truth(L, 1), 0; }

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

// Without the default file the bindings stay as they are: an empty copy would clear them all.
int default_hotkeys(lua_State *)
{
  struct stat st;
  DataBlock blk;
  if (stat(DEFAULT_HOTKEY_FILE, &st) != 0 || !blk.load(DEFAULT_HOTKEY_FILE))
  {
    console::puts("no default hotkeys: config/defaultHotkey.blk is missing\n");
    return 0;
  }
  gui_save_blk_replacing(blk, HOTKEY_FILE);
  load_shortcuts(blk);
  return 0;
}

const luaL_Reg shop_functions[] = {{"isScriptReloadAllowed", is_script_reload_allowed},
  {"allowScriptReload", allow_script_reload}, {"setActiveVinyl", set_active_vinyl}, {"setVinylSize", set_vinyl_size},
  {"setVinylAngle", set_vinyl_angle}, {"setVinylColor", set_vinyl_color}, {"setColorVinylsMode", set_color_vinyls_mode},
  {"setSprayVinylsMode", set_spray_vinyls_mode}, {"setMirrorVinylsMode", set_mirror_vinyls_mode},
  {"setFlipVinylsMode", set_flip_vinyls_mode}, {"setAutorepeat", set_autorepeat}, {"endCarPaint", end_car_paint},
  {"setActiveTotem", set_active_totem}, {"setTotemFi", set_totem_fi}, {"setTotemTeta", set_totem_teta},
  {"setTotemGamma", set_totem_gamma}, {"setEraserMode", set_eraser_mode}, {"resetHotkeys", reset_hotkeys},
  {"saveHotkeys", save_hotkeys}, {"defaultHotkeys", default_hotkeys}, {nullptr, nullptr}};
} // namespace

void register_lua_shop_table(lua_State *L)
{
  lua_create_global_table(L, "shop", false);
  for (const luaL_Reg *f = shop_functions; f->name; f++)
    lua_register_table_function(L, "shop", f->name, f->func);
}
