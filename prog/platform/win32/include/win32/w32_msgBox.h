// The Windows stand-in: the message box. With a display it is SDL's message box; without one
// (tests, CI) the caption and text go to standard error and the box answers at once: OK, or for a
// Yes/No question its default button.
#pragma once
#include "w32_types.h"

typedef struct HWND__ *HWND;

#define MB_OK 0x00000000u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_DEFBUTTON2 0x00000100u
#define IDOK 1
#define IDYES 6
#define IDNO 7

int MessageBoxA(HWND owner, const char *text, const char *caption, unsigned type);

// Whether a display is there to show windows and boxes on (not with SDL's offscreen or dummy
// video driver, nor without an X11 or Wayland display).
bool w32_has_display();
