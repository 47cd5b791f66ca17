// How the DirectInput stand-in learns of input: the main thread hands it every SDL event it pumps
// (keyboard, mouse, joystick and its arrival and removal, window focus). What only the main thread
// may do for the devices (the exclusive mouse's relative mode) happens there too.
#pragma once

union SDL_Event;

// Main thread only. Events the input layer does not use are ignored.
void dinput8_feed_event(const SDL_Event &event);
// Main thread only; switches SDL's relative mouse mode to follow the exclusive mouse. Feeding an
// event does it as well; a pump that saw no event calls it.
void dinput8_sync_main_thread();

// Whether the application window has the input focus; foreground devices lose their acquisition
// when it goes. Focus events fed above set it as well; it starts true.
void dinput8_set_foreground(bool foreground);
bool dinput8_is_foreground();
// True while an exclusive mouse device is acquired.
bool dinput8_relative_mouse_wanted();

// The SDL scan code of a DIK key code (0 for none): for pushing keyboard events the way the game
// names its keys.
int dinput8_scancode_of_key(unsigned dik);

// Whether the DirectInput object opens SDL's joysticks (true at start). Tests switch it off so
// that only scripted joysticks exist, whatever is plugged into the machine.
void dinput8_use_sdl_joysticks(bool use);
