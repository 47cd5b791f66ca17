// The driver's window host over the program's windows (win32 stand-in), and the d3d9 device's way
// from a window handle to the SDL window it draws into.
#pragma once

// Installs both; safe to call again.
void use_win32_window_host();
