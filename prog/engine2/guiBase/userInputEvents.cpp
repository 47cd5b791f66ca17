// Input events read back from the ring, the registry of state sources, button decoding and names.
#include <guiBase/mvu_userInput.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiLua/mvu_inputEventIds.h>
#include <debug/mvu_fatal.h>
#include <nameMap/mvu_nameMap.h>

namespace
{
// Turns messages from the ring back into event objects, writes mouse and keyboard messages into
// it, and works out which device and button an event means. The writer adds a snapshot for each of
// these two sources that is set, with no flag in the message, and read_std_pc consults the same
// pointers to know which snapshots follow. Both sides must therefore see the same sources, or the
// bytes no longer line up. Joystick sources come through the hook instead.
InputStateSource *mouse_source = nullptr, *keyboard_source = nullptr;
InputStateSource *(*joystick_hook)(int) = nullptr;

// A message carries a bare id without a reference, so the name may have lost its last holder while
// the message waited; such an id becomes -1.
int live_event_id(int id) { return id >= 0 && event_class_name_map().getRefCount(id) > 0 ? id : -1; }

int buttons_read = 0;

Event *read_std_pc(UserInputBuffer &in, int length)
{
  int32_t input_id = -1, button = 0, target = 0;
  in.readInt(input_id);
  // Counted before the sources are looked at, so a message that is then skipped counts too, as do
  // releases and key repeats.
  if (!same_event_id(input_id, MOUSE_MOVE_EVENT))
    buttons_read++;
  InputStateSource *mouse = get_gui_mouse_state(), *keyboard = get_gui_keyboard_state();
  if (!mouse && !keyboard)
  {
    // The length covers the bytes after the two header integers, and input_id took 4 of them: a
    // message written with no sources is 12 long, so 8 are left to skip.
    in.skip(length - 4);
    return nullptr;
  }
  in.readInt(button);
  in.readInt(target);
  // Mouse before keyboard, the order in which write_std_pc_input_message puts them.
  InputState *m = mouse ? mouse->readSnapshot(in) : nullptr;
  InputState *k = keyboard ? keyboard->readSnapshot(in) : nullptr;
  return new StdPcInputEvent(STD_PC_INPUT_EVENT, live_event_id(input_id), button, target, m, k, true);
}

// The device comes first in the payload because it picks the source that knows how to read the
// snapshot at the end.
Event *read_joystick(UserInputBuffer &in, int length)
{
  int32_t device = 0;
  in.readInt(device);
  InputStateSource *source = get_input_state_source(device);
  if (!source)
  {
    in.skip(length - 4);
    return nullptr;
  }
  // One source can stand for several joysticks, so the zero-based index has to be set before the
  // snapshot is read.
  source->selectIndex(device - INPUT_DEVICE_JOYSTICK);
  int32_t input_id = -1, button = 0, target = 0;
  in.readInt(input_id);
  in.readInt(button);
  in.readInt(target);
  InputState *snapshot = source->readSnapshot(in);
  return new JoystickInputEvent(JOYSTICK_INPUT_EVENT, device, live_event_id(input_id), button, target, snapshot, true);
}
} // namespace

// Null does not prove the ring is empty: a message whose source is missing is consumed and gives
// null as well.
Event *read_user_input_event()
{
  UserInputBuffer *in = get_user_input_buffer();
  if (!in || in->empty())
    return nullptr;
  int32_t kind = 0, length = 0;
  if (!in->readInt(kind))
    return nullptr;
  // Not checked, since a message becomes readable as a whole: once its kind is there, so is the
  // rest.
  in->readInt(length);
  if (kind == STD_PC_INPUT_EVENT)
    return read_std_pc(*in, length);
  if (kind == JOYSTICK_INPUT_EVENT)
    return read_joystick(*in, length);
  set_fatal_location("UserInput", 384);
  fatal_error("unknown user input event in buffer: id=%d '%s'", kind, event_class_name_map().getName(kind));
}

int user_input_buttons_read() { return buttons_read; }

// The parts gather in the calling thread's draft and reach the reader at the end call. A message
// that overflows the draft or finds no room in the ring is dropped whole, and the caller is not
// told.
void write_std_pc_input_message(int input_event_id, int button_id)
{
  UserInputBuffer &out = begin_user_input_message(STD_PC_INPUT_EVENT);
  out.writeInt(input_event_id);
  out.writeInt(button_id);
  out.writeInt(main_gui_os_window_id());
  if (mouse_source)
    mouse_source->writeSnapshot(out);
  if (keyboard_source)
    keyboard_source->writeSnapshot(out);
  end_user_input_message();
}

InputStateSource *get_gui_mouse_state() { return mouse_source; }
void set_gui_mouse_state(InputStateSource *source) { mouse_source = source; }
InputStateSource *get_gui_keyboard_state() { return keyboard_source; }
void set_gui_keyboard_state(InputStateSource *source) { keyboard_source = source; }
void set_joystick_state_source_hook(InputStateSource *(*hook)(int)) { joystick_hook = hook; }

InputStateSource *get_input_state_source(int device_type)
{
  if (device_type == INPUT_DEVICE_MOUSE)
    return mouse_source;
  if (device_type == INPUT_DEVICE_KEYBOARD)
    return keyboard_source;
  if (device_type >= INPUT_DEVICE_JOYSTICK && device_type <= INPUT_DEVICE_LAST_JOYSTICK && joystick_hook)
    return joystick_hook(device_type);
  return nullptr;
}

bool is_input_button_down(int device_type, int button_id)
{
  InputStateSource *source = get_input_state_source(device_type);
  if (!source || !source->isKindOf(1))
    return false;
  // The selection stays on the shared source after the call, so each user of a joystick source
  // selects again first.
  if (device_type >= INPUT_DEVICE_JOYSTICK)
    source->selectIndex(device_type - INPUT_DEVICE_JOYSTICK);
  return source->getState().isButtonDown(button_id);
}

// True for a press, false for a release or anything else. A release still fills both outputs,
// while an event that is no button leaves them 0.
bool decode_input_button(Event &event, int &device_type, int &button_id)
{
  device_type = button_id = 0;
  if (event.is(STD_PC_INPUT_EVENT) || event.is(GUI_MOUSE_EVENT) || event.is(GUI_PROCESS_MOUSE_EVENT) ||
      event.is(GUI_KEYBOARD_EVENT) || event.is(GUI_PROCESS_KEYBOARD_EVENT))
  {
    // The id does not prove the type: sendAsProcessMouseEvent sends a plain Event under
    // GUI_PROCESS_MOUSE_EVENT, and the cast gives null for it.
    auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
    if (!pc)
      return false;
    const int id = pc->inputEventId;
    const bool key_up = same_event_id(id, KEYBOARD_UP_EVENT);
    if (key_up || same_event_id(id, KEYBOARD_DOWN_EVENT) || same_event_id(id, KEYBOARD_REPEAT_EVENT))
    {
      device_type = INPUT_DEVICE_KEYBOARD;
      button_id = pc->buttonId;
      return !key_up;
    }
    const bool press = same_event_id(id, MOUSE_LBDOWN_EVENT) || same_event_id(id, MOUSE_RBDOWN_EVENT) ||
                       same_event_id(id, MOUSE_MBDOWN_EVENT);
    // A wheel step is sorted with the releases, so it names its button but returns false.
    const bool release = same_event_id(id, MOUSE_LBUP_EVENT) || same_event_id(id, MOUSE_RBUP_EVENT) ||
                         same_event_id(id, MOUSE_MBUP_EVENT) || same_event_id(id, MOUSE_WHEEL_UP_EVENT) ||
                         same_event_id(id, MOUSE_WHEEL_DOWN_EVENT);
    if (press || release)
    {
      device_type = INPUT_DEVICE_MOUSE;
      button_id = pc->buttonId;
    }
    return press;
  }
  if (event.is(JOYSTICK_INPUT_EVENT) || event.is(GUI_JOYSTICK_EVENT))
  {
    auto *joy = dynamic_cast<JoystickInputEvent *>(&event);
    if (!joy)
      return false;
    device_type = joy->deviceType;
    button_id = joy->buttonId;
    return !same_event_id(joy->inputEventId, JOYSTICK_BUTTON_UP_EVENT);
  }
  return false;
}

const char *get_input_button_name(int device_type, int button_id)
{
  InputStateSource *source = get_input_state_source(device_type);
  if (!source)
    return "?dev";
  if (device_type >= INPUT_DEVICE_JOYSTICK)
    source->selectIndex(device_type - INPUT_DEVICE_JOYSTICK);
  const char *name = source->getButtonName(button_id);
  return name ? name : "?";
}
