// The main window procedure and the process-wide window state: closing (asking the GUI first),
// destruction (which ends the process), activation, focus, the cursor and the system menu keys.
// Main thread only.
#pragma once
#include <stdint.h>

typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;

intptr_t main_window_proc(HWND window, unsigned message, uintptr_t wparam, intptr_t lparam);

HWND get_main_window();
void set_main_window(HWND window);
HINSTANCE get_app_instance();
void set_app_instance(HINSTANCE instance);
void set_main_window_title(const char *text);
// The keyboard and mouse drivers acquire their devices (when they exist).
void acquire_input_devices();
bool is_app_active();

// Windowed or full screen, as the video module made it.
extern bool windowed;

class IHidDriver;
// Set by the keyboard and mouse start-up modules; null without those drivers.
extern IHidDriver *global_keyboard_driver;
extern IHidDriver *global_mouse_driver;
