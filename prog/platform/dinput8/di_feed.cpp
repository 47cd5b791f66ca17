/*
 * Routes SDL events into the DirectInput devices and keeps SDL's mouse mode in step with them.
 * Input events go to the input_* functions with SDL's own timestamp, focus changes go to the hub,
 * and joystick arrivals and removals go to the SDL joystick code. After an event is handled, the
 * relative mouse mode is brought up to date.
 */
#include "di_input.h"
#include "di_keys.h"
#include "di_local.h"

#include <dinput8/mvu_dinput8_feed.h>

#include <SDL.h>

namespace
{
constexpr int wheelDelta = 120;  // DirectInput's count for one notch of the wheel

// SDL numbers mouse buttons left, middle, right, X1, X2; DirectInput left, right, middle, ...
int di_mouse_button(Uint8 sdl)
{
  switch (sdl)
  {
  case SDL_BUTTON_LEFT: return 0;
  case SDL_BUTTON_RIGHT: return 1;
  case SDL_BUTTON_MIDDLE: return 2;
  default: return sdl <= 8 ? sdl - 1 : -1;
  }
}

void feed_window(const SDL_WindowEvent &w)
{
  if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED)
    dinput8_set_foreground(true);
  else if (w.event == SDL_WINDOWEVENT_FOCUS_LOST)
    dinput8_set_foreground(false);
}
} // namespace

void dinput8_feed_event(const SDL_Event &e)
{
  switch (e.type)
  {
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    // DirectInput reports presses and releases, never the typematic repeat.
    if (!e.key.repeat)
      if (DWORD dik = di_key_from_sdl(e.key.keysym.scancode))
        input_key(dik, e.type == SDL_KEYDOWN, e.key.timestamp);
    break;
  case SDL_MOUSEMOTION:
    input_mouse_move(e.motion.xrel, e.motion.yrel, e.motion.timestamp);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    input_mouse_button(di_mouse_button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.timestamp);
    break;
  case SDL_MOUSEWHEEL: {
    // A flipped wheel reports the opposite sign, so it is turned back first; two notches then give
    // 240.
    int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
    if (notches)
      input_mouse_wheel(notches * wheelDelta, e.wheel.timestamp);
    break;
  }
  case SDL_JOYAXISMOTION:
    input_joystick_axis(e.jaxis.which, e.jaxis.axis, e.jaxis.value, e.jaxis.timestamp);
    break;
  case SDL_JOYBUTTONDOWN:
  case SDL_JOYBUTTONUP:
    input_joystick_button(e.jbutton.which, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN, e.jbutton.timestamp);
    break;
  case SDL_JOYHATMOTION:
    input_joystick_hat(e.jhat.which, e.jhat.hat, e.jhat.value, e.jhat.timestamp);
    break;
  // SDL passes a device index in which when a joystick is added, but an instance id when it is
  // removed.
  case SDL_JOYDEVICEADDED:
    sdl_joystick_added(e.jdevice.which);
    break;
  case SDL_JOYDEVICEREMOVED:
    sdl_joystick_removed(e.jdevice.which);
    break;
  case SDL_WINDOWEVENT:
    feed_window(e.window);
    break;
  default:
    break;
  }
  // Runs after the switch because the event may have changed the focus, and with it who holds the
  // mouse.
  dinput8_sync_main_thread();
}

// Compares with SDL's current mode first, so the mode is set just when it changes. Without SDL
// video there is no mouse mode to set.
void dinput8_sync_main_thread()
{
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    return;
  bool wanted = Hub::get().relativeMouseWanted();
  if (wanted != (SDL_GetRelativeMouseMode() == SDL_TRUE))
    SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
}

void dinput8_set_foreground(bool foreground)
{
  Hub::get().setForeground(foreground);
}

bool dinput8_is_foreground()
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  return Hub::get().foreground;
}

bool dinput8_relative_mouse_wanted()
{
  return Hub::get().relativeMouseWanted();
}

void dinput8_use_sdl_joysticks(bool use)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  Hub::get().useSdlJoysticks = use;
}
