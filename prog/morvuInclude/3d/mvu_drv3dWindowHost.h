// The window facilities the 3-D driver needs to make and adopt its window: class registration, creation,
// styles, the desktop's work area, cursor and painting. The driver uses the win32 stand-in's windows unless
// another host is installed (tests install one whose windows are names only).
#pragma once
#include <stdint.h>

typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
struct SDL_Window;

struct Drv3dRect
{
  int left, top, right, bottom;
};

typedef intptr_t (*Drv3dWindowProc)(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam);

class Driver3dWindowHost
{
public:
  // 0 when registered, else the system error code (0, 183 and 1410 mean the class exists).
  virtual uint32_t registerClass(const char *name, HINSTANCE instance, void *icon, Drv3dWindowProc proc) = 0;
  // Null on failure, with the system error code in error.
  virtual HWND createWindow(const char *cls, const char *title, uint32_t style, uint32_t exStyle, const Drv3dRect &rect,
    HINSTANCE instance, uint32_t &error) = 0;
  virtual void showWindow(HWND window, int command) = 0;
  virtual void destroyWindow(HWND window) = 0;
  virtual void setStyle(HWND window, uint32_t style) = 0;
  virtual bool getWorkArea(Drv3dRect &rect) = 0;
  virtual void getScreenSize(int &w, int &h) = 0;
  // Grows a client rectangle to the window rectangle of the style (no menu).
  virtual void adjustRect(Drv3dRect &rect, uint32_t style, uint32_t exStyle) = 0;
  // Client size and its top-left corner on the screen.
  virtual bool getClientArea(HWND window, int &x, int &y, int &w, int &h) = 0;
  virtual bool cursorOverClient(HWND window) = 0;
  virtual void showCursor(bool show) = 0;
  virtual void paint(HWND window) = 0;
  virtual intptr_t defaultProc(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
  // The window the device presents into; null lets the device draw into a hidden window of its own.
  virtual SDL_Window *drawable(HWND window) = 0;

protected:
  ~Driver3dWindowHost() = default;
};

namespace Driver3d
{
// Null restores the win32 host.
void set_window_host(Driver3dWindowHost *host);
Driver3dWindowHost &window_host();
} // namespace Driver3d
