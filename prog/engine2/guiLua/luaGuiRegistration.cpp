// __registerGUIFunctions as far as the GUI classes exist: the event and handling constants, the
// property type codes and the GUI core's classes. The widget and visual classes, the key constants
// and the `gui` function table join it with their modules.
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <bindLua/mvu_scriptSys.h>

namespace
{
struct NamedId
{
  const char *name;
  const int *id;
};

const NamedId event_constants[] = {{"EVENT_HUB_PRE_LIST", &EVENT_HUB_PRE_LIST}, {"EVENT_HUB_OTHER_LIST", &EVENT_HUB_OTHER_LIST},
  {"TIMESTEP_EVENT", &TIMESTEP_EVENT}, {"RECALC_GUI_RECT_EVENT", &RECALC_GUI_RECT_EVENT},
  {"RENDER_GUI_NODE_EVENT", &RENDER_GUI_NODE_EVENT}, {"GUI_HIDE_EVENT", &GUI_HIDE_EVENT}, {"GUI_UNHIDE_EVENT", &GUI_UNHIDE_EVENT},
  {"GUI_MOUSE_EVENT", &GUI_MOUSE_EVENT}, {"GUI_PROCESS_MOUSE_EVENT", &GUI_PROCESS_MOUSE_EVENT},
  {"GUI_KEYBOARD_EVENT", &GUI_KEYBOARD_EVENT}, {"GUI_PROCESS_KEYBOARD_EVENT", &GUI_PROCESS_KEYBOARD_EVENT},
  {"SET_KEYBOARD_FOCUS_EVENT", &SET_KEYBOARD_FOCUS_EVENT}, {"RELEASE_KEYBOARD_FOCUS_EVENT", &RELEASE_KEYBOARD_FOCUS_EVENT},
  {"GUI_HILITE_ON_EVENT", &GUI_HILITE_ON_EVENT}, {"GUI_HILITE_OFF_EVENT", &GUI_HILITE_OFF_EVENT},
  {"STD_PC_INPUT_EVENT", &STD_PC_INPUT_EVENT}, {"MOUSE_MOVE_EVENT", &MOUSE_MOVE_EVENT},
  {"MOUSE_WHEEL_UP_EVENT", &MOUSE_WHEEL_UP_EVENT}, {"MOUSE_WHEEL_DOWN_EVENT", &MOUSE_WHEEL_DOWN_EVENT},
  {"MOUSE_LBDOWN_EVENT", &MOUSE_LBDOWN_EVENT}, {"MOUSE_RBDOWN_EVENT", &MOUSE_RBDOWN_EVENT},
  {"MOUSE_MBDOWN_EVENT", &MOUSE_MBDOWN_EVENT}, {"MOUSE_LBUP_EVENT", &MOUSE_LBUP_EVENT}, {"MOUSE_RBUP_EVENT", &MOUSE_RBUP_EVENT},
  {"MOUSE_MBUP_EVENT", &MOUSE_MBUP_EVENT}, {"MOUSE_LB_DBLDOWN_EVENT", &MOUSE_LB_DBLDOWN_EVENT},
  {"MOUSE_RB_DBLDOWN_EVENT", &MOUSE_RB_DBLDOWN_EVENT}, {"MOUSE_MB_DBLDOWN_EVENT", &MOUSE_MB_DBLDOWN_EVENT},
  {"MOUSE_LB_DBLUP_EVENT", &MOUSE_LB_DBLUP_EVENT}, {"MOUSE_RB_DBLUP_EVENT", &MOUSE_RB_DBLUP_EVENT},
  {"MOUSE_MB_DBLUP_EVENT", &MOUSE_MB_DBLUP_EVENT}, {"KEYBOARD_UP_EVENT", &KEYBOARD_UP_EVENT},
  {"KEYBOARD_DOWN_EVENT", &KEYBOARD_DOWN_EVENT}, {"KEYBOARD_REPEAT_EVENT", &KEYBOARD_REPEAT_EVENT}};

struct NamedNumber
{
  const char *name;
  int value;
};

const NamedNumber number_constants[] = {{"CONT_HANDLING", CONT_HANDLING}, {"STOP_HANDLING", STOP_HANDLING},
  {"STOP_HANDLING_FOR_NODE", STOP_HANDLING_FOR_NODE}, {"PROPTYPE_NONE", PROPTYPE_NONE}, {"PROPTYPE_BOOL", PROPTYPE_BOOL},
  {"PROPTYPE_INT", PROPTYPE_INT}, {"PROPTYPE_REAL", PROPTYPE_REAL}, {"PROPTYPE_POINT3", PROPTYPE_POINT3},
  {"PROPTYPE_E3DCOLOR", PROPTYPE_E3DCOLOR}, {"PROPTYPE_TEXT", PROPTYPE_TEXT}, {"PROPTYPE_SUBPROP", PROPTYPE_SUBPROP}};
} // namespace

int __registerGUIFunctions(lua_State *L)
{
  for (const NamedId &c : event_constants)
    lua_set_global_number(L, c.name, float(*c.id));
  for (const NamedNumber &c : number_constants)
    lua_set_global_number(L, c.name, float(c.value));
  lua_register_gui_core_classes(L);
  return 0;
}
