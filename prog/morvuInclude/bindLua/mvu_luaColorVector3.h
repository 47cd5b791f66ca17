// The Lua classes `Color` (an E3DCOLOR) and `Vector3` (a Point3): how native code hands colours
// and points to scripts and reads them back. Every pushed value is a fresh copy owned by its Lua
// userdata; the classes have no equality, and type tests never raise.
#pragma once
#include <math/mvu_math3d.h>

struct lua_State;

void lua_push_color(lua_State *L, const E3DCOLOR &color);
void lua_push_vector3(lua_State *L, const Point3 &point);

// Copy the live object at the index; anything else raises "Color expected, got ..." there.
void lua_get_color(E3DCOLOR &color, lua_State *L, int index);
void lua_get_vector3(Point3 &point, lua_State *L, int index);

bool lua_is_color(lua_State *L, int index);
bool lua_is_vector3(lua_State *L, int index);

// The global methods table, the registered metatable and the constructor of each class.
void register_lua_color_class(lua_State *L);
void register_lua_vector3_class(lua_State *L);

// The `__eq` of the GUI's classes: the same userdata, or two userdata holding the same pointer.
int lua_class_eq(lua_State *L);
