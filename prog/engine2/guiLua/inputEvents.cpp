// Keyboard, mouse and joystick input events: their snapshots, routing copies and Lua fields.
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <nameMap/mvu_nameMap.h>
#include "luaEvents_local.h"
#include <cstring>

// Carries keyboard, mouse and joystick input as events that native handlers and Lua can query.
// Each event takes a reference to its input event id when built and returns it when destroyed.
// Snapshots are plain pointers that only an owning event deletes; routing copies borrow them, so
// the source must outlive its copies. A Lua field is looked up among the shared input fields, then
// the class's own, then in Event.
static int take_input_event_id(int id)
{
  // A negative id means no input event. release_lua_event_id makes the same test, so references
  // stay balanced.
  if (id >= 0)
    event_class_name_map().addRef(id);
  return id;
}

StdPcInputEvent::StdPcInputEvent(int event_id, int input_event_id, int button_id, int target_window,
  InputDeviceState *mouse, InputDeviceState *keyboard, bool owns_snapshots, EventHandlerNode *sender, bool pass_up)
  : Event(event_id, sender, pass_up), mouseSnapshot(mouse), keyboardSnapshot(keyboard), targetWindow(target_window),
    buttonId(button_id), inputEventId(take_input_event_id(input_event_id)), ownsSnapshots(owns_snapshots)
{
}

// Passes the same input on under another event id and sender. Ownership is false, so the snapshots
// are deleted once, by the source's owner, while the input event id gets a reference of its own.
// The pass_up of src is not carried over.
StdPcInputEvent::StdPcInputEvent(const StdPcInputEvent &src, int event_id, EventHandlerNode *sender)
  : StdPcInputEvent(event_id, src.inputEventId, src.buttonId, src.targetWindow, src.mouseSnapshot, src.keyboardSnapshot,
      false, sender)
{
}

StdPcInputEvent::~StdPcInputEvent()
{
  release_lua_event_id(inputEventId);
  if (ownsSnapshots)
  {
    delete mouseSnapshot;
    delete keyboardSnapshot;
  }
}

void StdPcInputEvent::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "StdPcInputEvent"); }

// Without a snapshot pos is left as the caller set it, which is how luaGetField gets its zeros.
bool StdPcInputEvent::getMousePosition(Point2 &pos) const { return mouseSnapshot && mouseSnapshot->getPosition(pos); }

int StdPcInputEvent::sendAsProcessMouseEvent(EventHandlerNode &node)
{
  // The copy lives only for this call, so a receiver must not keep a pointer to it.
  StdPcInputEvent processed(*this, GUI_PROCESS_MOUSE_EVENT, &node);
  return node.handleEvent(processed, nullptr);
}

bool StdPcInputEvent::isKeyPressed(int scan_code) const
{
  // Codes outside 0 to 255, such as -1 or 256, give false and never reach the snapshot.
  return keyboardSnapshot && scan_code >= 0 && scan_code <= 255 && keyboardSnapshot->isButtonDown(scan_code);
}

// The fields both input events share: inputEventId, inputEventName, buttonId.
static bool push_input_field(lua_State *L, const char *key, int input_event_id, int button_id)
{
  if (strcmp(key, "inputEventId") == 0)
    lua_gui_push_float(L, float(input_event_id));
  else if (strcmp(key, "inputEventName") == 0)
    lua_pushstring(L, event_class_name_map().getName(input_event_id));
  else if (strcmp(key, "buttonId") == 0)
    lua_gui_push_float(L, float(button_id));
  else
    return false;
  return true;
}

bool StdPcInputEvent::luaGetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (!key)
    return false;
  if (push_input_field(L, key, inputEventId, buttonId))
    return true;
  // Without a mouse snapshot (a script's event): position 0, 0 and no button held.
  static const char *const buttons[] = {"leftMB", "rightMB", "middleMB"};
  for (int b = 0; b < 3; b++)
    if (strcmp(key, buttons[b]) == 0)
    {
      // The shift binds tighter than the mask. With mouseButtons() at 5, binary 101, leftMB and
      // middleMB are true and rightMB is false.
      lua_pushboolean(L, mouseButtons() >> b & 1u);
      return true;
    }
  bool x = strcmp(key, "x") == 0;
  if (x || strcmp(key, "y") == 0)
  {
    Point2 pos(0, 0);
    getMousePosition(pos);
    lua_gui_push_float(L, x ? pos.x : pos.y);
    return true;
  }
  return Event::luaGetField(L);
}

JoystickInputEvent::JoystickInputEvent(int event_id, int device_type, int input_event_id, int button_id,
  int target_window, InputDeviceState *joystick, bool owns_snapshot, EventHandlerNode *sender, bool pass_up)
  : Event(event_id, sender, pass_up), joystickSnapshot(joystick), targetWindow(target_window), buttonId(button_id),
    deviceType(device_type), inputEventId(take_input_event_id(input_event_id)), ownsSnapshots(owns_snapshot)
{
}

// Borrows the snapshot on the same terms as the copy of StdPcInputEvent.
JoystickInputEvent::JoystickInputEvent(const JoystickInputEvent &src, int event_id, EventHandlerNode *sender)
  : JoystickInputEvent(event_id, src.deviceType, src.inputEventId, src.buttonId, src.targetWindow, src.joystickSnapshot,
      false, sender)
{
}

JoystickInputEvent::~JoystickInputEvent()
{
  release_lua_event_id(inputEventId);
  if (ownsSnapshots)
    delete joystickSnapshot;
}

void JoystickInputEvent::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "JoystickInputEvent"); }

bool JoystickInputEvent::isKeyPressed(int button_id) const
{
  // A missing snapshot or a negative id gives false; other ids go to isButtonDown as they are.
  return joystickSnapshot && button_id >= 0 && joystickSnapshot->isButtonDown(button_id);
}

bool JoystickInputEvent::luaGetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (!key)
    return false;
  if (push_input_field(L, key, inputEventId, buttonId))
    return true;
  // A known key without a settled value.
  if (strcmp(key, "firstB") == 0)
  {
    // Pushing nil and returning true ends the lookup here, as a key that is known.
    lua_pushnil(L);
    return true;
  }
  return Event::luaGetField(L);
}
