// Inside the widgets' Lua classes: the descriptors of widget and renderer classes with the
// constructors they call.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_luaGuiCore.h>

template <class N>
void *gui_widget_construct(lua_State *)
{
  return static_cast<EventHandlerNode *>(new N);
}

template <class R>
void *gui_renderer_construct(lua_State *)
{
  return static_cast<GuiRenderer *>(new R);
}

// A node class with the node family's parts.
constexpr LuaGuiClass gui_widget_lua_class(const char *name, const char *parent, void *(*construct)(lua_State *),
  const LuaGuiMethod *methods)
{
  return {name, parent, construct, lua_gui_node_destroy, methods, lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name,
    nullptr, nullptr};
}

// `delete` of a renderer clears the value only, as for GuiRenderer.
constexpr LuaGuiClass gui_renderer_lua_class(const char *name, void *(*construct)(lua_State *), const LuaGuiMethod *methods)
{
  return {name, "GuiRenderer", construct, nullptr, methods, nullptr, nullptr, nullptr, nullptr, nullptr};
}
