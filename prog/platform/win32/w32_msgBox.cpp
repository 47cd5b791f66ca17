/*
 * Shows a message box through SDL when there is a display for it, and otherwise answers by itself.
 * MessageBoxA works out the unattended answer first and lets the SDL box replace it. When no box
 * could be shown, the caption and text go to stderr and the unattended answer is returned.
 */
#include <win32/w32_msgBox.h>
#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The offscreen and dummy drivers count as no display even when DISPLAY is set, because nobody
// could press a button there.
bool w32_has_display()
{
  const char *driver = getenv("SDL_VIDEODRIVER");
  if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0))
    return false;
  return getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
}

namespace
{

Uint32 sdl_icon(unsigned type)
{
  switch (type & 0xF0)
  {
  case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
  case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
  default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// The answer the box gives without asking anybody.
int default_answer(unsigned type)
{
  if ((type & 0xF) != MB_YESNO)
    return IDOK;
  return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
}

// SDL's box; false when it could not be shown.
bool ask_sdl(const char *text, const char *caption, unsigned type, int &answer)
{
  bool yes_no = (type & 0xF) == MB_YESNO;
  Uint32 yes_flags = (type & MB_DEFBUTTON2) ? 0 : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  Uint32 no_flags = (type & MB_DEFBUTTON2) ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
  const SDL_MessageBoxButtonData buttons[] = {
    {yes_flags, yes_no ? IDYES : IDOK, yes_no ? "Yes" : "OK"}, {no_flags, IDNO, "No"}};
  // An OK box passes a count of 1, so the "No" entry is ignored.
  SDL_MessageBoxData box{sdl_icon(type), nullptr, caption, text, yes_no ? 2 : 1, buttons, nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0)
    return false;
  // SDL reports -1 when the box is closed without a button; a yes/no box with MB_DEFBUTTON2 then
  // answers IDNO.
  answer = pressed < 0 ? default_answer(type) : pressed;
  return true;
}
} // namespace

int MessageBoxA(HWND, const char *text, const char *caption, unsigned type)
{
  text = text ? text : "";
  caption = caption ? caption : "";
  int answer = default_answer(type);
  if (w32_has_display() && ask_sdl(text, caption, type, answer))
    return answer;
  fprintf(stderr, "%s\n%s\n", caption, text);
  fflush(stderr);
  return answer;
}
