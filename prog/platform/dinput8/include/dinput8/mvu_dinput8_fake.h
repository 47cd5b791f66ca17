// Scripted input for tests: joysticks that exist only in the process, key, mouse and joystick input
// pushed as if it came from SDL, and a log of the force-feedback calls an effect made. Everything
// here may be called from any thread.
#pragma once

#include <dinput8/mvu_dinput8.h>

#include <SDL_haptic.h>

#include <string>
#include <vector>

struct DiFakeJoystick
{
  std::string name = "Scripted Joystick";
  // One object type per axis (&GUID_XAxis ... &GUID_Slider, &GUID_Unknown), at most 8; the native
  // offset of axis i is i * 4, as in DIJOYSTATE2.
  std::vector<const GUID *> axes = {&GUID_XAxis, &GUID_YAxis};
  int buttons = 4;
  int povs = 1;
  bool polled = false;
  // Force feedback: SDL_HAPTIC_* kinds the device plays (0: none) and how many axes are actuators.
  unsigned hapticKinds = 0;
  int actuators = 2;
  uint16_t vendor = 0x1234;
  uint16_t product = 0x5678;
};

// Adds a joystick; the result is its SDL joystick instance id, which synthetic SDL joystick events
// and the calls below name.
int dinput8_fake_add_joystick(const DiFakeJoystick &desc);
// Unplugs it: acquired devices on it lose their acquisition.
void dinput8_fake_remove_joystick(int id);
// Joystick input in SDL's terms: axis values -32768..32767, hats as SDL_HAT_* bits.
void dinput8_fake_axis(int id, int axis, int value, uint32_t timeMs);
void dinput8_fake_button(int id, int button, bool down, uint32_t timeMs);
void dinput8_fake_hat(int id, int hat, uint8_t sdlHat, uint32_t timeMs);

// Keyboard and mouse input in DirectInput's terms.
void dinput8_fake_key(DWORD dik, bool down, uint32_t timeMs);
void dinput8_fake_mouse_move(int dx, int dy, uint32_t timeMs);
void dinput8_fake_mouse_button(int button, bool down, uint32_t timeMs);
void dinput8_fake_mouse_wheel(int delta, uint32_t timeMs);

// One call the layer made on a scripted joystick's haptic device.
struct DiFakeHapticCall
{
  enum Op { Create, Update, Run, Stop, Destroy, StopAll, Pause, Unpause, Gain, Autocenter };
  Op op;
  int effect;               // the haptic effect id (-1 for whole-device calls)
  SDL_HapticEffect params;  // for Create and Update
  uint32_t value;           // iterations for Run, percent for Gain and Autocenter
};
std::vector<DiFakeHapticCall> dinput8_fake_haptic_calls(int id);
void dinput8_fake_clear_haptic_calls(int id);
// Every running effect of the joystick ends, as when its time is up.
void dinput8_fake_finish_effects(int id);

// Forgets scripted joysticks, releases held keys and buttons and restores the foreground; devices
// already created keep working on the keyboard and mouse. For test isolation.
void dinput8_fake_reset();
// The result the next DirectInput8Create calls give (DI_OK: create normally).
void dinput8_fake_create_result(HRESULT result);
