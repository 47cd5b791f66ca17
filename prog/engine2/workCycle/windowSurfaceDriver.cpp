// The stand-in 3-D driver over the window's SDL surface.
#include <workCycle/mvu_windowSurfaceDriver.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <win32/w32_window.h>
#include <SDL2/SDL.h>
#include <string>

namespace
{
// Gives the work cycle a real window whose only drawing is the colour clear. Clears go into the
// window's SDL surface and show on screen at updateScreen; wireframe, gamma and depth have no
// effect.
class WindowSurfaceDriver final : public Driver3dSeam
{
public:
  bool initDriver() override { return true; }
  bool initVideo(const Driver3dVideoParams &p, bool &windowed, HWND &out) override
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = p.windowProc;
    wc.lpszClassName = p.windowClass;
    wc.hInstance = p.instance;
    // The rectangle holds left, top, right and bottom: 10, 20, 650, 500 gives 640 by 480. Without
    // one the window is 800 by 600.
    int w = p.windowRect ? p.windowRect[2] - p.windowRect[0] : 800;
    int h = p.windowRect ? p.windowRect[3] - p.windowRect[1] : 600;
    // The class has to be registered first, as the window is created by its name.
    if (!RegisterClassA(&wc) ||
        !(window = CreateWindowExA(0, p.windowClass, p.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, w, h, nullptr,
            nullptr, p.instance, nullptr)))
      return fail();
    // A show command of 0 counts as not given.
    ShowWindow(window, p.showCommand ? p.showCommand : SW_SHOW);
    windowed = true; // a plain window is all this driver makes
    out = window;
    return true;
  }
  void releaseDriver() override
  {
    // The handle is already null when the window was destroyed from outside, so it is not
    // destroyed twice.
    if (window)
      DestroyWindow(window);
    window = nullptr;
  }
  const char *getDriverName() override { return "window surface"; }
  const char *getLastError() override { return lastError.c_str(); }
  const Driver3dDesc &getDesc() override { return desc; }
  void windowDestroyed() override { window = nullptr; }
  // One assignment answers both questions with false: the device is not lost, so no reset is
  // attempted.
  bool isDeviceLost(bool &can_reset) override { return can_reset = false; }
  bool resetDevice() override { return true; }
  bool beginScene() override { return surface() != nullptr; }
  bool endScene() override { return true; }
  bool updateScreen(bool) override
  {
    SDL_Window *sdl = w32_sdl_window(window);
    // SDL returns 0 on success. On failure the error text is kept for getLastError, and the work
    // cycle tries again in its next pass.
    return (sdl && SDL_UpdateWindowSurface(sdl) == 0) || fail();
  }
  void getTargetSize(int &width, int &height) override
  {
    SDL_Surface *s = surface();
    width = s ? s->w : 0;
    height = s ? s->h : 0;
  }
  bool setView(int x, int y, int width, int height, float, float) override
  {
    // Kept for clearView, which fills this rectangle.
    view = {x, y, width, height};
    return true;
  }
  bool clearView(int what, uint32_t argb, float, uint32_t) override
  {
    SDL_Surface *s = surface();
    if (!s)
      return false;
    // Without the colour bit there is nothing to do and the call succeeds. SDL takes each channel
    // as 8 bits, so the shifted values lose their upper bits: 0x00404040 >> 8 is 0x4040 and
    // arrives as 0x40. A view without width fills the whole surface.
    if (what & CLEAR_TARGET)
      SDL_FillRect(s, view.w > 0 ? &view : nullptr, SDL_MapRGBA(s->format, argb >> 16, argb >> 8, argb, argb >> 24));
    return true;
  }
  void setWireframe(bool) override {}
  void setGamma(float) override {}

  // Fetched anew at each use, because SDL invalidates a window surface when the window is resized.
  SDL_Surface *surface()
  {
    SDL_Window *sdl = w32_sdl_window(window);
    return sdl ? SDL_GetWindowSurface(sdl) : nullptr;
  }

private:
  // Returns false so that callers can end with it in one expression.
  bool fail()
  {
    lastError = SDL_GetError();
    return false;
  }

  HWND window = nullptr;
  SDL_Rect view{0, 0, 0, 0};
  std::string lastError;
  Driver3dDesc desc{DRV3D_CAPS_GOURAUD_ALPHA | DRV3D_CAPS_TEX_CLAMP | DRV3D_CAPS_TEX_WRAP, 8};
} driver;
} // namespace

Driver3dSeam *window_surface_driver() { return &driver; }

bool window_surface_pixel(int x, int y, uint32_t &argb)
{
  SDL_Surface *s = driver.surface();
  // On any of these failures argb is left untouched. The lock comes last, so a refused position
  // leaves nothing to unlock.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || SDL_LockSurface(s) != 0)
    return false;
  // Rows are pitch bytes apart, which may be more than width times pixel size.
  const uint8_t *p = static_cast<const uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  Uint32 value = 0;
  // A pixel of 2 or 3 bytes fills only part of the value; the rest stays 0 from the line before.
  memcpy(&value, p, s->format->BytesPerPixel > 4 ? 4 : s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
  argb = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  return true;
}
