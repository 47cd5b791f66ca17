// The Lua side of nodes, visuals, renderers, accessors and distances, and the registration of the
// core classes. Functions called by Lua keep no C++ object with a destructor alive across a call
// that can raise; name ids they take are given back before anything is raised.
#include "guiNames_local.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include "luaEvents_local.h"
#include <cstring>

namespace
{
// A negative id carries no reference, so there is nothing to give back for it. Callers can
// therefore pass on whatever lua_get_gui_name_id returned without testing it first.
void release_gui_name(int id)
{
  if (id >= 0)
    gui_name_map().delRef(id);
}

// "the last two arguments": a call with fewer reads the missing ones as 0.
void last_two_numbers(lua_State *L, float &a, float &b)
{
  int top = lua_gettop(L);
  // The method call has already removed the object from the stack, so top counts the arguments
  // alone. For 800, 600 top is 2 and a and b become 800 and 600; for a lone 600, a is 0 and b is
  // 600.
  a = top >= 2 ? lua_gui_to_float(L, top - 1) : 0.f;
  b = top >= 1 ? lua_gui_to_float(L, top) : 0.f;
}

// An argument that is present is read by Lua's truth rule, where even 0 counts as true; without
// one the fallback decides.
bool optional_truth(lua_State *L, bool fallback) { return lua_gui_has_arg(L, 1) ? lua_toboolean(L, 1) : fallback; }

GuiVisual *visual_argument(lua_State *L) { return lua_gui_has_arg(L, 1) ? lua_gui_check<GuiVisual>(L, 1, "GuiVisual") : nullptr; }

// The search result, or the error text (made before the id is released).
int push_found_or_raise(lua_State *L, bool found, const char *kind, int id, const char *searcher)
{
  if (found)
  {
    release_gui_name(id);
    return 1;
  }
  // lua_pushfstring copies both names into a Lua string, so the text outlives the reference.
  // lua_error does not return, so a release placed after it would never run.
  lua_pushfstring(L, "Can't find %s '%s' in sub-tree of '%s'", kind, gui_name_text(id), searcher);
  release_gui_name(id);
  return lua_error(L);
}

void push_visual(lua_State *L, GuiVisual *v)
{
  if (v)
    v->pushToLua(L);
  else
    lua_pushnil(L);
}

const GuiDistance &distance_argument(lua_State *L)
{
  GuiDistance *d = lua_gui_has_arg(L, 1) ? lua_gui_check<GuiDistance>(L, 1, "GuiDistance") : nullptr;
  // luaL_error does not return, so the dereference below is reached only with a real object. A
  // missing argument and a null from the check end in the same error.
  if (!d)
    luaL_error(L, "GuiDistance expected");
  return *d;
}

// Nodes.
int node_eval_x(GuiNode &n, lua_State *L)
{
  // The distance is resolved against this node's own screen. A root node has no parent, so null
  // goes in place of the parent's rectangle.
  lua_gui_push_float(L, distance_argument(L).evalX(n.screen, n.parent ? &n.parent->rect : nullptr));
  return 1;
}

int node_eval_y(GuiNode &n, lua_State *L)
{
  lua_gui_push_float(L, distance_argument(L).evalY(n.screen, n.parent ? &n.parent->rect : nullptr));
  return 1;
}

int node_init_control_handlers(GuiNode &n, lua_State *)
{
  n.initControlHandlers();
  return 0;
}

// The comma operator packs an action and the count of Lua results into one return: 1 after a push,
// 0 for a setter or a plain action.
int node_get_back_visual(GuiNode &n, lua_State *L) { return push_visual(L, n.backVisual), 1; }
int node_get_front_visual(GuiNode &n, lua_State *L) { return push_visual(L, n.frontVisual), 1; }
// Called without an argument it stores null, which leaves the node with no back visual.
int node_set_back_visual(GuiNode &n, lua_State *L) { return n.backVisual = visual_argument(L), 0; }
int node_set_front_visual(GuiNode &n, lua_State *L) { return n.frontVisual = visual_argument(L), 0; }

int node_set_renderer(GuiNode &n, lua_State *L)
{
  // The reference taken on the name has to last until the lookup is done and is then given back;
  // the node receives the renderer, not the name.
  int id = lua_get_gui_name_id(L, 1);
  n.setRenderer(get_gui_renderer_instance(id, n));
  release_gui_name(id);
  return 0;
}

int node_set_hittester(GuiNode &n, lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  n.setHittester(get_gui_hittester_instance(id, n));
  release_gui_name(id);
  return 0;
}

int node_recalc_rect(GuiNode &n, lua_State *) { return n.recalcLayout(), 0; }
int node_unlink(GuiNode &n, lua_State *) { return n.unlink(), 0; }

int node_add_child(GuiNode &n, lua_State *L)
{
  n.addChild(lua_gui_has_arg(L, 1) ? lua_gui_check<GuiNode>(L, 1, "GuiNode") : nullptr);
  return 0;
}

int node_move_to_front(GuiNode &n, lua_State *) { return n.moveToFront(), 0; }
// show() and show(true) make the node visible and show(false) hides it. hide negates the same
// argument, so hide(false) shows the node.
int node_show(GuiNode &n, lua_State *L) { return n.setVisible(optional_truth(L, true)), 0; }
int node_hide(GuiNode &n, lua_State *L) { return n.setVisible(!optional_truth(L, true)), 0; }
int node_find_node(GuiNode &n, lua_State *L) { return n.luaFindNode(L); }
int node_get_node(GuiNode &n, lua_State *L) { return n.luaGetNode(L); }

// Answers nil when nothing matches, whereas node_get_visual raises for the same search.
int node_find_visual(GuiNode &n, lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  push_visual(L, n.findVisual(id));
  release_gui_name(id);
  return 1;
}

int node_get_visual(GuiNode &n, lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  GuiVisual *v = n.findVisual(id);
  // A hit has to be pushed before the call below, which returns 1 for it and counts on the value
  // being on top of the stack.
  if (v)
    v->pushToLua(L);
  return push_found_or_raise(L, v, "GuiVisual", id, n.getName());
}

int node_make_modal(GuiNode &n, lua_State *L) { return n.setModal(optional_truth(L, true)), 0; }

int node_get_uid(GuiNode &n, lua_State *L)
{
  lua_gui_push_float(L, float(n.getUID()));
  return 1;
}

int node_override_screen(GuiNode &n, lua_State *L)
{
  float w, h;
  last_two_numbers(L, w, h);
  // gui_float_to_int cuts toward zero and clamps to the 32-bit range, so 1279.9 becomes 1279 and a
  // NaN becomes 0.
  n.overrideScreen(gui_float_to_int(w), gui_float_to_int(h));
  return 0;
}

int node_is_visible(GuiNode &n, lua_State *L)
{
  lua_pushboolean(L, n.isVisible());
  return 1;
}

// Visuals.
int visual_unlink(GuiVisual &v, lua_State *) { return v.unlink(), 0; }
int visual_add_child(GuiVisual &v, lua_State *L) { return v.addChild(visual_argument(L)), 0; }
int visual_move_to_front(GuiVisual &v, lua_State *) { return v.moveToFront(), 0; }
int visual_show(GuiVisual &v, lua_State *L) { return v.setVisible(optional_truth(L, true)), 0; }
int visual_hide(GuiVisual &v, lua_State *L) { return v.setVisible(!optional_truth(L, true)), 0; }

int visual_find_visual(GuiVisual &v, lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  push_visual(L, v.findVisual(id));
  release_gui_name(id);
  return 1;
}

int visual_get_visual(GuiVisual &v, lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  GuiVisual *found = v.findVisual(id);
  if (found)
    found->pushToLua(L);
  return push_found_or_raise(L, found, "GuiVisual", id, v.getName());
}

int visual_override_res(GuiVisual &v, lua_State *L)
{
  // The sizes go straight into the visual as floats, without rounding. The flag follows them, so
  // an error raised while an argument is read would leave it as it was.
  last_two_numbers(L, v.ownWidth, v.ownHeight);
  v.ownResolution = true;
  return 0;
}

int visual_delete_children(GuiVisual &v, lua_State *) { return v.deleteChildren(), 0; }

// Renderers.
int renderer_get_back_visual(GuiRenderer &r, lua_State *L) { return push_visual(L, r.backVisual), 1; }
int renderer_get_front_visual(GuiRenderer &r, lua_State *L) { return push_visual(L, r.frontVisual), 1; }
int renderer_set_back_visual(GuiRenderer &r, lua_State *L) { return r.backVisual = visual_argument(L), 0; }
int renderer_set_front_visual(GuiRenderer &r, lua_State *L) { return r.frontVisual = visual_argument(L), 0; }
} // namespace

int GuiNode::luaFindNode(lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  GuiNode *found = findNode(id);
  // The id is needed for the search alone, so it goes back before the push, which may raise and
  // would then skip the release.
  release_gui_name(id);
  if (found)
    found->pushToLua(L);
  else
    lua_pushnil(L);
  return 1;
}

int GuiNode::luaGetNode(lua_State *L)
{
  int id = lua_get_gui_name_id(L, 1);
  GuiNode *found = findNode(id);
  // Unlike in luaFindNode, the id is kept past the push, because the error text of a miss still
  // reads the name through it.
  if (found)
    found->pushToLua(L);
  return push_found_or_raise(L, found, "GuiNode", id, getName());
}

// The families' parts of the pattern.
static int push_properties_first(PropertiesAccess *pa, lua_State *L)
{
  // Only a real string key is read as text. lua_tostring would turn a number key into a string in
  // place, and luaIndex would no longer see the key as it was sent.
  const char *key = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  // The test of the first character spares keys without a leading underscore the strcmp. The key
  // `__properties` yields the accessor itself as a value.
  if (key && key[0] == '_' && strcmp(key, "__properties") == 0)
  {
    pa->pushToLua(L);
    return 1;
  }
  // A result of 0 means that no property answered. class_index_native then looks in the class
  // table and raises if the key is not there either.
  return pa->luaIndex(L);
}

// The slot stores the address of the EventHandlerNode part, and a void pointer forgets its type.
// The cast must name EventHandlerNode first and step to GuiNode from there; going straight to
// GuiNode would give a wrong address if the two parts start at different places.
static GuiNode *node_of(void *object) { return static_cast<GuiNode *>(static_cast<EventHandlerNode *>(object)); }
// answers_fixed_by_class in luaGuiClass.cpp recognises this function by its address and puts the
// class behind the method cache. Once the class table has answered a key, the cache no longer asks
// this step for it, whichever node is read. Which keys are answered here must therefore depend on
// the class and never on the single node.
int lua_gui_node_index(void *node, lua_State *L) { return push_properties_first(node_of(node)->getPropertiesAccess(), L); }
// False means that the property was not taken, and lua_gui_class_newindex raises its error on
// that.
bool lua_gui_node_newindex(void *node, lua_State *L) { return node_of(node)->getPropertiesAccess()->luaNewIndex(L); }
const char *lua_gui_node_name(void *node) { return node_of(node)->getName(); }
// The slot holds an EventHandlerNode pointer, so the delete must go through that same type.
void lua_gui_node_destroy(void *node) { delete static_cast<EventHandlerNode *>(node); }

static GuiVisual *visual_of(void *object) { return static_cast<GuiVisual *>(object); }
// The method cache knows this function by its address too, so the same rule holds: the keys
// answered may differ between classes, but not between visuals of one class.
int lua_gui_visual_index(void *visual, lua_State *L) { return push_properties_first(visual_of(visual)->getPropertiesAccess(), L); }
bool lua_gui_visual_newindex(void *visual, lua_State *L) { return visual_of(visual)->getPropertiesAccess()->luaNewIndex(L); }
const char *lua_gui_visual_name(void *visual) { return visual_of(visual)->getName(); }
void lua_gui_visual_destroy(void *visual) { delete visual_of(visual); }

static PropertiesAccess *accessor_of(void *object) { return static_cast<PropertiesAccess *>(object); }
// A value kept after its accessor's owner went answers nothing.
static int accessor_index(void *pa, lua_State *L) { return accessor_of(pa)->isDetached() ? 0 : accessor_of(pa)->luaIndex(L); }
// A detached accessor reports false, so a write through it raises like a write to an unknown key
// instead of reaching an owner that is gone.
static bool accessor_newindex(void *pa, lua_State *L) { return !accessor_of(pa)->isDetached() && accessor_of(pa)->luaNewIndex(L); }

// Accessor values hold a reference (PropertiesAccess::pushToLua), given back when collected.
static int accessor_gc(lua_State *L)
{
  if (void **slot = lua_find_class_udata(L, 1, "PropertiesAccess"))
  {
    // The slot is emptied before the reference is dropped, so a second run on the same value finds
    // null and gives nothing back twice.
    PropertiesAccess *pa = static_cast<PropertiesAccess *>(*slot);
    *slot = nullptr;
    if (pa)
      pa->delRef();
  }
  return 0;
}
static const luaL_Reg accessor_meta_entries[] = {{"__gc", accessor_gc}, {nullptr, nullptr}};

// The handler functions already have the record's signature, while the others go through
// lua_gui_method, which adapts a typed node function to the void pointer. addHandler and
// addHandlerFirst share one function. These entries replace equal names copied from the parent
// class, and their closures carry GuiNode's own metatable, so a plain node passes the check on the
// first comparison. The null name ends the list for the registration loop.
const LuaGuiMethod gui_node_lua_methods[] = {{"addHandler", lua_hub_add_handler},
  {"removeHandler", lua_hub_remove_handler}, {"addHandlerFirst", lua_hub_add_handler}, {"addHandlerLast", lua_hub_add_handler_last},
  {"initControlHandlers", lua_gui_method<GuiNode, node_init_control_handlers>}, {"evalX", lua_gui_method<GuiNode, node_eval_x>},
  {"evalY", lua_gui_method<GuiNode, node_eval_y>}, {"getBackVisual", lua_gui_method<GuiNode, node_get_back_visual>},
  {"getFrontVisual", lua_gui_method<GuiNode, node_get_front_visual>}, {"setBackVisual", lua_gui_method<GuiNode, node_set_back_visual>},
  {"setFrontVisual", lua_gui_method<GuiNode, node_set_front_visual>}, {"setRenderer", lua_gui_method<GuiNode, node_set_renderer>},
  {"setHittester", lua_gui_method<GuiNode, node_set_hittester>}, {"recalcRect", lua_gui_method<GuiNode, node_recalc_rect>},
  {"unlink", lua_gui_method<GuiNode, node_unlink>}, {"addChild", lua_gui_method<GuiNode, node_add_child>},
  {"moveToFront", lua_gui_method<GuiNode, node_move_to_front>}, {"show", lua_gui_method<GuiNode, node_show>},
  {"hide", lua_gui_method<GuiNode, node_hide>}, {"findNode", lua_gui_method<GuiNode, node_find_node>},
  {"getNode", lua_gui_method<GuiNode, node_get_node>}, {"findVisual", lua_gui_method<GuiNode, node_find_visual>},
  {"getVisual", lua_gui_method<GuiNode, node_get_visual>}, {"makeModal", lua_gui_method<GuiNode, node_make_modal>},
  {"getUID", lua_gui_method<GuiNode, node_get_uid>}, {"overrideScreen", lua_gui_method<GuiNode, node_override_screen>},
  {"isVisible", lua_gui_method<GuiNode, node_is_visible>}, {nullptr, nullptr}};

const LuaGuiMethod gui_visual_lua_methods[] = {{"unlink", lua_gui_method<GuiVisual, visual_unlink>},
  {"addChild", lua_gui_method<GuiVisual, visual_add_child>}, {"moveToFront", lua_gui_method<GuiVisual, visual_move_to_front>},
  {"show", lua_gui_method<GuiVisual, visual_show>}, {"hide", lua_gui_method<GuiVisual, visual_hide>},
  {"findVisual", lua_gui_method<GuiVisual, visual_find_visual>}, {"getVisual", lua_gui_method<GuiVisual, visual_get_visual>},
  {"overrideRes", lua_gui_method<GuiVisual, visual_override_res>},
  {"deleteChildren", lua_gui_method<GuiVisual, visual_delete_children>}, {nullptr, nullptr}};

// The class that uses this list has neither an index nor a newIndex function: a string key is read
// from the class table alone, and an assignment to a field of a renderer raises.
const LuaGuiMethod gui_renderer_lua_methods[] = {{"getBackVisual", lua_gui_method<GuiRenderer, renderer_get_back_visual>},
  {"getFrontVisual", lua_gui_method<GuiRenderer, renderer_get_front_visual>},
  {"setBackVisual", lua_gui_method<GuiRenderer, renderer_set_back_visual>},
  {"setFrontVisual", lua_gui_method<GuiRenderer, renderer_set_front_visual>}, {nullptr, nullptr}};

// The void pointer must be made from an EventHandlerNode pointer, as node_of and
// lua_gui_node_destroy read it back as that type.
static void *new_node(lua_State *L) { return static_cast<EventHandlerNode *>(GuiNode::fromLua(L)); }
static void *new_visual(lua_State *L) { return GuiVisual::fromLua(L); }
static void *new_renderer(lua_State *L) { return GuiRenderer::fromLua(L); }

// Without a construct function registration adds neither `new` nor `delete`, so a value ends
// through `__gc`. accessor_index is not among the functions the method cache accepts, so each read
// runs it and notices if the accessor has been detached since.
const LuaGuiClass lua_gui_properties_access_class = {"PropertiesAccess", "", nullptr, nullptr, nullptr, accessor_index,
  accessor_newindex, nullptr, accessor_meta_entries, nullptr};
// The second name is the parent. Registration copies the parent's class table and metatable
// entries first and writes GuiNode's own over them; through `__parent` a check for the parent
// class accepts nodes as well.
const LuaGuiClass lua_gui_node_class = {"GuiNode", "EventHandlerHub", new_node, lua_gui_node_destroy, gui_node_lua_methods,
  lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
const LuaGuiClass lua_gui_visual_class = {"GuiVisual", "", new_visual, lua_gui_visual_destroy, gui_visual_lua_methods,
  lua_gui_visual_index, lua_gui_visual_newindex, lua_gui_visual_name, nullptr, nullptr};
// `delete` of a renderer clears the value only: the nodes that use it hold their references.
const LuaGuiClass lua_gui_renderer_class = {"GuiRenderer", "", new_renderer, nullptr, gui_renderer_lua_methods, nullptr,
  nullptr, nullptr, nullptr, nullptr};

void lua_register_gui_core_classes(lua_State *L)
{
  // A parent has to stand before its children, because lua_register_gui_class copies the parent's
  // entries as they are at that moment. If GuiNode came ahead of EventHandlerHub in a fresh state,
  // it would find no table under that name and inherit nothing.
  const LuaGuiClass *classes[] = {&lua_gui_properties_access_class, &lua_event_handler_node_class, &lua_event_handler_hub_class,
    &lua_gui_node_class, &lua_gui_visual_class, &lua_gui_renderer_class, &lua_gui_event_class, &lua_gui_pass_up_event_class,
    &lua_gui_event_with_text_class, &lua_gui_std_pc_input_event_class, &lua_gui_time_step_event_class, &lua_gui_distance_class,
    &lua_gui_visual_list_event_class, &lua_gui_prop_edit_event_class, &lua_gui_joystick_input_event_class};
  for (const LuaGuiClass *c : classes)
    lua_register_gui_class(L, *c);
}
