/*
 * Turns single input events into object changes and reports them to the hub. Keyboard and mouse
 * input first waits for slow readers without holding the hub's lock, while joystick input holds it
 * throughout.
 */
#include "di_input.h"
#include "di_local.h"

#include <SDL_joystick.h>

namespace
{
void report_one(PhysDevice *device, ObjKind kind, int instance, int32_t value, DWORD timeMs)
{
  // Unknown joysticks, unmapped buttons and objects the device lacks are dropped quietly.
  if (!device || instance < 0)
    return;
  Change change{device->findObject(kind, DWORD(instance)), value};
  if (change.object >= 0)
    Hub::get().report(*device, &change, 1, timeMs);
}

PhysDevice *joystick(int id)
{
  return Hub::get().findJoystick(id);
}
} // namespace

// Hundredths of a degree clockwise from up, so right and down together give 13500. A centred hat
// gives -1.
int32_t hat_angle(unsigned sdlHat)
{
  switch (sdlHat)
  {
  case SDL_HAT_UP: return 0;
  case SDL_HAT_RIGHTUP: return 4500;
  case SDL_HAT_RIGHT: return 9000;
  case SDL_HAT_RIGHTDOWN: return 13500;
  case SDL_HAT_DOWN: return 18000;
  case SDL_HAT_LEFTDOWN: return 22500;
  case SDL_HAT_LEFT: return 27000;
  case SDL_HAT_LEFTUP: return 31500;
  default: return -1;
  }
}

void input_key(DWORD dik, bool down, DWORD timeMs)
{
  Hub::get().letReadersCatchUp(*Hub::get().keyboard);
  report_one(Hub::get().keyboard.get(), ObjKind::Button, int(dik), down, timeMs);
}

void input_mouse_move(int dx, int dy, DWORD timeMs)
{
  PhysDevice &mouse = *Hub::get().mouse;
  // Object 0 is the X axis, 1 is Y, and the wheel below is 2. Reporting both together gives them
  // one sequence number.
  Change changes[2] = {{0, dx}, {1, dy}};
  Hub::get().letReadersCatchUp(mouse);
  Hub::get().report(mouse, changes, 2, timeMs);
}

void input_mouse_button(int button, bool down, DWORD timeMs)
{
  Hub::get().letReadersCatchUp(*Hub::get().mouse);
  report_one(Hub::get().mouse.get(), ObjKind::Button, button, down, timeMs);
}

void input_mouse_wheel(int delta, DWORD timeMs)
{
  PhysDevice &mouse = *Hub::get().mouse;
  Change change{2, delta};
  Hub::get().letReadersCatchUp(mouse);
  Hub::get().report(mouse, &change, 1, timeMs);
}

void input_joystick_axis(int joystickId, int axis, int value, DWORD timeMs)
{
  // Held across lookup and report, so the joystick can't be removed in between; the nested locks
  // work because the mutex is recursive.
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  report_one(joystick(joystickId), ObjKind::AbsAxis, axis, value, timeMs);
}

void input_joystick_button(int joystickId, int button, bool down, DWORD timeMs)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  report_one(joystick(joystickId), ObjKind::Button, button, down, timeMs);
}

void input_joystick_hat(int joystickId, int hat, unsigned sdlHat, DWORD timeMs)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  report_one(joystick(joystickId), ObjKind::Pov, hat, hat_angle(sdlHat), timeMs);
}
