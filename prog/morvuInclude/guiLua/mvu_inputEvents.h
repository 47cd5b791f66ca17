// The input events read from the user input buffer: StdPcInputEvent (keyboard and mouse) and
// JoystickInputEvent, each with the snapshots of its devices' states at the moment of the input,
// and InputDeviceState, the face that snapshots (and the live device states) of the input sources
// show the GUI. Also their Lua fields and isKeyPressed.
#pragma once
#include <guiLua/mvu_eventSys.h>

class InputDeviceState
{
public:
  virtual ~InputDeviceState() = default;
  // Mouse: button bits (0 left, 1 right, 2 middle); keyboard: modifier bits; joystick: button bits.
  virtual unsigned getButtonWord() const = 0;
  // Keyboard: scan codes; joystick: buttons 0-31 and hat directions 32-47.
  virtual bool isButtonDown(int button_id) const = 0;
  // Mouse only: the pointer position.
  virtual bool getPosition(Point2 &pos) const { return (void)pos, false; }
};

// Script-made events have no snapshots, no window and button id -1. Events name their target window by
// its GuiOsWindow id (0 for none), never by address: a window made where a closed one was gets none of
// its input.
class StdPcInputEvent : public Event
{
public:
  // Takes its own reference on input_event_id; with owns_snapshots the event deletes them.
  StdPcInputEvent(int event_id, int input_event_id, int button_id, int target_window, InputDeviceState *mouse,
    InputDeviceState *keyboard, bool owns_snapshots, EventHandlerNode *from = nullptr, bool pass_up = false);
  // A routing copy under another event id; it borrows the snapshots.
  StdPcInputEvent(const StdPcInputEvent &src, int event_id, EventHandlerNode *from);
  ~StdPcInputEvent() override;

  void pushToLua(lua_State *L) override;
  bool luaGetField(lua_State *L) override;
  bool getMousePosition(Point2 &pos) const override;
  int sendAsProcessMouseEvent(EventHandlerNode &node) override;
  // False without a keyboard snapshot and for codes outside 0..255.
  bool isKeyPressed(int scan_code) const;
  unsigned mouseButtons() const { return mouseSnapshot ? mouseSnapshot->getButtonWord() : 0; }

  InputDeviceState *mouseSnapshot, *keyboardSnapshot;
  int targetWindow;
  int buttonId;
  int inputEventId; // one reference
  bool ownsSnapshots;
};

class JoystickInputEvent : public Event
{
public:
  JoystickInputEvent(int event_id, int device_type, int input_event_id, int button_id, int target_window,
    InputDeviceState *joystick, bool owns_snapshot, EventHandlerNode *from = nullptr, bool pass_up = false);
  JoystickInputEvent(const JoystickInputEvent &src, int event_id, EventHandlerNode *from);
  ~JoystickInputEvent() override;

  void pushToLua(lua_State *L) override;
  bool luaGetField(lua_State *L) override;
  // False without a snapshot.
  bool isKeyPressed(int button_id) const;

  InputDeviceState *joystickSnapshot;
  int targetWindow;
  int buttonId;
  int deviceType; // 3 + the joystick's index
  int inputEventId; // one reference
  bool ownsSnapshots;
};
