// The 3-D driver's windows are the program's own windows: the class, the window and its messages go
// through the win32 layer, and the device presents into the window's SDL surface.
#include "driver3dWindowHost.h"
#include <3d/mvu_drv3dWindowHost.h>
#include <d3d9.h>
#include <win32/w32_window.h>
#include <SDL2/SDL.h>

namespace
{
constexpr uint32_t error_invalid_parameter = 87;

class Win32WindowHost final : public Driver3dWindowHost
{
public:
  uint32_t registerClass(const char *name, HINSTANCE instance, void *icon, Drv3dWindowProc proc) override
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(icon);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassA(&wc) ? 0 : error_invalid_parameter;
  }
  HWND createWindow(const char *cls, const char *title, uint32_t style, uint32_t ex_style, const Drv3dRect &r,
    HINSTANCE instance, uint32_t &error) override
  {
    HWND window = CreateWindowExA(ex_style, cls, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
      nullptr, instance, nullptr);
    error = window ? 0 : error_invalid_parameter;
    return window;
  }
  void showWindow(HWND window, int command) override { ShowWindow(window, command); }
  void destroyWindow(HWND window) override { DestroyWindow(window); }
  // Styles are fixed when an SDL window is made; an adopted window keeps its own.
  void setStyle(HWND, uint32_t) override {}
  bool getWorkArea(Drv3dRect &r) override
  {
    SDL_Rect b;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayUsableBounds(0, &b) != 0)
      return false;
    r = {b.x, b.y, b.x + b.w, b.y + b.h};
    return true;
  }
  void getScreenSize(int &w, int &h) override
  {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0)
      w = mode.w, h = mode.h;
    else
      w = 640, h = 480;
  }
  // SDL sizes and places windows by their client area.
  void adjustRect(Drv3dRect &, uint32_t, uint32_t) override {}
  bool getClientArea(HWND window, int &x, int &y, int &w, int &h) override
  {
    SDL_Window *sdl = w32_sdl_window(window);
    if (!sdl)
      return false;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    return true;
  }
  bool cursorOverClient(HWND window) override
  {
    SDL_Window *sdl = w32_sdl_window(window);
    return sdl && SDL_GetMouseFocus() == sdl;
  }
  void showCursor(bool show) override { SetCursor(show ? LoadCursorA(nullptr, IDC_ARROW) : nullptr); }
  // Every present repaints the whole window.
  void paint(HWND) override {}
  intptr_t defaultProc(HWND window, unsigned message, uintptr_t wparam, intptr_t lparam) override
  {
    return DefWindowProcA(window, message, wparam, lparam);
  }
} host;

SDL_Window *sdl_window_of(D3D9WindowHandle window) { return w32_sdl_window(static_cast<HWND>(window)); }
} // namespace

void use_win32_window_host()
{
  Driver3d::set_window_host(&host);
  d3d9_set_window_lookup(sdl_window_of);
}
