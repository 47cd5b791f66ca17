// The engine modules that bring device input into the GUI: "GUI kbd" and "GUI mouse" (clients of
// the keyboard and mouse drivers and the GUI's two state sources) and the game's joystick module
// "KestrovanJoy" with its state source. Every client writes one input message per device event.
#pragma once

class IMouseDevice;
class IKeyboardDevice;
class IJoystickDevice;
class IMouseClient;
class IKeyboardClient;
class IJoystickClient;
class IHidDriver;
class InputStateSource;

void create_gui_kbd_module();
void create_gui_mouse_module();
// The clients, made on first use (tests drive them directly).
IKeyboardClient &gui_kbd_client();
IMouseClient &gui_mouse_client();
// Points the GUI's sources at a device (null: none), as the modules' init and term do.
void set_gui_keyboard_device(IKeyboardDevice *device);
void set_gui_mouse_device(IMouseDevice *device);

void init_game_joystick();
IJoystickClient &game_joystick_client();
// The driver the joystick source reads (the module's own unless a test sets one).
void set_game_joystick_driver(IHidDriver *driver);
IHidDriver *get_game_joystick_driver();
InputStateSource &game_joystick_source();

// A hat angle (hundredths of a degree, negative: centred) as vertical v and horizontal u in -1..1.
void hat_sector(int angle, int &v, int &u);
