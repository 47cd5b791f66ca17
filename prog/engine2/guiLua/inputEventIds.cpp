// The input event ids, in their registration order.
#include "guiNames_local.h"
#include <guiLua/mvu_inputEventIds.h>

// Registers the input event names in the event class name map while static objects are
// initialized, and stores each id in a global. Within one source file such initializers run in the
// order they are written, so input_event_ids has to stay above the ids, and moving a line changes
// the registration order.
static StaticNameIds input_event_ids(event_class_name_map());
// Zero until its initializer has run, so static initializers in other source files can't count on
// these values.
int STD_PC_INPUT_EVENT = input_event_ids.add("STD_PC_INPUT_EVENT");
// The text also reaches scripts as inputEventName, so changing it changes what they compare with.
int MOUSE_MOVE_EVENT = input_event_ids.add("MOUSE_MOVE_EVENT");
int MOUSE_LBDOWN_EVENT = input_event_ids.add("MOUSE_LBDOWN_EVENT");
int MOUSE_RBDOWN_EVENT = input_event_ids.add("MOUSE_RBDOWN_EVENT");
int MOUSE_MBDOWN_EVENT = input_event_ids.add("MOUSE_MBDOWN_EVENT");
int MOUSE_LBUP_EVENT = input_event_ids.add("MOUSE_LBUP_EVENT");
int MOUSE_RBUP_EVENT = input_event_ids.add("MOUSE_RBUP_EVENT");
int MOUSE_MBUP_EVENT = input_event_ids.add("MOUSE_MBUP_EVENT");
int MOUSE_WHEEL_UP_EVENT = input_event_ids.add("MOUSE_WHEEL_UP_EVENT");
int MOUSE_WHEEL_DOWN_EVENT = input_event_ids.add("MOUSE_WHEEL_DOWN_EVENT");
int MOUSE_LB_DBLDOWN_EVENT = input_event_ids.add("MOUSE_LB_DBLDOWN_EVENT");
int MOUSE_RB_DBLDOWN_EVENT = input_event_ids.add("MOUSE_RB_DBLDOWN_EVENT");
int MOUSE_MB_DBLDOWN_EVENT = input_event_ids.add("MOUSE_MB_DBLDOWN_EVENT");
int MOUSE_LB_DBLUP_EVENT = input_event_ids.add("MOUSE_LB_DBLUP_EVENT");
int MOUSE_RB_DBLUP_EVENT = input_event_ids.add("MOUSE_RB_DBLUP_EVENT");
int MOUSE_MB_DBLUP_EVENT = input_event_ids.add("MOUSE_MB_DBLUP_EVENT");
int KEYBOARD_UP_EVENT = input_event_ids.add("KEYBOARD_UP_EVENT");
int KEYBOARD_DOWN_EVENT = input_event_ids.add("KEYBOARD_DOWN_EVENT");
int KEYBOARD_REPEAT_EVENT = input_event_ids.add("KEYBOARD_REPEAT_EVENT");
int JOYSTICK_BUTTON_DOWN_EVENT = input_event_ids.add("JOYSTICK_BUTTON_DOWN_EVENT");
int JOYSTICK_BUTTON_UP_EVENT = input_event_ids.add("JOYSTICK_BUTTON_UP_EVENT");
int JOYSTICK_INPUT_EVENT = input_event_ids.add("JOYSTICK_INPUT_EVENT");
