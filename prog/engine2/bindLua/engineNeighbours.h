// What the engine functions call in the GUI, which is not built yet: its screen messages and its
// registration function. Declared as the GUI defines them; this header gives way to its public
// header when it exists.
#pragma once
#include <math/mvu_math3d.h>

struct lua_State;

typedef bool (*ScreenMessageKeepAlive)(bool query, void *message);
void add_screen_message(const char *text, ScreenMessageKeepAlive keepAlive, int argument, E3DCOLOR color);

int __registerGUIFunctions(lua_State *L);
