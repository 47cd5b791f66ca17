// The Lua classes of the widgets: GuiButton, GuiTextEdit, GuiSlider, GuiVisualList, GuiVisualListExt,
// GuiHierList, GuiFileList and the five standard renderers (the node lists are luaGuiNodeList's),
// registered by the GUI's registration entry at their places. Functions called
// by Lua keep no C++ object with a destructor alive across a call that can raise.
#include "guiVisuals_local.h"
#include "luaGuiWidgets_local.h"
#include <guiBase/mvu_guiHierList.h>
#include <guiBase/mvu_guiNodeList.h>
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_guiWidgetsLua.h>
#include <bindLua/mvu_scriptSys.h>
#include <guiLua/mvu_luaGuiClass.h>

namespace
{
// Each method is a function of a typed holder and the Lua state, which lua_gui_method turns into a
// method table entry; its result is the number of values pushed, and its arguments start at stack
// position 1. The class descriptors tie a table to a class name, a parent and a constructor.
// Visual slots are read and replaced by templates over a member pointer, with one replace_in
// overload per kind of holder. The wrapper reuses the list's functions on its inner list. Item
// numbers count from 1 in Lua and from 0 in the list.
void push_visual(lua_State *L, GuiVisual *v)
{
  if (v)
    v->pushToLua(L);
  else
    lua_pushnil(L);
}

// The visual slots of each holder: a visual it gives up is deleted unless another of its slots
// holds it still, and each distinct visual goes once with the holder.
void replace_in(GuiButton &b, GuiVisual *&slot, GuiVisual *v)
{
  // The braces must name every slot of the holder, since a visual still held by a slot left out
  // would be deleted under it. With one visual in upVisual and downVisual, replacing the first
  // keeps it and replacing the second deletes it.
  replace_gui_visual_slot(slot, v, {&b.upVisual, &b.downVisual, &b.hiliteVisual, &b.grayedVisual, &b.backVisual, &b.frontVisual});
}
void replace_in(StdGuiButtonRenderer &r, GuiVisual *&slot, GuiVisual *v)
{
  replace_gui_visual_slot(slot, v, {&r.upVisual, &r.downVisual, &r.hiliteVisual, &r.grayedVisual, &r.backVisual, &r.frontVisual});
}
void replace_in(StdGuiVisualListRenderer &r, GuiVisual *&slot, GuiVisual *v)
{
  replace_gui_visual_slot(slot, v, {&r.selectedHilight, &r.mouseHilight, &r.defaultItem, &r.backVisual, &r.frontVisual});
}
void replace_in(StdGuiSliderRenderer &r, GuiVisual *&slot, GuiVisual *v)
{
  // A new visual slot in this renderer has to join this list as well as get its methods.
  replace_gui_visual_slot(slot, v, {&r.knobVisual, &r.backVisual, &r.frontVisual});
}

// The member pointer is a template argument, so each slot gets a function of its own and needs no
// data attached to the Lua closure.
template <class H, GuiVisual *H::*Slot>
int get_slot(H &holder, lua_State *L)
{
  push_visual(L, holder.*Slot);
  return 1;
}

template <class H, GuiVisual *H::*Slot>
int set_slot(H &holder, lua_State *L)
{
  // The holder's type picks the overload. The argument is read before the call, so an error raised
  // while reading it leaves the slot as it was.
  replace_in(holder, holder.*Slot, lua_visual_arg(L, 1));
  return 0;
}

int button_set_click_sound(GuiButton &b, lua_State *L)
{
  // Lua's lua_isstring also accepts a number, which is then converted to text; any other type, nil
  // included, passes null.
  b.setClickSound(lua_isstring(L, 1) ? lua_tostring(L, 1) : nullptr);
  return 0;
}

// Name has to be a string literal, because it is joined to the prefix by the compiler: "get"
// "UpVisual" becomes "getUpVisual".
#define GET_SLOT_METHOD(H, Name, member) {"get" Name, lua_gui_method<H, get_slot<H, &H::member>>}
#define SET_SLOT_METHOD(H, Name, member) {"set" Name, lua_gui_method<H, set_slot<H, &H::member>>}
#define VISUAL_SLOT_METHODS(H, Name, member) GET_SLOT_METHOD(H, Name, member), SET_SLOT_METHOD(H, Name, member)
// Serves the button and its renderer alike, which works because both use the same member names for
// the four states.
#define BUTTON_STATE_METHODS(H)                                                                                                \
  GET_SLOT_METHOD(H, "UpVisual", upVisual), GET_SLOT_METHOD(H, "DownVisual", downVisual),                                     \
    GET_SLOT_METHOD(H, "HiliteVisual", hiliteVisual), GET_SLOT_METHOD(H, "GrayedVisual", grayedVisual),                        \
    SET_SLOT_METHOD(H, "UpVisual", upVisual), SET_SLOT_METHOD(H, "DownVisual", downVisual),                                   \
    SET_SLOT_METHOD(H, "HiliteVisual", hiliteVisual), SET_SLOT_METHOD(H, "GrayedVisual", grayedVisual)

// The pair of nulls marks the end of a method table.
const LuaGuiMethod button_methods[] = {BUTTON_STATE_METHODS(GuiButton),
  {"setClickSound", lua_gui_method<GuiButton, button_set_click_sound>}, {nullptr, nullptr}};
// The back and front methods listed again check for the renderer's own class.
const LuaGuiMethod button_renderer_methods[] = {gui_renderer_lua_methods[0], gui_renderer_lua_methods[1],
  gui_renderer_lua_methods[2], gui_renderer_lua_methods[3], BUTTON_STATE_METHODS(StdGuiButtonRenderer), {nullptr, nullptr}};
const LuaGuiMethod slider_renderer_methods[] = {VISUAL_SLOT_METHODS(StdGuiSliderRenderer, "KnobVisual", knobVisual), {nullptr, nullptr}};
// Copies the first four entries by position, so their order in gui_renderer_lua_methods decides
// what is listed here.
const LuaGuiMethod back_front_methods[] = {gui_renderer_lua_methods[0], gui_renderer_lua_methods[1],
  gui_renderer_lua_methods[2], gui_renderer_lua_methods[3], {nullptr, nullptr}};
const LuaGuiMethod list_renderer_methods[] = {VISUAL_SLOT_METHODS(StdGuiVisualListRenderer, "SelectedHilight", selectedHilight),
  VISUAL_SLOT_METHODS(StdGuiVisualListRenderer, "MouseHilight", mouseHilight),
  VISUAL_SLOT_METHODS(StdGuiVisualListRenderer, "DefaultItem", defaultItem), {nullptr, nullptr}};

// Argument 1 as a visual or a 1-based item number (0-based here); other values raise the
// argument error with the expected type.
GuiVisual *visual_or_index(lua_State *L, int &index, const char *expected)
{
  // Set first, so that the caller has a defined index when a visual is returned. Callers test the
  // pointer and use the index if it is null.
  index = -1;
  if (lua_find_class_udata(L, 1, "GuiVisual"))
    return lua_gui_check<GuiVisual>(L, 1, "GuiVisual");
  // Lua's lua_isnumber also accepts a string that reads as a number.
  if (!lua_isnumber(L, 1))
    luaL_typerror(L, 1, expected);
  // Item 3 becomes index 2, and 0 becomes -1; the range is left to the list's methods.
  index = lua_gui_to_int(L, 1) - 1;
  return nullptr;
}

constexpr const char *VISUAL_OR_INDEX = "GuiVisual or index requiered!";

// Evaluates the vertical part of a distance against the list's own screen and rectangle. For the
// wrapper this is the inner list's rectangle, as on_inner_list passes that list.
float distance_arg(GuiVisualList &l, lua_State *L)
{
  const GuiDistance *d = lua_gui_check<GuiDistance>(L, 1, "GuiDistance");
  // Raises a Lua error and does not return, so the pointer is valid below.
  if (!d)
    luaL_typerror(L, 1, "GuiDistance");
  return d->evalY(l.screen, &l.rect);
}

// The comma runs the call first and then yields 0, the number of Lua results; the one-line methods
// below do the same.
int list_add_first(GuiVisualList &l, lua_State *L) { return l.addItem(lua_visual_arg(L, 1), 0), 0; }
int list_add_last(GuiVisualList &l, lua_State *L) { return l.addItem(lua_visual_arg(L, 1), l.itemCount()), 0; }
int list_add(GuiVisualList &l, lua_State *L)
{
  GuiVisual *v = lua_visual_arg(L, 1);
  // Raises if the position is missing or not a number, before the list is touched.
  luaL_checknumber(L, 2);
  // Position 1 inserts at index 0, the front.
  l.addItem(v, lua_gui_to_int(L, 2) - 1);
  return 0;
}
int list_clear(GuiVisualList &l, lua_State *) { return l.clearItems(), 0; }
int list_remove_first(GuiVisualList &l, lua_State *L) { return lua_pushboolean(L, l.removeItemAt(0)), 1; }
// On an empty list the index is 0 - 1 = -1, and the answer of removeItemAt goes to Lua as it is.
int list_remove_last(GuiVisualList &l, lua_State *L) { return lua_pushboolean(L, l.removeItemAt(l.itemCount() - 1)), 1; }
int list_remove(GuiVisualList &l, lua_State *L)
{
  int index;
  GuiVisual *v = visual_or_index(L, index, VISUAL_OR_INDEX);
  lua_pushboolean(L, v ? l.removeItem(v) : l.removeItemAt(index));
  return 1;
}
int list_scroll_up(GuiVisualList &l, lua_State *L) { return l.scrollUp(distance_arg(l, L)), 0; }
int list_scroll_down(GuiVisualList &l, lua_State *L) { return l.scrollDown(distance_arg(l, L)), 0; }
int list_scroll_top(GuiVisualList &l, lua_State *) { return l.scrollTop(), 0; }
int list_scroll_bottom(GuiVisualList &l, lua_State *) { return l.scrollBottom(), 0; }
// A selected index of 4 is reported as 5, and -1 as 0.
int list_selected_index(GuiVisualList &l, lua_State *L) { return lua_gui_push_float(L, float(l.getSelectedIndex() + 1)), 1; }
// With several items selected this gives the first entry of the selection array; an empty
// selection gives nil.
int list_selected_item(GuiVisualList &l, lua_State *L) { return push_visual(L, l.selection.size() ? l.selection[0] : nullptr), 1; }

// Scrolling is on when the second argument is absent. Lua's truth rules apply to a given one, so
// false turns it off but 0 does not.
bool scroll_arg(lua_State *L) { return !lua_gui_has_arg(L, 2) || lua_toboolean(L, 2); }

int list_select(GuiVisualList &l, lua_State *L)
{
  int index;
  GuiVisual *v = visual_or_index(L, index, "GuiVisual or index required!");
  // The scroll argument is read inside the chosen call, after argument 1 has passed its check.
  v ? l.selectVisual(v, scroll_arg(L)) : l.selectItem(index, scroll_arg(L));
  return 0;
}
int list_instant_select(GuiVisualList &l, lua_State *L)
{
  int index;
  GuiVisual *v = visual_or_index(L, index, "GuiVisual or index required!");
  // Here a visual is turned into its index first, as the call takes an index in both cases.
  l.instantSelectItem(v ? l.getItemIndex(v) : index, scroll_arg(L));
  return 0;
}
int list_unselect(GuiVisualList &l, lua_State *L)
{
  int index;
  GuiVisual *v = visual_or_index(L, index, VISUAL_OR_INDEX);
  v ? l.unselectVisual(v) : l.unselectItem(index);
  return 0;
}
int list_is_selected(GuiVisualList &l, lua_State *L)
{
  int index;
  GuiVisual *v = visual_or_index(L, index, VISUAL_OR_INDEX);
  lua_pushboolean(L, v ? l.isVisualSelected(v) : l.isSelected(index));
  return 1;
}
int list_unselect_all(GuiVisualList &l, lua_State *) { return l.unselectAll(), 0; }
// The number is passed on without subtracting 1, unlike an item number, and int() drops its
// fraction: 2.7 gives 2.
int list_scroll_item(GuiVisualList &l, lua_State *L) { return l.scrollItem(int(luaL_checknumber(L, 1))), 0; }
int list_item_count(GuiVisualList &l, lua_State *L) { return lua_gui_push_float(L, float(l.itemCount())), 1; }
// An argument that is not a number gives nil, where the other methods taking an item number raise
// an error.
int list_get_item(GuiVisualList &l, lua_State *L)
{
  // One off before truncating, unlike the other index arguments: 0.5 names the first item.
  push_visual(L, lua_isnumber(L, 1) ? l.getItem(gui_float_to_int(lua_gui_to_float(L, 1) - 1.f)) : nullptr);
  return 1;
}
// A visual at index 0 is reported as 1, and a result of -1 from getItemIndex as 0.
int list_item_index(GuiVisualList &l, lua_State *L) { return lua_gui_push_float(L, float(l.getItemIndex(lua_visual_arg(L, 1)) + 1)), 1; }
int list_get_delay(GuiVisualList &l, lua_State *L) { return lua_gui_push_float(L, l.delayTime), 1; }
// The assignment binds tighter than the comma, so the time is stored and 0 results are returned.
// An argument that is not a number sets the time to 0.
int list_set_delay(GuiVisualList &l, lua_State *L) { return l.delayTime = lua_isnumber(L, 1) ? lua_gui_to_float(L, 1) : 0, 0; }
int list_get_step(GuiVisualList &l, lua_State *L) { return lua_gui_push_float(L, l.stepScroll), 1; }
int list_set_step(GuiVisualList &l, lua_State *L) { return l.stepScroll = lua_isnumber(L, 1) ? lua_gui_to_float(L, 1) : 0, 0; }

// Adapts a list function to the wrapper, so both classes run the same code. The wrapper's list
// pointer must be set, as it is dereferenced here.
template <int (*F)(GuiVisualList &, lua_State *)>
int on_inner_list(GuiVisualListExt &e, lua_State *L)
{
  return F(*e.list, L);
}

// The methods both list classes share, in their registration order, for the list itself or for
// the wrapper's inner list.
#define SHARED_LIST_METHODS(M)                                                                                                     \
  {"addItemFirst", M(list_add_first)}, {"addItemLast", M(list_add_last)}, {"addItem", M(list_add)},                                \
    {"clearItems", M(list_clear)}, {"removeItemFirst", M(list_remove_first)}, {"removeItemLast", M(list_remove_last)},            \
    {"removeItem", M(list_remove)}, {"scrollUp", M(list_scroll_up)}, {"scrollDown", M(list_scroll_down)},                        \
    {"scrollTop", M(list_scroll_top)}, {"scrollBottom", M(list_scroll_bottom)}, {"getSelectedIndex", M(list_selected_index)},    \
    {"getSelectedItem", M(list_selected_item)}, {"selectItem", M(list_select)}, {"unselectItem", M(list_unselect)},              \
    {"isSelected", M(list_is_selected)}, {"unselectAll", M(list_unselect_all)}, {"scrollItem", M(list_scroll_item)},             \
    {"itemCount", M(list_item_count)}, {"getItem", M(list_get_item)}, {"getItemIndex", M(list_item_index)}
// This macro and the next are the M of SHARED_LIST_METHODS: they wrap the same function for a list
// itself or for a wrapper that forwards to its inner list.
#define LIST_METHOD(F) lua_gui_method<GuiVisualList, F>
#define EXT_METHOD(F) lua_gui_method<GuiVisualListExt, on_inner_list<F>>

// The five entries after the shared ones belong to the list alone; the wrapper offers its delay
// and scroll step as properties.
const LuaGuiMethod list_methods[] = {SHARED_LIST_METHODS(LIST_METHOD), {"instantSelectItem", LIST_METHOD(list_instant_select)},
  {"getDelayTime", LIST_METHOD(list_get_delay)}, {"setDelayTime", LIST_METHOD(list_set_delay)},
  {"getStepScroll", LIST_METHOD(list_get_step)}, {"setStepScroll", LIST_METHOD(list_set_step)}, {nullptr, nullptr}};

int ext_set_slider_width(GuiVisualListExt &e, lua_State *L)
{
  // If the check yields null, the width stays as it was and nothing is raised here.
  if (const GuiDistance *d = lua_gui_check<GuiDistance>(L, 1, "GuiDistance"))
    e.sliderWidth.setTerms(*d);
  return 0;
}
int ext_get_slider_width(GuiVisualListExt &e, lua_State *L)
{
  e.sliderWidth.pushToLua(L); // a copy of its own
  return 1;
}
int ext_recalc_slider(GuiVisualListExt &e, lua_State *) { return e.recalcSlider(), 0; }

const LuaGuiMethod ext_methods[] = {SHARED_LIST_METHODS(EXT_METHOD),
  {"setSliderWidth", lua_gui_method<GuiVisualListExt, ext_set_slider_width>},
  {"getSliderWidth", lua_gui_method<GuiVisualListExt, ext_get_slider_width>},
  {"recalcSlider", lua_gui_method<GuiVisualListExt, ext_recalc_slider>}, {nullptr, nullptr}};
} // namespace

// The constructor hands out the new widget as an EventHandlerNode pointer inside a void pointer,
// so code that takes it back must cast to that same base.
const LuaGuiClass lua_gui_button_class =
  gui_widget_lua_class("GuiButton", "GuiNode", gui_widget_construct<GuiButton>, button_methods);
const LuaGuiClass lua_gui_visual_list_ext_class =
  gui_widget_lua_class("GuiVisualListExt", "GuiNode", gui_widget_construct<GuiVisualListExt>, ext_methods);
const LuaGuiClass lua_gui_visual_list_class =
  gui_widget_lua_class("GuiVisualList", "GuiNode", gui_widget_construct<GuiVisualList>, list_methods);
// A null table means no methods of its own; the slider's values are reached through its
// properties.
const LuaGuiClass lua_gui_slider_class = gui_widget_lua_class("GuiSlider", "GuiNode", gui_widget_construct<GuiSlider>, nullptr);
const LuaGuiClass lua_gui_text_edit_class =
  gui_widget_lua_class("GuiTextEdit", "GuiNode", gui_widget_construct<GuiTextEdit>, nullptr);
// Their list methods are GuiVisualList's own closures, which reach the hierarchical versions.
const LuaGuiClass lua_gui_hier_list_class =
  gui_widget_lua_class("GuiHierList", "GuiVisualList", gui_widget_construct<GuiHierList>, nullptr);
// The parents chain from GuiFileList through GuiHierList to GuiVisualList, where the list methods
// are.
const LuaGuiClass lua_gui_file_list_class =
  gui_widget_lua_class("GuiFileList", "GuiHierList", gui_widget_construct<GuiFileList>, nullptr);
// Renderers travel as GuiRenderer pointers inside the void pointer, not as EventHandlerNode, so
// the two constructor templates are not interchangeable.
const LuaGuiClass lua_std_gui_button_renderer_class =
  gui_renderer_lua_class("StdGuiButtonRenderer", gui_renderer_construct<StdGuiButtonRenderer>, button_renderer_methods);
const LuaGuiClass lua_std_gui_visual_list_renderer_class =
  gui_renderer_lua_class("StdGuiVisualListRenderer", gui_renderer_construct<StdGuiVisualListRenderer>, list_renderer_methods);
const LuaGuiClass lua_std_gui_slider_renderer_class =
  gui_renderer_lua_class("StdGuiSliderRenderer", gui_renderer_construct<StdGuiSliderRenderer>, slider_renderer_methods);
const LuaGuiClass lua_std_gui_text_edit_renderer_class =
  gui_renderer_lua_class("StdGuiTextEditRenderer", gui_renderer_construct<StdGuiTextEditRenderer>, back_front_methods);
const LuaGuiClass lua_std_gui_node_list_renderer_class =
  gui_renderer_lua_class("StdGuiNodeListRenderer", gui_renderer_construct<StdGuiNodeListRenderer>, back_front_methods);

// Puts the key codes and the event handlers' result codes into the global table "gui" as numbers,
// leaving the Lua stack at the height it had.
void lua_register_gui_widget_constants(lua_State *L)
{
  static const struct
  {
    const char *name;
    int value;
  } numbers[] = {{"DKEY_HOME", DKEY_HOME}, {"DKEY_UP", DKEY_UP}, {"DKEY_PRIOR", DKEY_PRIOR}, {"DKEY_LEFT", DKEY_LEFT},
    {"DKEY_RIGHT", DKEY_RIGHT}, {"DKEY_END", DKEY_END}, {"DKEY_DOWN", DKEY_DOWN}, {"DKEY_NEXT", DKEY_NEXT},
    {"CONT_HANDLING", CONT_HANDLING}, {"STOP_HANDLING", STOP_HANDLING}, {"STOP_HANDLING_FOR_NODE", STOP_HANDLING_FOR_NODE}};
  lua_create_global_table(L, "gui", false);
  // The table stays on the stack through the loop, just below the value being stored.
  lua_getglobal(L, "gui");
  for (const auto &n : numbers)
  {
    lua_gui_push_float(L, float(n.value));
    // The value is on top, so the table is at -2. The call pops the value, which restores the
    // stack for the next turn.
    lua_setfield(L, -2, n.name);
  }
  lua_pop(L, 1);
}
