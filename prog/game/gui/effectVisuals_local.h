// The Lua class descriptors of the effect visuals, one per unit, registered together.
#pragma once
#include <guiLua/mvu_luaGuiClass.h>

extern const LuaGuiClass arc_visual_lua_class, lightning_visual_lua_class, fire_visual_lua_class;
