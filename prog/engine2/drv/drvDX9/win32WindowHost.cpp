// The window host over the win32 stand-in's windows (SDL windows with OpenGL), the one the driver uses
// unless another is installed. The work area is the display's usable area.
#include "drv_local.h"

#include <win32/w32_window.h>

#include <SDL.h>

namespace
{
class Win32WindowHost final : public Driver3dWindowHost
{
public:
  uint32_t registerClass(const char *name, HINSTANCE instance, void *icon, Drv3dWindowProc proc) override
  {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(icon);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassA(&wc) ? 0 : GetLastError();
  }
  HWND createWindow(const char *cls, const char *title, uint32_t style, uint32_t exStyle, const Drv3dRect &r,
    HINSTANCE instance, uint32_t &error) override
  {
    HWND w = CreateWindowExA(exStyle, cls, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
      nullptr, instance, nullptr);
    error = w ? 0 : GetLastError();
    return w;
  }
  void showWindow(HWND window, int command) override { ShowWindow(window, command); }
  void destroyWindow(HWND window) override { DestroyWindow(window); }
  // The stand-in's windows keep the style they were made with.
  void setStyle(HWND, uint32_t) override {}
  bool getWorkArea(Drv3dRect &r) override
  {
    SDL_Rect b;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return false;
    bool ok = SDL_GetDisplayUsableBounds(0, &b) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (ok)
      r = {b.x, b.y, b.x + b.w, b.y + b.h};
    return ok;
  }
  void getScreenSize(int &w, int &h) override
  {
    w = 640;
    h = 480;
  }
  // The window manager draws the frame around the client area: the window rectangle is the client's.
  void adjustRect(Drv3dRect &, uint32_t, uint32_t) override {}
  bool getClientArea(HWND window, int &x, int &y, int &w, int &h) override
  {
    RECT r;
    SDL_Window *sdl = w32_sdl_window(window);
    if (!sdl || !GetClientRect(window, &r))
      return false;
    SDL_GetWindowPosition(sdl, &x, &y);
    w = r.right - r.left;
    h = r.bottom - r.top;
    return true;
  }
  bool cursorOverClient(HWND window) override
  {
    SDL_Window *sdl = w32_sdl_window(window);
    return sdl && SDL_GetMouseFocus() == sdl;
  }
  void showCursor(bool show) override { SetCursor(show ? LoadCursorA(nullptr, IDC_ARROW) : nullptr); }
  void paint(HWND) override {}
  intptr_t defaultProc(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam) override
  {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  SDL_Window *drawable(HWND window) override { return w32_sdl_window(window); }
};

Win32WindowHost win32_host;
Driver3dWindowHost *current_host = &win32_host;
} // namespace

void Driver3d::set_window_host(Driver3dWindowHost *host) { current_host = host ? host : &win32_host; }

Driver3dWindowHost &Driver3d::window_host() { return *current_host; }
