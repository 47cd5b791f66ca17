// The process-wide input state: written by the polling threads, read by the main thread. Every
// item is atomic; the accumulated mouse movement is taken with an exchange, so no motion added
// between the read and the reset is lost.
#pragma once
#include <stdint.h>

struct HidMouseMotion
{
  float dx, dy, wheel;
};
// The scaled movement and wheel summed since the last take, and zero in their place.
HidMouseMotion take_mouse_motion();
int global_mouse_buttons();
void global_mouse_position(float &x, float &y);

bool global_key_down(int code);
uint32_t global_key_modifiers();

// The modifier bit of a scan code (0 for a key that is none).
uint32_t key_modifier_bit(int code);

// Sensitivities the mouse module reads from the settings (1.0 by default).
extern float mouse_sens_x, mouse_sens_y, mouse_sens_z;
