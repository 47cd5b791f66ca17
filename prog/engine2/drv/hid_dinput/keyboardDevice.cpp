// The DirectInput keyboard: buffered presses and releases, key and modifier bits.
#include "deviceSetup.h"
#include "keyNames.h"
#include "singleDeviceDriver.h"
#include <hid/mvu_hidDinput.h>
#include <hid/mvu_hidState.h>

namespace hid
{
namespace
{
constexpr DWORD keyboard_buffer = 8;

class KeyboardDevice final : public IKeyboardDevice, public GlobalHeap
{
public:
  static KeyboardDevice *create(IDirectInput8A *di)
  {
    BufferedDevice d = create_buffered_device(di, GUID_SysKeyboard, c_dfDIKeyboard,
      DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, keyboard_buffer);
    return d.device ? new KeyboardDevice(d) : nullptr;
  }
  ~KeyboardDevice() { release_buffered_device(di); }

  HANDLE event() const { return di.event; }
  void acquire() { di.device->Acquire(); }
  void unacquire() { di.device->Unacquire(); }
  // The cast is unchecked: the client handed to this driver must really be an IKeyboardClient, or
  // null.
  void attachClient(IHidClient *client) { setClient(static_cast<IKeyboardClient *>(client)); }
  void read()
  {
    DIDEVICEOBJECTDATA records[keyboard_buffer];
    DWORD n = 0;
    // Repeats until a read brings no records, since one call returns at most 8. In this data
    // format a record's offset is the key's scan code, and the high bit of its data is set for a
    // press.
    while (read_buffered(di.device, records, keyboard_buffer, n) && n > 0)
      for (DWORD i = 0; i < n; i++)
        (records[i].dwData & 0x80) ? press(int(records[i].dwOfs)) : release(int(records[i].dwOfs));
  }

  const char *getName() override { return "Keyboard @ dinput8"; }
  const KeyboardRawState &getRawState() override { return state; }
  void setClient(IKeyboardClient *c) override { change_client(client, c, this); }
  IKeyboardClient *getClient() override { return client; }
  int getKeyCount() override { return 238; }
  const char *getKeyName(int code) override { return key_name(code); }
  int getKeyChar(int code, bool printable_only) override
  {
    // Either shift key selects the shifted character. Enter gives 13, which is below 32 and so
    // becomes 0 when only printable characters are wanted.
    int c = key_char(code, state.modifiers & (MODIFIER_LSHIFT | MODIFIER_RSHIFT));
    return printable_only && c < 32 ? 0 : c;
  }

private:
  explicit KeyboardDevice(const BufferedDevice &d) : di(d) {}

  // Keys are packed 32 to a word: code 157 is bit 29 of word 4. The callers check for 0..255
  // first.
  bool held(int code) const { return state.keys[code >> 5] >> (code & 31) & 1; }
  void press(int code)
  {
    if (code < 0 || code > 255)
      return;
    // Taken before the bit is set, so that keyDown can tell a repeated press from a new one.
    bool was_down = held(code);
    state.keys[code >> 5] |= 1u << (code & 31);
    state.modifiers |= key_modifier_bit(code);
    set_key(code, true);
    if (client)
      client->keyDown(this, code, was_down);
  }
  void release(int code)
  {
    // A release without a recorded press is dropped, so the client gets no keyUp for a key that
    // isn't held here.
    if (code < 0 || code > 255 || !held(code))
      return;
    state.keys[code >> 5] &= ~(1u << (code & 31));
    state.modifiers &= ~key_modifier_bit(code);
    set_key(code, false);
    if (client)
      client->keyUp(this, code);
  }

  BufferedDevice di;
  IKeyboardClient *client = nullptr;
  KeyboardRawState state{};
};
} // namespace
} // namespace hid

IHidDriver *create_keyboard_driver()
{
  IDirectInput8A *di = get_dinput8();
  if (!di)
    return nullptr;
  // Must come before refreshDeviceList(), whose first read may already record held keys.
  hid::clear_keyboard_state();
  auto *driver = new hid::SingleDeviceDriver<hid::KeyboardDevice>(di, "keyboard_thread");
  driver->refreshDeviceList();
  // Without a device the driver is still returned, but not enabled: its polling hooks use the
  // device pointer unchecked.
  if (driver->getDeviceCount())
    driver->enable(true);
  return driver;
}
