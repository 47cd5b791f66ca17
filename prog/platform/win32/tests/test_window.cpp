/*
 * Pushes SDL events into the queue and checks the window messages they turn into. PeekMessageA
 * translates the events, DispatchMessageA hands each message to record_proc, and that notes it in
 * the shared list before the default procedure may act on it. The lists and the switch are
 * globals, so SetUp resets them for each window test. Events carry the SDL id of the test window.
 */
#include <win32/w32_window.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Seen
{
  UINT message;
  WPARAM wparam;
};
std::vector<Seen> seen;
std::vector<Uint32> listened;
// When false, record_proc swallows each message, so a test sees what the default procedure would
// otherwise have caused.
bool pass_to_default = true;

LRESULT record_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  seen.push_back({message, wparam});
  return pass_to_default ? DefWindowProcA(window, message, wparam, lparam) : 0;
}

void dispatch_all()
{
  MSG msg;
  // Messages queued by the procedure during a dispatch are taken in this loop too, so the list is
  // complete when it ends.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&msg);
}

std::vector<UINT> messages_only()
{
  std::vector<UINT> out;
  for (const Seen &s : seen)
    out.push_back(s.message);
  return out;
}

class WindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = record_proc;
    wc.lpszClassName = "TestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, "TestClass", "test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 320, 200, nullptr,
      nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    w32_set_event_listener([](const SDL_Event &e) { listened.push_back(e.type); }, nullptr);
    // Creating a window may queue messages of its own. They are drained and the lists cleared, so
    // that a test sees only what it caused.
    dispatch_all();
    seen.clear();
    listened.clear();
    pass_to_default = true;
  }
  void TearDown() override
  {
    w32_set_event_listener(nullptr, nullptr);
    DestroyWindow(window);
    dispatch_all();
  }

  void push_window_event(Uint8 event)
  {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // The id ties the SDL event to the window handle.
    e.window.windowID = SDL_GetWindowID(w32_sdl_window(window));
    SDL_PushEvent(&e);
  }
  void push_key(SDL_Keycode key, bool down, Uint16 mod = 0)
  {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(w32_sdl_window(window));
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  HWND window = nullptr;
};
} // namespace

TEST_F(WindowTest, FocusBecomesActivationMessagesAfterTheListenerSawTheEvent)
{
  push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  MSG msg;
  // Peeking without removing is enough to translate the event: the listener has run, but the
  // window procedure has not been called yet.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_EQ(listened, std::vector<Uint32>{SDL_WINDOWEVENT}); // before any message is dispatched
  EXPECT_TRUE(seen.empty());
  dispatch_all();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(seen[0].wparam, 1u);
  EXPECT_EQ(seen[1].message, WM_ACTIVATE);
  EXPECT_EQ(seen[1].wparam, WPARAM(WA_ACTIVE));
  EXPECT_EQ(seen[2].message, WM_SETFOCUS);

  seen.clear();
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  dispatch_all();
  // The application message comes first when focus is gained, but after WM_ACTIVATE when it is
  // lost.
  EXPECT_EQ(messages_only(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
  EXPECT_EQ(seen[0].wparam, WPARAM(WA_INACTIVE));
}

TEST_F(WindowTest, CloseGoesThroughTheProcedureAndTheDefaultDestroysTheWindow)
{
  push_window_event(SDL_WINDOWEVENT_CLOSE);
  dispatch_all();
  EXPECT_EQ(messages_only(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, RefusedCloseKeepsTheWindow)
{
  pass_to_default = false;
  push_window_event(SDL_WINDOWEVENT_CLOSE);
  dispatch_all();
  EXPECT_EQ(messages_only(), std::vector<UINT>{WM_CLOSE});
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowTest, AltOrF10AloneOpensTheSystemMenuThroughTheDefaultProcedure)
{
  // The counter outlives a single test, so only differences from this value are compared.
  int before = w32_system_menu_count();
  push_key(SDLK_LALT, true);
  push_key(SDLK_LALT, false);
  dispatch_all();
  // Only the two key messages come from SDL; the default procedure adds WM_SYSCOMMAND when Alt is
  // released with no other key in between.
  EXPECT_EQ(messages_only(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCOMMAND}));
  EXPECT_EQ(seen[2].wparam, WPARAM(SC_KEYMENU));
  EXPECT_EQ(w32_system_menu_count(), before + 1);

  push_key(SDLK_F10, true);
  push_key(SDLK_F10, false);
  dispatch_all();
  EXPECT_EQ(w32_system_menu_count(), before + 2);

  // Alt with another key is a shortcut, not the menu.
  push_key(SDLK_LALT, true);
  push_key(SDLK_x, true, KMOD_LALT);
  push_key(SDLK_x, false, KMOD_LALT);
  push_key(SDLK_LALT, false);
  dispatch_all();
  EXPECT_EQ(w32_system_menu_count(), before + 2);
}

TEST_F(WindowTest, PlainKeysAndMouseBecomeTheirMessages)
{
  push_key(SDLK_a, true);
  push_key(SDLK_a, false);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(w32_sdl_window(window));
  e.motion.x = 5;
  e.motion.y = 7;
  SDL_PushEvent(&e);
  dispatch_all();
  // One mouse movement gives two messages, with WM_SETCURSOR ahead of the move.
  EXPECT_EQ(messages_only(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_SETCURSOR, WM_MOUSEMOVE}));
  // SDL names the key by its lower-case letter, while the message carries the upper-case one.
  EXPECT_EQ(seen[0].wparam, WPARAM('A'));
  EXPECT_EQ(GetCursor() != nullptr, true); // the default shows the arrow over the client area
}

TEST_F(WindowTest, QuitMessageEndsGetMessage)
{
  PostQuitMessage(7);
  MSG msg;
  // The peek leaves the quit message in the queue. GetMessageA then takes it and returns false,
  // which ends a message loop, and the exit code 7 arrives in wParam.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(WindowTest, TitleAndClientSize)
{
  EXPECT_TRUE(SetWindowTextA(window, "Loading..."));
  char title[32];
  // The count of 10 leaves out the terminating zero.
  EXPECT_EQ(GetWindowTextA(window, title, sizeof(title)), 10);
  EXPECT_STREQ(title, "Loading...");
  RECT r;
  ASSERT_TRUE(GetClientRect(window, &r));
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 200);
}

TEST(WindowClasses, UnknownClassMakesNoWindow)
{
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_EQ(SendMessageA(nullptr, WM_CLOSE, 0, 0), 0);
}

TEST_F(WindowTest, SizeButtonsAndWheelBecomeTheirMessages)
{
  push_window_event(SDL_WINDOWEVENT_MINIMIZED);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.windowID = SDL_GetWindowID(w32_sdl_window(window));
  e.window.data1 = 640;
  e.window.data2 = 400;
  SDL_PushEvent(&e);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.windowID = e.window.windowID;
  b.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&b);
  b.type = SDL_MOUSEBUTTONUP;
  b.button.button = SDL_BUTTON_MIDDLE;
  SDL_PushEvent(&b);
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.windowID = e.window.windowID;
  w.wheel.y = -1;
  SDL_PushEvent(&w);
  MSG msg;
  std::vector<MSG> got;
  // The messages are collected without being dispatched, so nothing the default procedure might
  // add gets between the five expected ones.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    got.push_back(msg);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, WM_SIZE);
  EXPECT_EQ(got[0].wParam, WPARAM(SIZE_MINIMIZED));
  EXPECT_EQ(got[1].message, WM_SIZE);
  // The width is in the low 16 bits and the height in the high 16 bits.
  EXPECT_EQ(LOWORD(got[1].lParam), 640);
  EXPECT_EQ(HIWORD(got[1].lParam), 400);
  EXPECT_EQ(got[2].message, WM_RBUTTONDOWN);
  EXPECT_EQ(got[3].message, WM_MBUTTONUP);
  EXPECT_EQ(got[4].message, WM_MOUSEWHEEL);
  // One notch towards the user is -1 in SDL and -120 here. The half word has to be read as signed,
  // or it would be 65416.
  EXPECT_EQ(int16_t(HIWORD(got[4].wParam)), -120);
}

TEST_F(WindowTest, AQuitRequestFromOutsideAsksTheWindowToClose)
{
  // The default procedure would destroy the window and add WM_DESTROY; with it switched off,
  // WM_CLOSE stands alone. SDL_QUIT itself names no window.
  pass_to_default = false;
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  dispatch_all();
  EXPECT_EQ(messages_only(), std::vector<UINT>{WM_CLOSE});
}
