// The DirectInput input drivers: the "DINPUT8" start-up module with the DirectInput object, the
// mouse, keyboard and joystick drivers with their polling threads, and the "keyboard@DInput" and
// "mouse@DInput" start-up modules that make the first two.
#pragma once
#include <hid/mvu_hid.h>

struct IDirectInput8A;

// Registers (once made, on global_allocator) the module that creates the DirectInput object and
// feeds it the window's SDL events.
void register_dinput8_module();
// Null until the module's init (or when creation failed).
IDirectInput8A *get_dinput8();

// Null without the DirectInput object; otherwise the driver, with or without a device.
IHidDriver *create_mouse_driver();
IHidDriver *create_keyboard_driver();
IHidDriver *create_joystick_driver();

// The start-up modules of the two drivers (each registers the "DINPUT8" module first).
void register_keyboard_module();
void register_mouse_module();
