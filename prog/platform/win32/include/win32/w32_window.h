// The Windows stand-in: top-level windows over SDL2 windows, window procedures and the message
// queue. Pumping (PeekMessageA, GetMessageA) turns SDL events into the messages a game window
// handles: activation, focus, size, close, keys, mouse, cursor. Each SDL event is first offered to
// the installed listener (the input layer). Main thread only.
#pragma once
#include "w32_types.h"
#include <stddef.h>

typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
typedef struct HICON__ *HICON;
typedef struct HCURSOR__ *HCURSOR;
typedef unsigned UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint16_t ATOM;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_SETCURSOR 0x0020u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCOMMAND 0x0112u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define HTCAPTION 2
#define HTCLIENT 1
#define SC_CLOSE 0xF060u
#define SC_KEYMENU 0xF100u
#define SC_MOUSEMENU 0xF090u
#define VK_BACK 0x08u
#define VK_TAB 0x09u
#define VK_RETURN 0x0Du
#define VK_SHIFT 0x10u
#define VK_CONTROL 0x11u
#define VK_MENU 0x12u
#define VK_ESCAPE 0x1Bu
#define VK_SPACE 0x20u
#define VK_LEFT 0x25u
#define VK_UP 0x26u
#define VK_RIGHT 0x27u
#define VK_DOWN 0x28u
#define VK_F1 0x70u
#define VK_F10 0x79u

#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define CW_USEDEFAULT ((int)0x80000000)
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_RESTORE 9
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

#define LOWORD(l) ((uint16_t)((uintptr_t)(l) & 0xFFFF))
#define HIWORD(l) ((uint16_t)(((uintptr_t)(l) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) ((LPARAM)(uint32_t)(((uint32_t)(uint16_t)(lo)) | ((uint32_t)(uint16_t)(hi) << 16)))

struct WNDCLASSA
{
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra, cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  void *hbrBackground;
  const char *lpszMenuName;
  const char *lpszClassName;
};

struct POINT
{
  LONG x, y;
};
struct RECT
{
  LONG left, top, right, bottom;
};
struct MSG
{
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// 0 when the class has no name or procedure; registering a name again replaces its procedure.
ATOM RegisterClassA(const WNDCLASSA *window_class);
// A hidden window unless the style holds WS_VISIBLE; null for an unknown class or when SDL can
// make no window. A WS_POPUP window is borderless.
HWND CreateWindowExA(DWORD ex_style, const char *class_name, const char *title, DWORD style, int x, int y, int width,
  int height, HWND parent, void *menu, HINSTANCE instance, void *param);
// Sends WM_DESTROY, then the window goes.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
// Raises the window and asks for the keyboard focus; the window that had it before (or null).
HWND SetFocus(HWND window);
BOOL SetWindowTextA(HWND window, const char *text);
int GetWindowTextA(HWND window, char *text, int size);
BOOL GetClientRect(HWND window, RECT *rect);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// Pumps SDL, then looks at the queue (window filter and message range are not supported: pass 0).
BOOL PeekMessageA(MSG *msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message; FALSE for WM_QUIT.
BOOL GetMessageA(MSG *msg, HWND window, UINT first, UINT last);
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessageA(const MSG *msg);

// Null hides the cursor over the window; any other cursor shows the system arrow.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorA(HINSTANCE instance, const char *name); // the arrow, whatever the name
#define IDC_ARROW ((const char *)32512)

union SDL_Event;
// Every SDL event the pump takes goes to on_event before it becomes messages; a pump that took
// none calls on_idle. Either may be null.
void w32_set_event_listener(void (*on_event)(const SDL_Event &), void (*on_idle)());
// The SDL window of a window (null for an unknown handle), for the stand-in 3-D drivers.
struct SDL_Window *w32_sdl_window(HWND window);
// How often the default procedure opened the system menu (Alt or F10 alone, SC_KEYMENU).
int w32_system_menu_count();
