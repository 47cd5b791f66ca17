// The Lua faces of the GUI core's classes, bound by the one pattern (mvu_luaGuiClass.h):
// PropertiesAccess, EventHandlerNode, EventHandlerHub, GuiNode, GuiVisual, GuiRenderer, the event
// classes Event, PassUpEvent, EventWithText, StdPcInputEvent, TimeStepEvent, GuiVisualListEvent,
// GuiPropEditEvent, JoystickInputEvent, and the value class GuiDistance.
// Derived classes of other modules reuse the method tables below for their own.
//
// Binding a class derived from GuiNode (a widget), in the widget's own unit:
//   void pushToLua(lua_State *L) override { lua_gui_push<EventHandlerNode>(L, this, "GuiButton"); }
//   int button_set_text(GuiButton &b, lua_State *L) { ...; return 0; }  // arguments from index 1
//   const LuaGuiMethod button_methods[] = {{"setText", lua_gui_method<GuiButton, button_set_text>}, {nullptr, nullptr}};
//   void *new_button(lua_State *) { return static_cast<EventHandlerNode *>(new GuiButton); }
//   const LuaGuiClass lua_gui_button_class = {"GuiButton", "GuiNode", new_button, lua_gui_node_destroy,
//     button_methods, lua_gui_node_index, lua_gui_node_newindex, lua_gui_node_name, nullptr, nullptr};
// and lua_register_gui_class after GuiNode's registration. Visuals do the same with the visual
// parts and GuiVisual as root; values always hold the family root pointer (EventHandlerNode,
// GuiVisual, GuiRenderer, Event, PropertiesAccess, GuiDistance).
#pragma once
#include <guiLua/mvu_luaGuiClass.h>

class Event;
class EventHandlerNode;

extern const LuaGuiClass lua_gui_properties_access_class, lua_event_handler_node_class, lua_event_handler_hub_class,
  lua_gui_node_class, lua_gui_visual_class, lua_gui_renderer_class, lua_gui_event_class, lua_gui_pass_up_event_class,
  lua_gui_time_step_event_class, lua_gui_event_with_text_class, lua_gui_std_pc_input_event_class,
  lua_gui_joystick_input_event_class, lua_gui_visual_list_event_class, lua_gui_prop_edit_event_class, lua_gui_distance_class;

extern const LuaGuiMethod event_handler_hub_lua_methods[], gui_node_lua_methods[], gui_visual_lua_methods[],
  gui_renderer_lua_methods[];

// The family parts of the pattern, for derived classes registered elsewhere.
int lua_gui_node_index(void *node, lua_State *L);
bool lua_gui_node_newindex(void *node, lua_State *L);
const char *lua_gui_node_name(void *node);
void lua_gui_node_destroy(void *node);
int lua_gui_visual_index(void *visual, lua_State *L);
bool lua_gui_visual_newindex(void *visual, lua_State *L);
const char *lua_gui_visual_name(void *visual);
void lua_gui_visual_destroy(void *visual);
int lua_gui_event_index(void *event, lua_State *L);
bool lua_gui_event_newindex(void *event, lua_State *L);
void lua_gui_event_destroy(void *event);

// A script's event sent from Lua (`handleEvent`, the gui functions): its `delete` during the send
// is carried out when the outermost send returns. The receiver's answer.
int lua_dispatch_event(EventHandlerNode &receiver, Event &event);

// Registers every class above, parents first; the stack is left as it was.
void lua_register_gui_core_classes(lua_State *L);
