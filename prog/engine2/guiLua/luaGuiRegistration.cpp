// __registerGUIFunctions: everything a GUI Lua state gets, in its fixed order: the event, cursor and
// handling constants, the `gui` functions, the classes (every parent ahead of its children), the
// cursor object, the key and property-type constants, and last the scripts' scale.setDest.
#include <guiLua/mvu_luaGuiRegistration.h>
#include <bindLua/mvu_scriptSys.h>
#include <guiBase/mvu_guiCursor.h>
#include <guiBase/mvu_guiFxRenderVisual.h>
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_guiWidgetsLua.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>

namespace
{
// Fills a Lua state with the GUI's names by walking constant tables and calling registrars.
// __registerGUIFunctions drives it all: plain numbers go in straight from the tables, classes
// through class_steps, and small helpers do the work that needs the Lua stack. Nothing here keeps
// state between calls, so a second Lua state gets its set from a call of its own. Order matters:
// set_cursor_field needs the global gui, and call_scale_set_dest needs the global scale to exist
// by the time it runs.
struct NamedId
{
  const char *name;
  // Keeps the address and not the number: the id is read when __registerGUIFunctions runs, so the
  // table can be built before the id variables have their values. It must not be null, as the loop
  // reads through it.
  const int *id;
};

// The text is the name scripts see and the address gives its number. The two halves are paired by
// hand, so an entry with the wrong address still compiles and hands scripts another event's id.
const NamedId event_constants[] = {{"EVENT_HUB_PRE_LIST", &EVENT_HUB_PRE_LIST}, {"EVENT_HUB_OTHER_LIST", &EVENT_HUB_OTHER_LIST},
  {"TIMESTEP_EVENT", &TIMESTEP_EVENT}, {"RECALC_GUI_RECT_EVENT", &RECALC_GUI_RECT_EVENT},
  {"RENDER_GUI_NODE_EVENT", &RENDER_GUI_NODE_EVENT}, {"GUI_HIDE_EVENT", &GUI_HIDE_EVENT}, {"GUI_UNHIDE_EVENT", &GUI_UNHIDE_EVENT},
  {"GUI_MOUSE_EVENT", &GUI_MOUSE_EVENT}, {"GUI_PROCESS_MOUSE_EVENT", &GUI_PROCESS_MOUSE_EVENT},
  {"GUI_KEYBOARD_EVENT", &GUI_KEYBOARD_EVENT}, {"GUI_PROCESS_KEYBOARD_EVENT", &GUI_PROCESS_KEYBOARD_EVENT},
  {"SET_KEYBOARD_FOCUS_EVENT", &SET_KEYBOARD_FOCUS_EVENT}, {"RELEASE_KEYBOARD_FOCUS_EVENT", &RELEASE_KEYBOARD_FOCUS_EVENT},
  {"GUI_HILITE_ON_EVENT", &GUI_HILITE_ON_EVENT}, {"GUI_HILITE_OFF_EVENT", &GUI_HILITE_OFF_EVENT},
  {"GUI_BUTTON_UP_EVENT", &GUI_BUTTON_UP_EVENT}, {"GUI_BUTTON_DOWN_EVENT", &GUI_BUTTON_DOWN_EVENT},
  {"GUI_BUTTON_PRESSED_EVENT", &GUI_BUTTON_PRESSED_EVENT}, {"GUI_BUTTON_DBLCLICK_EVENT", &GUI_BUTTON_DBLCLICK_EVENT},
  {"GUI_BUTTON_HILITE_EVENT", &GUI_BUTTON_HILITE_EVENT}, {"GUI_LIST_ITEM_SELECTED", &GUI_LIST_ITEM_SELECTED},
  {"GUI_LIST_ITEM_UNSELECTED", &GUI_LIST_ITEM_UNSELECTED}, {"GUI_LIST_ITEM_CHOOSEN", &GUI_LIST_ITEM_CHOOSEN},
  {"GUI_LIST_ITEM_CLICK", &GUI_LIST_ITEM_CLICK}, {"GUI_LIST_ITEM_DBLCLICK", &GUI_LIST_ITEM_DBLCLICK},
  {"GUI_LIST_ITEM_HILITE_ON_EVENT", &GUI_LIST_ITEM_HILITE_ON_EVENT},
  {"GUI_LIST_ITEM_HILITE_OFF_EVENT", &GUI_LIST_ITEM_HILITE_OFF_EVENT}, {"GUI_SLIDER_POS_CHANGED", &GUI_SLIDER_POS_CHANGED},
  {"GUI_SLIDER_POS_CHANGING", &GUI_SLIDER_POS_CHANGING},
  {"GUI_TEXT_EDIT_CHANGED", &GUI_TEXT_EDIT_CHANGED}, {"GUI_TEXT_EDIT_ENTER_KEY", &GUI_TEXT_EDIT_ENTER_KEY},
  {"STD_PC_INPUT_EVENT", &STD_PC_INPUT_EVENT}, {"MOUSE_MOVE_EVENT", &MOUSE_MOVE_EVENT},
  {"MOUSE_WHEEL_UP_EVENT", &MOUSE_WHEEL_UP_EVENT}, {"MOUSE_WHEEL_DOWN_EVENT", &MOUSE_WHEEL_DOWN_EVENT},
  {"MOUSE_LBDOWN_EVENT", &MOUSE_LBDOWN_EVENT}, {"MOUSE_RBDOWN_EVENT", &MOUSE_RBDOWN_EVENT},
  {"MOUSE_MBDOWN_EVENT", &MOUSE_MBDOWN_EVENT}, {"MOUSE_LBUP_EVENT", &MOUSE_LBUP_EVENT}, {"MOUSE_RBUP_EVENT", &MOUSE_RBUP_EVENT},
  {"MOUSE_MBUP_EVENT", &MOUSE_MBUP_EVENT}, {"MOUSE_LB_DBLDOWN_EVENT", &MOUSE_LB_DBLDOWN_EVENT},
  {"MOUSE_RB_DBLDOWN_EVENT", &MOUSE_RB_DBLDOWN_EVENT}, {"MOUSE_MB_DBLDOWN_EVENT", &MOUSE_MB_DBLDOWN_EVENT},
  {"MOUSE_LB_DBLUP_EVENT", &MOUSE_LB_DBLUP_EVENT}, {"MOUSE_RB_DBLUP_EVENT", &MOUSE_RB_DBLUP_EVENT},
  {"MOUSE_MB_DBLUP_EVENT", &MOUSE_MB_DBLUP_EVENT}, {"KEYBOARD_UP_EVENT", &KEYBOARD_UP_EVENT},
  {"KEYBOARD_DOWN_EVENT", &KEYBOARD_DOWN_EVENT}, {"KEYBOARD_REPEAT_EVENT", &KEYBOARD_REPEAT_EVENT}};

// Holds the number itself, taken when the table is built, where NamedId reads a variable later.
struct NamedNumber
{
  const char *name;
  int value;
};

// Results for a handler to return. A script handler gives one back as a Lua number, which
// ScriptEventHandler::handleEvent rounds to the nearest integer and returns to its caller.
const NamedNumber handling_constants[] = {
  {"CONT_HANDLING", CONT_HANDLING}, {"STOP_HANDLING", STOP_HANDLING}, {"STOP_HANDLING_FOR_NODE", STOP_HANDLING_FOR_NODE}};

// The numbers the scripts' getPropType returns, so that a script can compare its result with a
// name.
const NamedNumber property_types[] = {{"PROPTYPE_NONE", PROPTYPE_NONE}, {"PROPTYPE_BOOL", PROPTYPE_BOOL},
  {"PROPTYPE_INT", PROPTYPE_INT}, {"PROPTYPE_REAL", PROPTYPE_REAL}, {"PROPTYPE_POINT3", PROPTYPE_POINT3},
  {"PROPTYPE_E3DCOLOR", PROPTYPE_E3DCOLOR}, {"PROPTYPE_TEXT", PROPTYPE_TEXT}, {"PROPTYPE_SUBPROP", PROPTYPE_SUBPROP}};

// One registration step: a class descriptor, or a module's registrar for classes it keeps private.
struct ClassStep
{
  // Exactly one of the two pointers is set in an entry. The loop tests cls first: when it is set
  // the registrar is ignored, and when it is null the registrar is called, so an entry with both
  // null would call a null pointer.
  const LuaGuiClass *cls;
  void (*registrar)(lua_State *L);
};

// The classes in order. A module with new classes joins by one line at its place.
const ClassStep class_steps[] = {
  {nullptr, lua_register_gui_bitmap_font},
  {&lua_gui_properties_access_class, nullptr},
  {&lua_gui_event_class, nullptr},
  {&lua_gui_pass_up_event_class, nullptr},
  {&lua_gui_event_with_text_class, nullptr},
  {&lua_gui_std_pc_input_event_class, nullptr},
  {&lua_gui_time_step_event_class, nullptr},
  {&lua_gui_joystick_input_event_class, nullptr},
  {&lua_gui_distance_class, nullptr},
  {&lua_event_handler_node_class, nullptr},
  {&lua_event_handler_hub_class, nullptr},
  {&lua_gui_renderer_class, nullptr},
  {&lua_std_gui_button_renderer_class, nullptr},
  {&lua_std_gui_visual_list_renderer_class, nullptr},
  {&lua_std_gui_text_edit_renderer_class, nullptr},
  {&lua_std_gui_slider_renderer_class, nullptr},
  {&lua_std_gui_node_list_renderer_class, nullptr},
  {&lua_gui_node_class, nullptr},
  {&lua_gui_button_class, nullptr},
  {&lua_gui_text_edit_class, nullptr},
  {&lua_gui_visual_list_ext_class, nullptr},
  {&lua_gui_visual_list_class, nullptr},
  {&lua_gui_visual_list_event_class, nullptr},
  {&lua_gui_slider_class, nullptr},
  {&lua_gui_node_list_class, nullptr},
  {&lua_gui_prop_edit_class, nullptr},
  {&lua_gui_prop_edit_event_class, nullptr},
  {&lua_gui_hier_list_class, nullptr},
  {&lua_gui_file_list_class, nullptr},
  {nullptr, lua_register_gui_widget_constants},
  {&lua_gui_visual_class, nullptr},
  {nullptr, lua_register_gui_visual_classes},
  {nullptr, lua_register_gui_fx_visual},
  {nullptr, lua_register_gui_cursor},
};

// Values pass through float, which holds every integer exactly up to 16777216; a larger one may be
// rounded, as 16777217 becomes 16777216.
void set_numbers(lua_State *L, const NamedNumber *numbers, int count)
{
  for (int i = 0; i < count; i++)
    lua_set_global_number(L, numbers[i].name, float(numbers[i].value));
}

// Without a cursor object the field is not set at all. Otherwise the stack grows to gui, then gui
// and cursor; lua_setfield takes the cursor off and lua_pop takes gui, so the stack ends as it
// began. This relies on pushToLua leaving exactly one value.
void set_cursor_field(lua_State *L)
{
  GuiCursor *cursor = get_gui_cursor();
  if (!cursor)
    return;
  lua_getglobal(L, "gui");
  cursor->pushToLua(L);
  lua_setfield(L, -2, "cursor");
  lua_pop(L, 1);
}

// Calls setDest as a plain function, with no self argument: a 1280 by 720 screen gives
// scale.setDest(1280, 720). The call uses up the function and both numbers, which leaves only the
// scale table to pop. It is unprotected, so a missing scale or an error inside setDest is raised
// to whoever called the registration.
void call_scale_set_dest(lua_State *L)
{
  lua_getglobal(L, "scale");
  lua_getfield(L, -1, "setDest");
  lua_pushnumber(L, StdGuiRender::screen_width());
  lua_pushnumber(L, StdGuiRender::screen_height());
  lua_call(L, 2, 0);
  lua_pop(L, 1);
}
} // namespace

int __registerGUIFunctions(lua_State *L)
{
  for (const NamedId &c : event_constants)
    lua_set_global_number(L, c.name, float(*c.id));
  lua_set_global_number(L, "GUI_CURSOR_NORMAL", float(GUI_CURSOR_NORMAL));
  lua_set_global_number(L, "GUI_CURSOR_HIDDEN", -1.f);
  set_numbers(L, handling_constants, int(sizeof(handling_constants) / sizeof(handling_constants[0])));
  lua_register_gui_functions(L);
  // Runs strictly from the top of the table, so an entry's position decides what is already
  // registered when its turn comes.
  for (const ClassStep &s : class_steps)
    if (s.cls)
      lua_register_gui_class(L, *s.cls);
    else
      s.registrar(L);
  // Has to follow the class loop, whose last step is the cursor's own registrar, and
  // lua_register_gui_functions, since the cursor is stored as a field of gui.
  set_cursor_field(L);
  lua_register_gui_key_constants(L);
  set_numbers(L, property_types, int(sizeof(property_types) / sizeof(property_types[0])));
  // Stays at the end so that whatever setDest uses from the names above is already in place.
  call_scale_set_dest(L);
  // Tells Lua that no results are returned.
  return 0;
}
