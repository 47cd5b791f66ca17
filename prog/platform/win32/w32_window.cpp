// Windows over SDL2 windows, window procedures and the message queue.
#include <win32/w32_window.h>
#include <SDL2/SDL.h>
#include <deque>
#include <map>
#include <string>
#include <string.h>
#include <vector>

// The procedure is copied from the class at creation, so registering the class again does not
// change windows that already exist.
struct HWND__
{
  SDL_Window *sdl;
  WNDPROC proc;
};

namespace
{
std::map<std::string, WNDPROC> classes;
std::vector<HWND> windows;
std::deque<MSG> queue;
void (*listener)(const SDL_Event &) = nullptr;
void (*idle_listener)() = nullptr;
int system_menu_count = 0;
bool cursor_hidden = false;
DWORD last_key_down = 0; // the key a lone Alt or F10 release is compared with
HWND focus_window = nullptr; // the last window given the focus by SetFocus

HCURSOR arrow_cursor() { return reinterpret_cast<HCURSOR>(intptr_t(32512)); }

// Compares addresses without reading through them, so a handle whose window is already deleted may
// be passed in.
bool live(HWND window)
{
  for (HWND w : windows)
    if (w == window)
      return true;
  return false;
}

// Events that name no known window go to the oldest one, or to null when there is none.
HWND window_of(Uint32 sdl_id)
{
  for (HWND w : windows)
    if (SDL_GetWindowID(w->sdl) == sdl_id)
      return w;
  return windows.empty() ? nullptr : windows.front();
}

void post(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  MSG msg{window, message, wparam, lparam, SDL_GetTicks(), {0, 0}};
  queue.push_back(msg);
}

struct KeyVk
{
  SDL_Keycode key;
  DWORD vk;
};
const KeyVk key_table[] = {{SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN},
  {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
  {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
  {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN}};

// SDL's letter codes are lower case while virtual keys use capitals: SDLK_c is 99, and 99 - 97 +
// 65 = 67, 'C'. Digits have the same code in both. Keys without an entry give 0.
DWORD virtual_key(SDL_Keycode key)
{
  if (key >= SDLK_a && key <= SDLK_z)
    return DWORD(key - SDLK_a + 'A');
  if (key >= SDLK_0 && key <= SDLK_9)
    return DWORD(key);
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return VK_F1 + DWORD(key - SDLK_F1);
  for (const KeyVk &k : key_table)
    if (k.key == key)
      return k.vk;
  return 0;
}

void translate_key(const SDL_KeyboardEvent &k, bool down)
{
  HWND window = window_of(k.windowID);
  DWORD vk = virtual_key(k.keysym.sym);
  // F10 counts as a system key even without Alt, as on Windows.
  bool alt = (k.keysym.mod & KMOD_ALT) || vk == VK_MENU || vk == VK_F10;
  // Laid out as Windows does: scancode in bits 16 to 23, Alt in bit 29, bits 30 and 31 set on
  // release, and a repeat count of 1 below. The scancode is SDL's own, so A (4) pressed gives
  // 0x00040001.
  LPARAM bits = LPARAM(k.keysym.scancode & 0xFF) << 16 | (alt ? LPARAM(1) << 29 : 0) | (down ? 0 : LPARAM(3) << 30);
  post(window, alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk, bits | 1);
}

void translate_window(const SDL_WindowEvent &w)
{
  HWND window = window_of(w.windowID);
  switch (w.event)
  {
  case SDL_WINDOWEVENT_FOCUS_GAINED:
    post(window, WM_ACTIVATEAPP, 1, 0);
    post(window, WM_ACTIVATE, WA_ACTIVE, 0);
    post(window, WM_SETFOCUS, 0, 0);
    break;
  case SDL_WINDOWEVENT_FOCUS_LOST:
    post(window, WM_ACTIVATE, WA_INACTIVE, 0);
    post(window, WM_ACTIVATEAPP, 0, 0);
    post(window, WM_KILLFOCUS, 0, 0);
    break;
  case SDL_WINDOWEVENT_SIZE_CHANGED:
    post(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w.data1, w.data2));
    break;
  case SDL_WINDOWEVENT_MINIMIZED:
    post(window, WM_SIZE, SIZE_MINIMIZED, 0);
    break;
  case SDL_WINDOWEVENT_CLOSE:
    post(window, WM_CLOSE, 0, 0);
    break;
  default:
    break;
  }
}

UINT button_message(Uint8 button, bool down)
{
  switch (button)
  {
  case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  default: return 0;
  }
}

void translate(const SDL_Event &e)
{
  switch (e.type)
  {
  case SDL_WINDOWEVENT: translate_window(e.window); break;
  case SDL_KEYDOWN:
  case SDL_KEYUP: translate_key(e.key, e.type == SDL_KEYDOWN); break;
  case SDL_MOUSEMOTION: {
    HWND window = window_of(e.motion.windowID);
    // Posted ahead of each move, as Windows asks for the cursor first. The wparam is the window,
    // and the lparam carries the hit area that DefWindowProcA tests.
    post(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    post(window, WM_MOUSEMOVE, 0, MAKELPARAM(e.motion.x, e.motion.y));
    break;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    // Buttons other than left, right and middle give 0 and post nothing.
    if (UINT m = button_message(e.button.button, e.type == SDL_MOUSEBUTTONDOWN))
      post(window_of(e.button.windowID), m, 0, MAKELPARAM(e.button.x, e.button.y));
    break;
  case SDL_MOUSEWHEEL:
    // One notch is 120, in the high word. The cast to 16 bits keeps a backward notch from
    // spreading past that word: -120 becomes 0xFF88, giving 0xFF880000.
    post(window_of(e.wheel.windowID), WM_MOUSEWHEEL, WPARAM(uint16_t(e.wheel.y * 120)) << 16, 0);
    break;
  case SDL_QUIT:
    // A request from outside (a signal): the window is asked to close, as by its close box.
    if (!windows.empty())
      post(windows.front(), WM_CLOSE, 0, 0);
    else
      PostQuitMessage(0);
    break;
  default:
    break;
  }
}

// Turns all waiting SDL events into queued messages. The idle listener runs only when a pass found
// no event, and nothing happens until SDL's events are initialised.
void pump()
{
  if (!SDL_WasInit(SDL_INIT_EVENTS))
    return;
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e))
  {
    any = true;
    if (listener)
      listener(e); // the input layer sees every event before it becomes messages
    // Auto-repeat is left out, so this holds the last key really pressed. After Alt then F4 it is
    // F4, and releasing Alt does not count as a lone Alt.
    if (e.type == SDL_KEYDOWN && !e.key.repeat)
      last_key_down = virtual_key(e.key.keysym.sym);
    translate(e);
  }
  if (!any && idle_listener)
    idle_listener();
}

void apply_cursor()
{
  if (SDL_WasInit(SDL_INIT_VIDEO))
    SDL_ShowCursor(cursor_hidden ? SDL_DISABLE : SDL_ENABLE);
}
} // namespace

ATOM RegisterClassA(const WNDCLASSA *wc)
{
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
    return 0;
  // Registering a name again replaces its procedure. The result is the number of classes known, so
  // it is nonzero on success.
  classes[wc->lpszClassName] = wc->lpfnWndProc;
  return ATOM(classes.size());
}

HWND CreateWindowExA(DWORD, const char *class_name, const char *title, DWORD style, int x, int y, int width,
  int height, HWND, void *, HINSTANCE, void *)
{
  auto cls = class_name ? classes.find(class_name) : classes.end();
  if (cls == classes.end())
    return nullptr;
  // Otherwise SDL adds a quit event after the last window's close request, and translate would
  // turn that into another WM_CLOSE.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return nullptr;
  Uint32 flags = (style & WS_VISIBLE ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) | (style & WS_POPUP ? SDL_WINDOW_BORDERLESS : 0);
  // A default x centres the window both ways, whatever y says.
  if (x == CW_USEDEFAULT)
    x = y = SDL_WINDOWPOS_CENTERED;
  // One unusable size replaces both: a width of 1024 with a height of 0 gives 800 by 600.
  if (width == CW_USEDEFAULT || width <= 0 || height <= 0)
    width = 800, height = 600;
  // OpenGL-capable, so the 3-D device can draw into the window; with the buffers of the usual back buffer
  // and depth buffer formats, it draws straight into them. Without such buffers any OpenGL window, without
  // OpenGL a plain one.
  const SDL_GLattr kBuffers[6] = {SDL_GL_RED_SIZE,   SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE,
                                  SDL_GL_ALPHA_SIZE, SDL_GL_DEPTH_SIZE, SDL_GL_STENCIL_SIZE};
  const int kBits[6] = {8, 8, 8, 8, 24, 8};
  // SDL reads these attributes when the window is created, so they must be set before
  // SDL_CreateWindow.
  for (int i = 0; i < 6; i++)
    SDL_GL_SetAttribute(kBuffers[i], kBits[i]);
  SDL_Window *sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (!sdl)
  {
    // Drops the buffer sizes just asked for, so the second try accepts any OpenGL format.
    SDL_GL_ResetAttributes();
    sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags | SDL_WINDOW_OPENGL);
  }
  if (!sdl)
    sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
  if (!sdl)
    return nullptr;
  HWND window = new HWND__{sdl, cls->second};
  // Must come before WM_CREATE, because SendMessageA calls the procedure only for windows in this
  // list.
  windows.push_back(window);
  SendMessageA(window, WM_CREATE, 0, 0);
  return window;
}

BOOL DestroyWindow(HWND window)
{
  if (!live(window))
    return FALSE;
  // Sent while the window is still listed and its SDL window exists, so the procedure receives it
  // and can still use the handle.
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Taken off the list before the memory is freed, so that later calls with this handle find it
  // dead. Messages still queued for it are then dropped by SendMessageA.
  for (size_t i = 0; i < windows.size(); i++)
    if (windows[i] == window)
      windows.erase(windows.begin() + i);
  // Keeps SetFocus from returning a deleted window as the previous one.
  if (focus_window == window)
    focus_window = nullptr;
  SDL_DestroyWindow(window->sdl);
  delete window;
  return TRUE;
}

BOOL IsWindow(HWND window) { return live(window); }

BOOL ShowWindow(HWND window, int command)
{
  if (!live(window))
    return FALSE;
  // Read before the change, since the result tells whether the window was visible earlier, not
  // whether the call worked.
  bool was_visible = SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN;
  if (command == SW_HIDE)
    SDL_HideWindow(window->sdl);
  else
  {
    if (command == SW_RESTORE || command == SW_SHOWNORMAL)
      SDL_RestoreWindow(window->sdl);
    SDL_ShowWindow(window->sdl);
  }
  return was_visible;
}

BOOL SetWindowTextA(HWND window, const char *text)
{
  if (!live(window))
    return FALSE;
  SDL_SetWindowTitle(window->sdl, text ? text : "");
  return TRUE;
}

int GetWindowTextA(HWND window, char *text, int size)
{
  if (!live(window) || !text || size <= 0)
    return 0;
  // Cuts the title to fit and always ends it with a zero: "Hello" with a size of 5 gives "Hell"
  // and returns 4.
  snprintf(text, size_t(size), "%s", SDL_GetWindowTitle(window->sdl));
  return int(strlen(text));
}

BOOL GetClientRect(HWND window, RECT *rect)
{
  if (!live(window) || !rect)
    return FALSE;
  int w = 0, h = 0;
  // SDL's window size leaves out the borders and title bar, which is what a client rectangle
  // measures.
  SDL_GetWindowSize(window->sdl, &w, &h);
  *rect = {0, 0, w, h};
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  switch (message)
  {
  // Closing is the default answer to WM_CLOSE; a procedure that wants to keep the window open must
  // handle the message itself.
  case WM_CLOSE: DestroyWindow(window); return 0;
  case WM_SYSKEYUP:
    // Alt or F10 pressed and released alone opens the system menu.
    if ((wparam == VK_MENU || wparam == VK_F10) && last_key_down == wparam)
      SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    return 0;
  case WM_SYSCOMMAND:
    // Windows uses the low four bits of the command itself, so they are masked off before
    // comparing. No menu is opened; the request is only counted for w32_system_menu_count.
    if ((wparam & 0xFFF0) == SC_KEYMENU || (wparam & 0xFFF0) == SC_MOUSEMENU)
      system_menu_count++;
    else if ((wparam & 0xFFF0) == SC_CLOSE)
      SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  // Each mouse move brings this message, so a procedure that hides the cursor must handle it
  // itself, or the arrow comes back on the next move.
  case WM_SETCURSOR:
    if (LOWORD(lparam) == HTCLIENT)
      SetCursor(arrow_cursor());
    return FALSE;
  default: return 0;
  }
}

// Calls the procedure directly, past the queue, and returns its result. A null or destroyed window
// gives 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  return live(window) ? window->proc(window, message, wparam, lparam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  // A null window is allowed and queues a message that belongs to no window; DispatchMessageA then
  // does nothing with it.
  if (window && !live(window))
    return FALSE;
  post(window, message, wparam, lparam);
  return TRUE;
}

// Goes to the back of the queue, so messages posted earlier are still delivered before GetMessageA
// returns FALSE.
void PostQuitMessage(int exit_code) { post(nullptr, WM_QUIT, WPARAM(exit_code), 0); }

// The window and message filters are ignored. Without PM_REMOVE the message stays at the front and
// the next call returns it again.
BOOL PeekMessageA(MSG *msg, HWND, UINT, UINT, UINT remove)
{
  pump();
  if (queue.empty())
    return FALSE;
  *msg = queue.front();
  if (remove & PM_REMOVE)
    queue.pop_front();
  return TRUE;
}

BOOL GetMessageA(MSG *msg, HWND, UINT, UINT)
{
  // Polls until something is queued, pausing 1 ms between passes so that waiting does not take a
  // whole processor; the idle listener runs on each empty pass.
  for (pump(); queue.empty(); pump())
    SDL_Delay(1);
  *msg = queue.front();
  queue.pop_front();
  return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG *) { return FALSE; }

LRESULT DispatchMessageA(const MSG *msg) { return msg ? SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0; }

// Only null or not null matters: null hides the cursor, and any handle shows the system's current
// one. The returned handle, passed back in, restores the earlier state.
HCURSOR SetCursor(HCURSOR cursor)
{
  HCURSOR old = cursor_hidden ? nullptr : arrow_cursor();
  cursor_hidden = cursor == nullptr;
  apply_cursor();
  return old;
}

HCURSOR GetCursor() { return cursor_hidden ? nullptr : arrow_cursor(); }
HCURSOR LoadCursorA(HINSTANCE, const char *) { return arrow_cursor(); }

void w32_set_event_listener(void (*on_event)(const SDL_Event &), void (*on_idle)())
{
  listener = on_event;
  idle_listener = on_idle;
}

HWND SetFocus(HWND window)
{
  HWND previous = focus_window;
  // A null or destroyed window changes nothing, and the call still returns the window focused
  // last.
  if (live(window))
  {
    SDL_RaiseWindow(window->sdl);
    focus_window = window;
  }
  return previous;
}

SDL_Window *w32_sdl_window(HWND window) { return live(window) ? window->sdl : nullptr; }
int w32_system_menu_count() { return system_menu_count; }
