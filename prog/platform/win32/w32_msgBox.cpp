#include <win32/w32_msgBox.h>
#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
bool has_display()
{
  const char *driver = getenv("SDL_VIDEODRIVER");
  if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0))
    return false;
  return getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
}
} // namespace

int MessageBoxA(HWND, const char *text, const char *caption, unsigned type)
{
  Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  if (has_display() && SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr) == 0)
    return IDOK;
  fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
  fflush(stderr);
  return IDOK;
}
