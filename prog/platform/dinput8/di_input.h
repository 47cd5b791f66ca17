// Input as it enters the layer, from SDL events or from test scripts: one call per key, button,
// motion or joystick change, handed to the hub.
#pragma once

#include <dinput8/mvu_dinput8.h>

void input_key(DWORD dik, bool down, DWORD timeMs);
void input_mouse_move(int dx, int dy, DWORD timeMs);
void input_mouse_button(int button, bool down, DWORD timeMs);
void input_mouse_wheel(int delta, DWORD timeMs);
void input_joystick_axis(int joystickId, int axis, int value, DWORD timeMs);
void input_joystick_button(int joystickId, int button, bool down, DWORD timeMs);
void input_joystick_hat(int joystickId, int hat, unsigned sdlHat, DWORD timeMs);
// The hat's direction in hundredths of a degree clockwise from up, -1 when centred.
int32_t hat_angle(unsigned sdlHat);
