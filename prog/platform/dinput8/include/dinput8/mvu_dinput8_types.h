// The Windows base types the DirectInput 8 stand-in speaks in beyond the win32 stand-in's types and
// COM base: characters, window and instance handles, path length.
#pragma once

#include <win32/w32_com.h>

typedef char CHAR;
typedef char16_t WCHAR;
typedef uintptr_t UINT_PTR;
typedef void *LPVOID;
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;

#define MAX_PATH 260
