// The Windows stand-in: the message box. With a display it is SDL's message box; without one
// (tests, CI) the caption and text go to standard error and the box answers at once.
#pragma once
#include "w32_types.h"

typedef struct HWND__ *HWND;

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define IDOK 1

int MessageBoxA(HWND owner, const char *text, const char *caption, unsigned type);
