// The Lua classes of the standard visuals and gui.calcMultilineTextHeight. Functions called by Lua
// keep no C++ object with a destructor alive across a call that can raise.
#include "guiVisuals_local.h"
#include <bindLua/mvu_luaColorVector3.h>
#include <bindLua/mvu_scriptSys.h>

namespace
{
// Makes the standard visuals available to Lua scripts and adds a function that measures wrapped
// text. The table visual_classes pairs each class with a constructor and its extra methods, and
// registration walks it once. All constructors return the object as a GuiVisual pointer inside the
// void *, the type that the handlers shared by these classes work with. Most setters store a value
// in the visual, while those of the switch and morph classes also take over ownership of what they
// are given.
template <class V>
void *construct(lua_State *)
{
  return static_cast<GuiVisual *>(new V);
}

// This class and the two below take constructor arguments, so construct, which uses the default
// constructor, does not serve them. The cast to GuiVisual * must come before the change to void *,
// because a base need not share the address of the full object.
void *new_box(lua_State *) { return static_cast<GuiVisual *>(new StdGuiBoxVisual(E3DCOLOR(0xFF969696u), E3DCOLOR(0xFF101010u), 1.f)); }
void *new_simple_text(lua_State *) { return static_cast<GuiVisual *>(new StdGuiSimpleTextVisual(E3DCOLOR(0xFF000000u), nullptr)); }
void *new_text(lua_State *) { return static_cast<GuiVisual *>(new StdGuiTextVisual(nullptr, E3DCOLOR(0xFF000000u))); }

// Switch and morph slots: nil or a visual (never nothing), which the holder owns from then on; the one given up is
// deleted unless the other slot holds it too.
template <class V, GuiVisual *V::*Slot, GuiVisual *V::*Other>
int set_owned_visual(V &holder, lua_State *L)
{
  // A wrong type raises before the slot changes. If both slots hold A, setting the first to B
  // keeps A for the second; setting the second to B as well then deletes A.
  replace_gui_visual_slot(holder.*Slot, lua_given_visual_arg(L, 1), {&(holder.*Other)});
  return 0;
}

int picture_set_scale_func(StdGuiPictureVisual &p, lua_State *L)
{
  // Raises for anything but a function, nil included, so a scale function set earlier stays in
  // place.
  luaL_checktype(L, 1, LUA_TFUNCTION);
  p.scale.set(L, 1, &p);
  return 0;
}

// Gives Lua two results, x and then y.
int picture_get_size(StdGuiPictureVisual &p, lua_State *L)
{
  Point2 size;
  p.getPictureSize(size);
  lua_gui_push_float(L, size.x);
  lua_gui_push_float(L, size.y);
  return 2;
}

int tiler_set_scale_func(GuiTilerVisual &t, lua_State *L)
{
  luaL_checktype(L, 1, LUA_TFUNCTION);
  t.scale.set(L, 1, &t);
  return 0;
}

int graph_set_line_thickness(StdGuiGraphVisual &g, lua_State *L)
{
  const float x = lua_gui_to_float(L, 1);
  // Negative values, and NaN, which fails every comparison, become 1; 0 is kept as given.
  g.lineThickness = x >= 0 ? x : 1.f;
  return 0;
}

int graph_set_line_color(StdGuiGraphVisual &g, lua_State *L)
{
  lua_get_color(g.lineColor, L, 1);
  return 0;
}

int graph_set_top_value(StdGuiGraphVisual &g, lua_State *L)
{
  g.topValue = lua_gui_to_float(L, 1);
  // Points counted under the old top value are no longer counted after the change.
  g.vertexCount = 0;
  return 0;
}

using Switch = GuiHLSwitchVisual;
using Morph = GuiMorphingVisual;

// Each entry names its own slot first and the other one second. Naming the same slot twice would
// let a visual be deleted while the other slot still held it.
const LuaGuiMethod switch_methods[] = {
  {"setNormalVisual", lua_gui_method<Switch, set_owned_visual<Switch, &Switch::normal, &Switch::hilighted>>},
  {"setHilightedVisual", lua_gui_method<Switch, set_owned_visual<Switch, &Switch::hilighted, &Switch::normal>>},
  {nullptr, nullptr}};
const LuaGuiMethod morph_methods[] = {
  {"setVisual0", lua_gui_method<Morph, set_owned_visual<Morph, &Morph::visual0, &Morph::visual1>>},
  {"setVisual1", lua_gui_method<Morph, set_owned_visual<Morph, &Morph::visual1, &Morph::visual0>>},
  {nullptr, nullptr}};
const LuaGuiMethod picture_methods[] = {{"setScaleFunc", lua_gui_method<StdGuiPictureVisual, picture_set_scale_func>},
  {"getPicSize", lua_gui_method<StdGuiPictureVisual, picture_get_size>}, {nullptr, nullptr}};
const LuaGuiMethod tiler_methods[] = {{"setScaleFunc", lua_gui_method<GuiTilerVisual, tiler_set_scale_func>}, {nullptr, nullptr}};
const LuaGuiMethod graph_methods[] = {{"setLineThickness", lua_gui_method<StdGuiGraphVisual, graph_set_line_thickness>},
  {"setLineColor", lua_gui_method<StdGuiGraphVisual, graph_set_line_color>},
  {"setTopValue", lua_gui_method<StdGuiGraphVisual, graph_set_top_value>}, {nullptr, nullptr}};

// The box's methods are GuiVisual's own, checking for the box class.
const LuaGuiMethod box_methods[] = {gui_visual_lua_methods[0], gui_visual_lua_methods[1], gui_visual_lua_methods[3],
  gui_visual_lua_methods[4], {nullptr, nullptr}};

// A null method table means that the class adds nothing to what it gets from GuiVisual.
const LuaGuiClass visual_classes[] = {
  gui_visual_lua_class("StdGuiBoxVisual", new_box, box_methods),
  gui_visual_lua_class("StdGuiSimpleTextVisual", new_simple_text, nullptr),
  gui_visual_lua_class("StdGuiTextVisual", new_text, nullptr),
  gui_visual_lua_class("GuiHLSwitchVisual", construct<GuiHLSwitchVisual>, switch_methods),
  gui_visual_lua_class("StdGuiPictureVisual", construct<StdGuiPictureVisual>, picture_methods),
  gui_visual_lua_class("GuiTextureTextVisual", construct<GuiTextureTextVisual>, nullptr),
  gui_visual_lua_class("GuiMorphingVisual", construct<GuiMorphingVisual>, morph_methods),
  gui_visual_lua_class("StdGuiGraphVisual", construct<StdGuiGraphVisual>, graph_methods),
  gui_visual_lua_class("GuiTilerVisual", construct<GuiTilerVisual>, tiler_methods),
};

// gui.calcMultilineTextHeight(text, font name, width, alignment name [, maximum height]).
int calc_multiline_text_height(lua_State *L)
{
  // Null when the argument is neither a string nor a number.
  const char *text = lua_tostring(L, 1);
  const int font = StdGuiRender::get_font_id(lua_tostring(L, 2));
  const float width = lua_gui_to_float(L, 3);
  const int align = gui_text_align_by_name(lua_tostring(L, 4));
  // The count of arguments decides, not their value: with four the limit is -1, while an explicit
  // nil in fifth place counts as given and is converted.
  const int maxHeight = lua_gettop(L) > 4 ? lua_gui_to_int(L, 5) : -1;
  const GuiTextMeasure m = gui_measure_multiline_text(text, font, width, align, maxHeight);
  // Two results: the height, then the used value converted to a float.
  lua_gui_push_float(L, m.height);
  lua_gui_push_float(L, float(m.used));
  return 2;
}
} // namespace

void lua_register_gui_visual_classes(lua_State *L)
{
  for (const LuaGuiClass &c : visual_classes)
    lua_register_gui_class(L, c);
  // The table has to be there before functions are put into it.
  lua_create_global_table(L, "gui", false);
  lua_register_table_function(L, "gui", "calcMultilineTextHeight", calc_multiline_text_height);
  // Bitmap fonts are registered along with the visuals, so a caller of this function need not do
  // it separately.
  lua_register_gui_bitmap_font(L);
}
