// The DirectInput mouse: buffered records merged into motions, buttons and wheel turns.
#include "deviceSetup.h"
#include "singleDeviceDriver.h"
#include <hid/mvu_hidDinput.h>
#include <hid/mvu_hidState.h>
#include <SDL2/SDL.h>
#include <algorithm>

namespace hid
{
namespace
{
constexpr DWORD mouse_buffer = 32;
// Two wheel names follow the three buttons that getButtonCount() reports. They can be looked up as
// 3 and 4, but read() passes just 0 to 2 to button().
const char *const button_names[] = {"MouseLB", "MouseRB", "MouseMB", "MWheelUp", "MWheelDown"};

class MouseDevice final : public IMouseDevice, public GlobalHeap
{
public:
  static MouseDevice *create(IDirectInput8A *di)
  {
    BufferedDevice d =
      create_buffered_device(di, GUID_SysMouse, c_dfDIMouse2, DISCL_EXCLUSIVE | DISCL_FOREGROUND, mouse_buffer);
    return d.device ? new MouseDevice(d) : nullptr;
  }
  ~MouseDevice() { release_buffered_device(di); }

  HANDLE event() const { return di.event; }
  void acquire() { di.device->Acquire(); }
  void unacquire() { di.device->Unacquire(); }
  void attachClient(IHidClient *client) { setClient(static_cast<IMouseClient *>(client)); }
  void read();

  const char *getName() override { return "Mouse @ dinput8"; }
  const MouseRawState &getRawState() override { return state; }
  void setClient(IMouseClient *c) override { change_client(client, c, this); }
  IMouseClient *getClient() override { return client; }
  int getButtonCount() override { return 3; }
  const char *getButtonName(int index) override { return index >= 0 && index < 5 ? button_names[index] : nullptr; }
  void setFlag(bool on) override { flag = on; }
  bool getFlag() override { return flag; }
  void setClipRect(int left, int top, int right, int bottom) override
  {
    // The position is tested on copies, so a pointer already inside the new rectangle stays put
    // and the client hears nothing. Otherwise setPosition() moves it to the edge and notifies the
    // client.
    clip = {left, top, right, bottom};
    float x = state.x, y = state.y;
    clamp(x, y);
    if (x != state.x || y != state.y)
      setPosition(int(x), int(y));
  }
  void setPosition(int x, int y) override
  {
    state.x = float(x);
    state.y = float(y);
    clamp(state.x, state.y);
    set_mouse_position(state.x, state.y);
    // A placed pointer isn't hand movement, so the client gets a zero motion and reads the new
    // position from the state.
    if (client)
      client->moved(this, 0.f, 0.f);
  }
  void setMouseCapture(HWND) override
  {
    // SDL's capture belongs to its video subsystem, so nothing is asked of it until that is
    // running.
    if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_CaptureMouse(SDL_TRUE);
  }
  void releaseMouseCapture() override
  {
    if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_CaptureMouse(SDL_FALSE);
  }
  bool isPresent() override { return true; }

private:
  explicit MouseDevice(const BufferedDevice &d) : di(d) {}

  struct Clip
  {
    int left, top, right, bottom;
  };
  // The borders are inclusive: with the starting clip, x = 1100 becomes 1024 and x = -5 becomes 0.
  void clamp(float &x, float &y) const
  {
    x = std::min(std::max(x, float(clip.left)), float(clip.right));
    y = std::min(std::max(y, float(clip.top)), float(clip.bottom));
  }
  void deliverMotion(int dx, int dy);
  void button(int index, bool down);

  BufferedDevice di;
  IMouseClient *client = nullptr;
  MouseRawState state{0, 0.f, 0.f, 0.f, 0.f};
  Clip clip{0, 0, 1024, 1024};
  bool flag = true;
};

// Takes one merged motion in device units and scales it by the sensitivities. Just the position is
// clamped: at the right border a motion of 7 still reaches the client and the accumulated motion
// as 7 times the sensitivity, though x doesn't change. State is updated before the client is
// called, so the client can read the new position.
void MouseDevice::deliverMotion(int dx, int dy)
{
  float fx = dx * mouse_sens_x, fy = dy * mouse_sens_y;
  add_mouse_motion(fx, fy);
  state.lastDx = fx;
  state.lastDy = fy;
  state.x += fx;
  state.y += fy;
  clamp(state.x, state.y);
  set_mouse_position(state.x, state.y);
  if ((fx != 0.f || fy != 0.f) && client)
    client->moved(this, fx, fy);
}

void MouseDevice::button(int index, bool down)
{
  if (down)
    state.buttons |= 1 << index;
  else
    state.buttons &= ~(1 << index);
  set_mouse_button(index, down);
  if (client)
    down ? client->buttonDown(this, index) : client->buttonUp(this, index);
}

// Drains the buffer, joining X and Y records with the same timestamp into one motion. X +3 and Y
// -2 at time 10 become a single moved() call, and a record at time 11 begins the next motion.
void MouseDevice::read()
{
  // Kept outside the read loop, so an X record ending one batch still joins its Y record at the
  // start of the next.
  struct Pending
  {
    bool active = false;
    int dx = 0, dy = 0;
    DWORD time = 0;
  } motion;
  auto flush = [&] {
    if (motion.active)
      deliverMotion(motion.dx, motion.dy);
    motion = Pending{};
  };

  DIDEVICEOBJECTDATA records[mouse_buffer];
  DWORD n = 0;
  while (read_buffered(di.device, records, mouse_buffer, n) && n > 0)
    for (DWORD i = 0; i < n; i++)
    {
      const DIDEVICEOBJECTDATA &r = records[i];
      if (r.dwOfs == DIMOFS_X || r.dwOfs == DIMOFS_Y)
      {
        // Compares against the pending motion before its time is overwritten below; a new
        // timestamp closes the old motion.
        if (motion.active && motion.time != r.dwTimeStamp)
          flush();
        motion.active = true;
        motion.time = r.dwTimeStamp;
        (r.dwOfs == DIMOFS_X ? motion.dx : motion.dy) += LONG(r.dwData);
        continue;
      }
      // Motion that came before a click or wheel turn is delivered first, so the client sees the
      // position where the button went down.
      flush();
      if (r.dwOfs >= DIMOFS_BUTTON0 && r.dwOfs <= DIMOFS_BUTTON2)
        button(int(r.dwOfs - DIMOFS_BUTTON0), r.dwData & 0x80);
      else if (r.dwOfs == DIMOFS_Z)
      {
        // The data is a signed count stored in an unsigned field, hence the cast: 0xFFFFFF88 is
        // -120. The accumulated wheel is scaled, while the client gets the raw count.
        add_mouse_wheel(LONG(r.dwData) * mouse_sens_z);
        if (client)
          client->wheel(this, LONG(r.dwData));
      }
    }
  // The last motion has no later record to push it out.
  flush();
}
} // namespace
} // namespace hid

IHidDriver *create_mouse_driver()
{
  IDirectInput8A *di = get_dinput8();
  if (!di)
    return nullptr;
  // Cleared before the refresh, whose first read can already add motion and buttons.
  hid::clear_mouse_state();
  auto *driver = new hid::SingleDeviceDriver<hid::MouseDevice>(di, "mouse_thread");
  driver->refreshDeviceList();
  if (driver->getDeviceCount())
    driver->enable(true);
  return driver;
}
