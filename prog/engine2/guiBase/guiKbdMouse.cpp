// "GUI kbd" and "GUI mouse": the keyboard and mouse clients and the GUI's two state sources. The
// snapshots read the process-wide atomic input state, so a message of one device thread may copy
// the other device's state while its thread changes it.
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_inputEventIds.h>
#include <hid/mvu_hid.h>
#include <hid/mvu_hidState.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <atomic>

namespace
{
// The pointing device's 24-byte record: the raw state and one further word.
struct MouseSnapshotBytes
{
  int32_t buttons;
  float x, y, lastDx, lastDy;
  int32_t extra;
};
// The record enters and leaves the message buffer as raw bytes, so its size is part of the format:
// 4 + 4 * 4 + 4 = 24. A field added or removed here changes what both writeSnapshot and
// readSnapshot move.
static_assert(sizeof(MouseSnapshotBytes) == 24);

// Null means no device. The startup modules set and clear these pointers, and the live states and
// sources test them before asking for global input, so without a device keys and buttons read as
// released.
std::atomic<IKeyboardDevice *> keyboard_device{nullptr};
std::atomic<IMouseDevice *> mouse_device{nullptr};

// Frozen keyboard state, filled by KeyboardSource::readSnapshot; key changes after the message was
// written do not show in it.
class KeyboardStateSnapshot final : public InputState
{
public:
  explicit KeyboardStateSnapshot(InputStateSource *s) : source(s) {}
  InputStateSource *getSource() override { return source; }
  unsigned getButtonWord() const override { return modifiers; }
  // One bit per code: word code >> 5, bit code & 31, so code 70 is bit 6 of keys[2]. The range
  // test keeps the index inside the eight words.
  bool isButtonDown(int code) const override { return code >= 0 && code < 256 && (keys[code >> 5] >> (code & 31) & 1); }

  InputStateSource *source;
  uint32_t keys[8] = {};
  uint32_t modifiers = 0;
};

// Stores no keys of its own. Each query reads the global state anew, so two calls in a row may
// give different answers.
class KeyboardLive final : public InputState
{
public:
  explicit KeyboardLive(InputStateSource *s) : source(s) {}
  InputStateSource *getSource() override { return source; }
  unsigned getButtonWord() const override { return keyboard_device ? int(global_key_modifiers()) : 0; }
  bool isButtonDown(int code) const override { return keyboard_device && code >= 0 && code < 256 && global_key_down(code); }
  InputStateSource *source;
};

class KeyboardSource final : public InputStateSource
{
public:
  int getDeviceType() override { return INPUT_DEVICE_KEYBOARD; }
  int getKind() override { return 1; }
  bool isKindOf(int kind) override { return kind == 1; }
  InputState &getState() override { return live; }
  // The layout is the modifier word, one byte per held key, then 255 as the end mark. Without a
  // device a zero word and the mark are still written, so the reader needs no special case.
  void writeSnapshot(UserInputBuffer &out) override
  {
    out.writeInt(keyboard_device ? int32_t(global_key_modifiers()) : 0);
    // The codes stop at 254 because 255 is the end mark, so key 255 never travels in a snapshot.
    // With keys 30 and 42 held the bytes are 30, 42, 255.
    if (keyboard_device)
      for (int code = 0; code < 255; code++)
        if (global_key_down(code))
        {
          uint8_t byte = uint8_t(code);
          out.write(&byte, 1);
        }
    const uint8_t end = 255;
    out.write(&end, 1);
  }
  // Must consume exactly what writeSnapshot produced, in the same order. The new object is handed
  // to the caller and no pointer to it is kept here.
  InputState *readSnapshot(UserInputBuffer &in) override
  {
    auto *s = new KeyboardStateSnapshot(this);
    int32_t modifiers = 0;
    in.readInt(modifiers);
    s->modifiers = uint32_t(modifiers);
    uint8_t code = 0;
    // Stops at the end mark or when the buffer yields no further byte. Code 42 sets bit 10 of
    // keys[1]; a repeated code just sets the same bit again.
    while (in.read(&code, 1) && code != 255)
      s->keys[code >> 5] |= 1u << (code & 31);
    return s;
  }
  const char *getButtonName(int code) override { return keyboard_device ? keyboard_device.load()->getKeyName(code) : nullptr; }

private:
  // The constructor of the live state merely stores the pointer, which is why it can be given this
  // before the source is fully built.
  KeyboardLive live{this};
};

class MouseStateSnapshot final : public InputState
{
public:
  explicit MouseStateSnapshot(InputStateSource *s) : source(s) {}
  InputStateSource *getSource() override { return source; }
  unsigned getButtonWord() const override { return bytes.buttons; }
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so the range test
  // has to come before the shift.
  bool isButtonDown(int button) const override { return button >= 0 && button < 32 && (bytes.buttons >> button & 1); }
  bool getPosition(Point2 &pos) const override { return pos = Point2(bytes.x, bytes.y), true; }

  InputStateSource *source;
  MouseSnapshotBytes bytes{};
};

class MouseLive final : public InputState
{
public:
  explicit MouseLive(InputStateSource *s) : source(s) {}
  InputStateSource *getSource() override { return source; }
  unsigned getButtonWord() const override { return mouse_device ? global_mouse_buttons() : 0; }
  bool isButtonDown(int button) const override { return button >= 0 && button < 32 && (getButtonWord() >> button & 1); }
  bool getPosition(Point2 &pos) const override
  {
    // Set first, so that without a device the position is (0, 0). The result is true in either
    // case and does not tell whether a mouse exists.
    pos = Point2(0, 0);
    if (mouse_device)
      global_mouse_position(pos.x, pos.y);
    return true;
  }
  InputStateSource *source;
};

class MouseSource final : public InputStateSource
{
public:
  int getDeviceType() override { return INPUT_DEVICE_MOUSE; }
  int getKind() override { return 2; }
  // The mouse answers to kind 1 as well as to its own kind 2, so a test for kind 1 does not tell
  // it from the keyboard.
  bool isKindOf(int kind) override { return kind == 1 || kind == 2; }
  InputState &getState() override { return live; }
  void writeSnapshot(UserInputBuffer &out) override
  {
    // Zeroing covers what is not filled below: lastDx, lastDy and extra go out as 0, and so does
    // the whole record when there is no device.
    MouseSnapshotBytes bytes{};
    if (mouse_device)
    {
      bytes.buttons = global_mouse_buttons();
      global_mouse_position(bytes.x, bytes.y);
    }
    out.write(&bytes, sizeof(bytes));
  }
  InputState *readSnapshot(UserInputBuffer &in) override
  {
    auto *s = new MouseStateSnapshot(this);
    in.read(&s->bytes, sizeof(s->bytes));
    return s;
  }
  const char *getButtonName(int index) override { return mouse_device ? mouse_device.load()->getButtonName(index) : nullptr; }
  void setPosition(int x, int y) override
  {
    if (mouse_device)
      mouse_device.load()->setPosition(x, y);
  }
  void setCapture(HWND window) override
  {
    if (mouse_device)
      mouse_device.load()->setMouseCapture(window);
  }
  void releaseCapture() override
  {
    if (mouse_device)
      mouse_device.load()->releaseMouseCapture();
  }
  bool showsPointer() override { return mouse_device != nullptr; }

private:
  MouseLive live{this};
};

class GuiKbdClient final : public IKeyboardClient
{
public:
  void attached(IKeyboardDevice *) override {}
  void detached(IKeyboardDevice *) override {}
  void keyDown(IKeyboardDevice *, int code, bool) override { write_std_pc_input_message(KEYBOARD_DOWN_EVENT, code); }
  void keyUp(IKeyboardDevice *, int code) override { write_std_pc_input_message(KEYBOARD_UP_EVENT, code); }
};

class GuiMouseClient final : public IMouseClient
{
public:
  void attached(IMouseDevice *) override {}
  void detached(IMouseDevice *) override {}
  // The coordinates are not passed on; -1 stands where the button handlers give a button index.
  // The position is read from the mouse state instead.
  void moved(IMouseDevice *, float, float) override { write_std_pc_input_message(MOUSE_MOVE_EVENT, -1); }
  void buttonDown(IMouseDevice *, int button) override
  {
    const int ids[] = {MOUSE_LBDOWN_EVENT, MOUSE_RBDOWN_EVENT, MOUSE_MBDOWN_EVENT};
    // The button indexes the three ids above, so the test guards the array; further buttons
    // produce no message.
    if (button >= 0 && button < 3)
      write_std_pc_input_message(ids[button], button);
  }
  void buttonUp(IMouseDevice *, int button) override
  {
    const int ids[] = {MOUSE_LBUP_EVENT, MOUSE_RBUP_EVENT, MOUSE_MBUP_EVENT};
    if (button >= 0 && button < 3)
      write_std_pc_input_message(ids[button], button);
  }
  void wheel(IMouseDevice *, int delta) override
  {
    if (delta < 0)
      write_std_pc_input_message(MOUSE_WHEEL_DOWN_EVENT, 4);
    else
      write_std_pc_input_message(MOUSE_WHEEL_UP_EVENT, 3);
  }
};

template <class Device>
Device *first_device(IHidDriver *driver)
{
  // Only device 0 is used. The cast is unchecked, so Device must be the type this driver really
  // returns.
  return driver && driver->getDeviceCount() > 0 ? static_cast<Device *>(driver->getDevice(0)) : nullptr;
}

class GuiKbdModule final : public StartupModule
{
public:
  GuiKbdModule() : StartupModule(100, 5) {}
  const char *getModuleName() override { return "GUI kbd"; }
  void init() override
  {
    if (!global_keyboard_driver)
      return;
    global_keyboard_driver->setDefaultClient(&gui_kbd_client());
    set_gui_keyboard_device(first_device<IKeyboardDevice>(global_keyboard_driver));
  }
  // From here on the live state and new snapshots report no keys and no modifiers.
  void term() override { set_gui_keyboard_device(nullptr); }
};

class GuiMouseModule final : public StartupModule
{
public:
  GuiMouseModule() : StartupModule(100, 5) {}
  const char *getModuleName() override { return "GUI mouse"; }
  void init() override
  {
    if (!global_mouse_driver)
      return;
    global_mouse_driver->setDefaultClient(&gui_mouse_client());
    set_gui_mouse_device(first_device<IMouseDevice>(global_mouse_driver));
  }
  void term() override { set_gui_mouse_device(nullptr); }
};

KeyboardSource *keyboard_source = nullptr;
MouseSource *mouse_source = nullptr;
} // namespace

IKeyboardClient &gui_kbd_client()
{
  // Built on the first call and shared by later ones, so the address given to the driver stays the
  // same.
  static GuiKbdClient client;
  return client;
}

IMouseClient &gui_mouse_client()
{
  static GuiMouseClient client;
  return client;
}

void set_gui_keyboard_device(IKeyboardDevice *device) { keyboard_device = device; }
void set_gui_mouse_device(IMouseDevice *device) { mouse_device = device; }

void create_gui_kbd_module()
{
  static GuiKbdModule module;
  register_startup_module(&module);
  // One source serves repeated calls, because the live state and the snapshots hold bare pointers
  // to it.
  if (!keyboard_source)
    keyboard_source = new KeyboardSource;
  set_gui_keyboard_state(keyboard_source);
}

void create_gui_mouse_module()
{
  static GuiMouseModule module;
  register_startup_module(&module);
  if (!mouse_source)
    mouse_source = new MouseSource;
  set_gui_mouse_state(mouse_source);
}
