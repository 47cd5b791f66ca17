// "KestrovanJoy": joystick button and hat changes as input messages, and the joystick state source.
// Keys 0-31 are buttons, 32 + 4h .. 35 + 4h hat h pushed up, right, down and left.
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_userInput.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiLua/mvu_inputEventIds.h>
#include <hid/mvu_hid.h>
#include <hid/mvu_hidDinput.h>
#include <workCycle/mvu_startupModules.h>
#include <stdio.h>

namespace
{
static_assert(sizeof(JoystickRawState) == 72);
constexpr int HAT_KEYS = 32;
IHidDriver *driver = nullptr;

IJoystickDevice *device_at(int index)
{
  return driver && index >= 0 && index < driver->getDeviceCount() ? static_cast<IJoystickDevice *>(driver->getDevice(index)) : nullptr;
}

bool key_down_in(int key, uint32_t buttons, const int *pov)
{
  if (key < 0)
    return false;
  if (key < HAT_KEYS)
    return buttons >> key & 1;
  const int hat = (key - HAT_KEYS) / 4;
  if (hat > 3 || pov[hat] < 0)
    return false;
  int v, u;
  hat_sector(pov[hat], v, u);
  switch ((key - HAT_KEYS) % 4)
  {
    case 0: return v > 0;
    case 1: return u > 0;
    case 2: return v < 0;
    default: return u < 0;
  }
}

class JoystickSnapshot final : public InputState
{
public:
  explicit JoystickSnapshot(InputStateSource *s) : source(s) {}
  InputStateSource *getSource() override { return source; }
  unsigned getButtonWord() const override { return raw.buttons; }
  bool isButtonDown(int key) const override { return key_down_in(key, raw.buttons, raw.pov); }
  InputStateSource *source;
  JoystickRawState raw{};
};

class JoystickSource;
class JoystickLive final : public InputState
{
public:
  explicit JoystickLive(JoystickSource *s) : source(s) {}
  InputStateSource *getSource() override;
  unsigned getButtonWord() const override;
  bool isButtonDown(int key) const override;
  JoystickSource *source;
};

class JoystickSource final : public InputStateSource
{
public:
  int getDeviceType() override { return INPUT_DEVICE_JOYSTICK + index; }
  int getKind() override { return 3; }
  bool isKindOf(int kind) override { return kind == 1 || kind == 3; }
  InputState &getState() override { return live; }
  void writeSnapshot(UserInputBuffer &) override {}
  InputState *readSnapshot(UserInputBuffer &in) override
  {
    auto *s = new JoystickSnapshot(this);
    in.read(&s->raw, sizeof(s->raw));
    return s;
  }
  const char *getButtonName(int key) override
  {
    IJoystickDevice *dev = device();
    if (!dev)
      return "J-UNDEF";
    if (key < HAT_KEYS)
    {
      const char *name = key >= 0 ? dev->getButtonName(key) : nullptr;
      snprintf(text, sizeof(text), "J%d %s", index + 1, name ? name : "undef");
      return text;
    }
    static const char *const directions[] = {" UP", " RIGHT", " DOWN", " LEFT"};
    const char *name = dev->getPovHatName((key - HAT_KEYS) / 4);
    snprintf(text, sizeof(text), "J%d %s%s", index + 1, name ? name : "undef", directions[(key - HAT_KEYS) % 4]);
    return text;
  }
  void selectIndex(int n) override { index = n; }
  IJoystickDevice *device() { return device_at(index); }

private:
  int index = 0;
  char text[128] = {};
  JoystickLive live{this};
};

InputStateSource *JoystickLive::getSource() { return source; }
unsigned JoystickLive::getButtonWord() const
{
  IJoystickDevice *dev = source->device();
  return dev ? int(dev->getRawState().buttons) : 0;
}
bool JoystickLive::isButtonDown(int key) const
{
  IJoystickDevice *dev = source->device();
  if (!dev)
    return false;
  if (key >= 0 && key < HAT_KEYS)
    return dev->getButtonState(key);
  int pov[4] = {-1, -1, -1, -1};
  const int hat = (key - HAT_KEYS) / 4;
  if (key >= HAT_KEYS && hat < 4)
    pov[hat] = dev->getPovHatAngle(hat);
  return key_down_in(key, 0, pov);
}

void write_joystick_message(int device_type, bool down, int key, const JoystickRawState &raw)
{
  UserInputBuffer &out = begin_user_input_message(JOYSTICK_INPUT_EVENT);
  out.writeInt(device_type);
  out.writeInt(down ? JOYSTICK_BUTTON_DOWN_EVENT : JOYSTICK_BUTTON_UP_EVENT);
  out.writeInt(key);
  out.writeInt(main_gui_os_window_id());
  out.write(&raw, sizeof(raw));
  end_user_input_message();
}

// One axis of a hat: the old direction's key goes up, then the new one's goes down.
void write_hat_axis(int device_type, int old_dir, int new_dir, int positive_key, int negative_key,
  const JoystickRawState &raw)
{
  if (old_dir == new_dir)
    return;
  if (old_dir)
    write_joystick_message(device_type, false, old_dir > 0 ? positive_key : negative_key, raw);
  if (new_dir)
    write_joystick_message(device_type, true, new_dir > 0 ? positive_key : negative_key, raw);
}

class GameJoystickClient final : public IJoystickClient
{
public:
  void attached(IJoystickDevice *) override {}
  void detached(IJoystickDevice *) override {}
  void stateChanged(IJoystickDevice *device, int index) override
  {
    const JoystickRawState raw = device->getRawState();
    const int type = INPUT_DEVICE_JOYSTICK + index;
    const uint32_t changed = raw.buttons ^ raw.previousButtons;
    for (int i = 0; i < 32; i++)
      if (changed >> i & 1)
        write_joystick_message(type, raw.buttons >> i & 1, i, raw);
    for (int h = 0; h < 4; h++)
    {
      if (raw.pov[h] == raw.previousPov[h])
        continue;
      int v_new, u_new, v_old, u_old;
      hat_sector(raw.pov[h], v_new, u_new);
      hat_sector(raw.previousPov[h], v_old, u_old);
      const int base = HAT_KEYS + 4 * h;
      write_hat_axis(type, u_old, u_new, base + 1, base + 3, raw);
      write_hat_axis(type, v_old, v_new, base, base + 2, raw);
    }
  }
};

class JoystickModule final : public StartupModule
{
public:
  JoystickModule() : StartupModule(100, 5) {}
  const char *getModuleName() override { return "KestrovanJoy"; }
  void init() override
  {
    driver = create_joystick_driver();
    if (driver)
      driver->setDefaultClient(&game_joystick_client());
  }
  void term() override
  {
    if (driver)
      driver->destroy();
    driver = nullptr;
  }
};

JoystickSource *source = nullptr;
InputStateSource *joystick_hook(int) { return source; }
} // namespace

void hat_sector(int a, int &v, int &u)
{
  struct Sector
  {
    int upTo; // the last angle of the sector
    int v, u;
  };
  static const Sector sectors[] = {{3000, 1, 0}, {5999, 1, 1}, {12000, 0, 1}, {14999, -1, 1}, {21000, -1, 0},
    {23999, -1, -1}, {30000, 0, -1}, {32999, 1, -1}};
  v = u = 0;
  if (a < 0)
    return;
  v = 1; // 33000 and beyond: up
  for (const Sector &s : sectors)
    if (a <= s.upTo)
    {
      v = s.v, u = s.u;
      return;
    }
}

IJoystickClient &game_joystick_client()
{
  static GameJoystickClient client;
  return client;
}

void set_game_joystick_driver(IHidDriver *d) { driver = d; }
IHidDriver *get_game_joystick_driver() { return driver; }

InputStateSource &game_joystick_source()
{
  if (!source)
    source = new JoystickSource;
  return *source;
}

void init_game_joystick()
{
  register_dinput8_module();
  static JoystickModule module;
  register_startup_module(&module);
  game_joystick_source();
  set_joystick_state_source_hook(joystick_hook);
}
