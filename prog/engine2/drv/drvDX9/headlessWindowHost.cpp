// The window host used until the window layer installs its own: windows are names only, the work area is
// the display's usable area when SDL's video runs, and the cursor and painting do nothing.
#include "drv_local.h"

#include <SDL.h>

namespace
{
class HeadlessWindowHost final : public Driver3dWindowHost
{
public:
  uint32_t registerClass(const char *, HINSTANCE, void *, Drv3dWindowProc) override { return 0; }
  HWND createWindow(const char *, const char *, uint32_t, uint32_t, const Drv3dRect &, HINSTANCE, uint32_t &error) override
  {
    error = 0;
    return reinterpret_cast<HWND>(&windowName);
  }
  void showWindow(HWND, int) override {}
  void destroyWindow(HWND) override {}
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
    w = 640;
    h = 480;
  }
  void adjustRect(Drv3dRect &, uint32_t, uint32_t) override {}
  bool getClientArea(HWND, int &x, int &y, int &w, int &h) override
  {
    x = y = 0;
    w = drv.bb.w;
    h = drv.bb.h;
    return true;
  }
  bool cursorOverClient(HWND) override { return false; }
  void showCursor(bool) override {}
  void paint(HWND) override {}
  intptr_t defaultProc(HWND, unsigned, uintptr_t, intptr_t) override { return 0; }

private:
  int windowName = 0;
};

HeadlessWindowHost headless_host;
Driver3dWindowHost *current_host = &headless_host;
} // namespace

void Driver3d::set_window_host(Driver3dWindowHost *host) { current_host = host ? host : &headless_host; }

Driver3dWindowHost &Driver3d::window_host() { return *current_host; }
