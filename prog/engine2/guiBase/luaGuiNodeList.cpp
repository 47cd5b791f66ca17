// The Lua classes of the scrolled node list and the property editor's frame: scroll values in
// pixels, children by 1-based position, and the editor's records of what each child edits. Functions
// called by Lua keep no C++ object with a destructor alive across a call that can raise.
#include "luaGuiWidgets_local.h"
#include <guiBase/mvu_guiNodeList.h>
#include <guiBase/mvu_guiWidgetsLua.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <algorithm>

namespace
{
// Wraps the scrolled list and the property editor for Lua: each function reads its arguments,
// calls the widget and returns how many results it pushed. Lua counts children from 1 and the
// widgets from 0, and the shift between them is made here. Nodes enter through node_arg, where nil
// or a missing argument becomes null, and leave through push_node, where null becomes nil. The
// editor's class names the list's as its base, so it carries only the methods it adds.
GuiNode *node_arg(lua_State *L, int index)
{
  return lua_gui_has_arg(L, index) ? lua_gui_check<GuiNode>(L, index, "GuiNode") : nullptr;
}

void push_node(lua_State *L, GuiNode *n)
{
  if (n)
    n->pushToLua(L);
  else
    lua_pushnil(L);
}

// The bounds are read after a scroll getter has brought them up to date.
template <float GuiNodeList::*Bound>
int get_bound(GuiNodeList &n, lua_State *L)
{
  // Called for its side effect; the value is dropped. Reading the member directly could return a
  // bound from before the last change of the children.
  n.getVertScroll();
  lua_gui_push_float(L, n.*Bound);
  return 1;
}

// In these one-line wrappers the comma operator runs the call first, then yields the result count:
// 0 for actions, 1 for getters.
int init_scroll(GuiNodeList &n, lua_State *) { return n.initScrollParams(), 0; }
int get_vert(GuiNodeList &n, lua_State *L) { return lua_gui_push_float(L, n.getVertScroll()), 1; }
int get_hor(GuiNodeList &n, lua_State *L) { return lua_gui_push_float(L, n.getHorScroll()), 1; }
int set_vert(GuiNodeList &n, lua_State *L) { return n.setVertScroll(lua_gui_to_float(L, 1)), 0; }
int set_hor(GuiNodeList &n, lua_State *L) { return n.setHorScroll(lua_gui_to_float(L, 1)), 0; }
int vert_up(GuiNodeList &n, lua_State *L) { return n.vertScrollUp(lua_gui_to_float(L, 1)), 0; }
int vert_down(GuiNodeList &n, lua_State *L) { return n.vertScrollDown(lua_gui_to_float(L, 1)), 0; }
int hor_left(GuiNodeList &n, lua_State *L) { return n.horScrollLeft(lua_gui_to_float(L, 1)), 0; }
int hor_right(GuiNodeList &n, lua_State *L) { return n.horScrollRight(lua_gui_to_float(L, 1)), 0; }
int vert_top(GuiNodeList &n, lua_State *) { return n.vertScrollTop(), 0; }
int vert_bottom(GuiNodeList &n, lua_State *) { return n.vertScrollBottom(), 0; }
int hor_right_end(GuiNodeList &n, lua_State *) { return n.horScrollRightEnd(), 0; }
int hor_left_end(GuiNodeList &n, lua_State *) { return n.horScrollLeftEnd(), 0; }
int arrange(GuiNodeList &n, lua_State *) { return n.arrangeVertically(), 0; }

// A position below 1 inserts at the head, one past the end appends.
int position_arg(lua_State *L, int index) { return std::max(lua_gui_to_int(L, index) - 1, 0); }

// Position 3 becomes index 2, while 0 and -5 both become 0. Without a child the list stays as it
// is.
int add_child_at(GuiNodeList &n, lua_State *L)
{
  GuiNode *child = node_arg(L, 1);
  const int at = position_arg(L, 2);
  if (child)
    n.addChildAtPos(child, at);
  return 0;
}
// Unlike position_arg this does not raise low values to 0: getChild(0) asks the list for child -1.
// A null answer reaches Lua as nil.
int get_child(GuiNodeList &n, lua_State *L) { return push_node(L, n.getChild(lua_gui_to_int(L, 1) - 1)), 1; }
int get_child_index(GuiNodeList &n, lua_State *L)
{
  GuiNode *child = node_arg(L, 1);
  if (!child)
    return 0;
  // The first child, index 0 in the list, is reported as 1. When no node was given the function
  // has already returned no value at all, which differs from nil.
  lua_gui_push_float(L, float(n.getChildIndex(child) + 1));
  return 1;
}
int child_count(GuiNodeList &n, lua_State *L) { return lua_gui_push_float(L, float(n.getNumChildren())), 1; }

// The macro takes one argument, so F must not contain a bare comma; get_bound with its single
// template argument fits, a template with two would be split.
#define NODE_LIST_METHOD(F) lua_gui_method<GuiNodeList, F>
const LuaGuiMethod node_list_methods[] = {{"initScrollParams", NODE_LIST_METHOD(init_scroll)},
  {"getMaxVertScroll", NODE_LIST_METHOD(get_bound<&GuiNodeList::maxVertScroll>)},
  {"getMinVertScroll", NODE_LIST_METHOD(get_bound<&GuiNodeList::minVertScroll>)},
  {"getMaxHorScroll", NODE_LIST_METHOD(get_bound<&GuiNodeList::maxHorScroll>)},
  {"getMinHorScroll", NODE_LIST_METHOD(get_bound<&GuiNodeList::minHorScroll>)}, {"getVertScroll", NODE_LIST_METHOD(get_vert)},
  {"setVertScroll", NODE_LIST_METHOD(set_vert)}, {"getHorScroll", NODE_LIST_METHOD(get_hor)},
  {"setHorScroll", NODE_LIST_METHOD(set_hor)}, {"vertScrollUp", NODE_LIST_METHOD(vert_up)},
  {"vertScrollDown", NODE_LIST_METHOD(vert_down)}, {"horScrollLeft", NODE_LIST_METHOD(hor_left)},
  {"horScrollRight", NODE_LIST_METHOD(hor_right)}, {"vertScrollTop", NODE_LIST_METHOD(vert_top)},
  {"vertScrollBottom", NODE_LIST_METHOD(vert_bottom)}, {"horScrollRightEnd", NODE_LIST_METHOD(hor_right_end)},
  {"horScrollLeftEnd", NODE_LIST_METHOD(hor_left_end)}, {"arrangeVertically", NODE_LIST_METHOD(arrange)},
  {"addChildAtPos", NODE_LIST_METHOD(add_child_at)}, {"getChild", NODE_LIST_METHOD(get_child)},
  {"getChildIndex", NODE_LIST_METHOD(get_child_index)}, {"getNumChildren", NODE_LIST_METHOD(child_count)}, {nullptr, nullptr}};

// The editor itself as node records the edited root; argument 4 is then not read.
int add_edit_node(GuiPropEdit &e, lua_State *L)
{
  GuiNode *node = node_arg(L, 1);
  const int at = position_arg(L, 2);
  // Every argument is read before the editor is touched, so one of the wrong type raises with no
  // record half made.
  PropertiesAccess *pa = lua_get_properties_access(L, 3);
  GuiNode *parent = node == &e ? nullptr : node_arg(L, 4);
  // A nil node adds nothing, though the other arguments have been read and checked by then.
  if (node)
    e.addEditNode(node, at, pa, parent);
  return 0;
}
int editing_prop(GuiPropEdit &e, lua_State *L)
{
  PropertiesAccess *pa = e.getNodeEditingProp(node_arg(L, 1));
  // Returns no value when the node has no accessor recorded.
  if (!pa)
    return 0;
  pa->pushToLua(L);
  return 1;
}
int edit_node_expanded(GuiPropEdit &e, lua_State *L)
{
  GuiNode *node = node_arg(L, 1);
  // Nil answers false instead of raising; the test also keeps null from reaching the editor. An
  // argument of another type still raises in node_arg.
  lua_pushboolean(L, node && e.isEditNodeExpanded(node));
  return 1;
}
int child_of_edit_node(GuiPropEdit &e, lua_State *L)
{
  GuiNode *node = node_arg(L, 1), *ancestor = node_arg(L, 2);
  // Both nodes are needed: if either is nil the answer is false.
  lua_pushboolean(L, node && ancestor && e.isChildOfEditNode(node, ancestor));
  return 1;
}

// The null pair ends the table, so a new method goes before it.
const LuaGuiMethod prop_edit_methods[] = {{"addEditNode", lua_gui_method<GuiPropEdit, add_edit_node>},
  {"getNodeEditingProp", lua_gui_method<GuiPropEdit, editing_prop>},
  {"isEditNodeExpanded", lua_gui_method<GuiPropEdit, edit_node_expanded>},
  {"isChildOfEditNode", lua_gui_method<GuiPropEdit, child_of_edit_node>}, {nullptr, nullptr}};
} // namespace

const LuaGuiClass lua_gui_node_list_class =
  gui_widget_lua_class("GuiNodeList", "GuiNode", gui_widget_construct<GuiNodeList>, node_list_methods);
// The base is given by name, so this string has to match the name in the descriptor above, or the
// editor would lose the list's methods.
const LuaGuiClass lua_gui_prop_edit_class =
  gui_widget_lua_class("GuiPropEdit", "GuiNodeList", gui_widget_construct<GuiPropEdit>, prop_edit_methods);
