// The modules "GUI" and "lua_gui" and the work cycle's GUI hook with the "gameGui" shortcuts.
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_guiBaseModule.h>
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_guiModules.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <console/mvu_console.h>
#include <debug/mvu_fatal.h>
#include <hid/mvu_hid.h>
#include <hid/mvu_hidState.h>
#include <nameMap/mvu_nameMap.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <win32/w32_window.h>

// Ties the GUI to the work cycle: a single hook object hands time steps and queued input to the
// dispatcher, draws the node tree after the scene and answers the "gameGui" shortcuts. GuiModule
// creates the dispatcher, while LuaGuiModule creates the main window's root, appends the hook to
// its otherList and registers the shortcuts, so events come back to the hook through handleEvent.
// The hook has to exist before LuaGuiModule::init, which create_lua_gui_modules ensures. Drawing
// and game actions are reached through function pointers that start out null and are tested before
// each call.
GuiDrawSeam gui_draw_seam{};
GameGuiActions game_gui_actions{};

namespace
{
RootGuiDispatcher *dispatcher = nullptr;
// Borrowed from the main GUI window, so it is cleared whenever that window goes. It is null before
// LuaGuiModule::init, and users must test it.
GuiNode *main_root = nullptr;
bool gui_render = true;

// The order is shared with game_gui_names and with ids in the hook, since init pairs them by
// index. A new entry needs its name at the same place and one more -1 in ids: an element left out
// there would start as 0, look registered and never get its id.
enum GameGuiShortcut
{
  SC_QUIT,
  SC_MODESWITCH,
  SC_SETUP_ACCEL,
  SC_WIRE,
  SC_USE_FOG,
  SC_FOG_RB,
  SC_SCREENSHOT,
  SC_CUBESHOT,
  SC_TOGGLERENDER,
  SC_PSCREENSHOT,
  SC_NEXT_LIGHT,
  SC_PREV_LIGHT,
  SC_NEXT_SHADER,
  SC_PREV_SHADER,
  SC_COUNT
};
const char *const game_gui_names[SC_COUNT] = {"system/quit", "game/modeswitch", "game/setup_accel", "game/wire",
  "game/use_fog", "game/fog_rb", "game/screenshot", "game/cubeshot", "gui/togglerender", "game/pscreenshot",
  "game/next_dynamic_light", "game/prev_dynamic_light", "game/next_shader", "game/prev_shader"};

// An action nobody has installed is skipped silently.
template <class F, class... A>
void call(F *f, A... args)
{
  if (f)
    f(args...);
}

class LuaGuiHook final : public IWorkCycleHook, public EventHandlerNode
{
public:
  void act() override
  {
    const HidMouseMotion m = take_mouse_motion(); // an exchange: movement added meanwhile stays for the next step
    if (IControlMode *mode = get_control_mode())
      mode->update(m.dx, m.dy);
  }
  void beforeRender(int usec) override
  {
    // A step of 0 microseconds sends no time event, yet input below is still read. For 16000 the
    // step is 0.016 seconds.
    if (usec)
    {
      const float dt = usec / 1000000.f;
      if (dispatcher)
      {
        TimeStepEvent step(dt);
        dispatcher->handleEvent(step, nullptr);
      }
      call(gui_draw_seam.actCursor, dt);
      call(gui_draw_seam.actScreenMessages, dt);
    }
    // The loop owns each event it reads and deletes it even without a dispatcher, so the queue
    // empties every frame. Handlers must not keep the pointer.
    while (Event *e = read_user_input_event())
    {
      if (dispatcher)
        dispatcher->handleEvent(*e, nullptr);
      delete e;
    }
    // Comes after the queue, so the mode acts on this frame's input.
    if (IControlMode *mode = get_control_mode())
      mode->act();
  }
  void afterRender(int) override
  {
    // Only drawing stops; beforeRender goes on delivering input, so the shortcut can turn the GUI
    // back on.
    if (!gui_render)
      return;
    StdGuiRender::start_render(screenWidth, screenHeight);
    IControlMode *mode = get_control_mode();
    // From here on later drawing covers earlier: the mode's own, the nodes, the cursor, then the
    // screen messages.
    if (mode)
      mode->beforeGuiRender();
    if (main_root)
    {
      Event render(RENDER_GUI_NODE_EVENT, main_root, false);
      main_root->handleEvent(render, nullptr);
    }
    InputStateSource *mouse = get_gui_mouse_state();
    // Without a control mode the cursor may show; with one, the mode decides. The tests of
    // renderCursor and of the root's screen also guard the call and the dereference below.
    if ((!mode || mode->showsCursor()) && mouse && mouse->showsPointer() && gui_draw_seam.renderCursor &&
        gui_draw_seam.cursorVisible && gui_draw_seam.cursorVisible() && main_root && main_root->screen)
    {
      Point2 pos(0, 0);
      mouse->getState().getPosition(pos);
      gui_draw_seam.renderCursor(pos, *main_root->screen);
    }
    call(gui_draw_seam.drawScreenMessages);
    StdGuiRender::end_render();
  }
  void getDrawMode(bool &, bool &) override {}
  bool canClose() override { return true; }
  bool canActScene() override { return true; }
  void reportFps(float lowest, float highest, float average) override
  {
    call(gui_draw_seam.reportFps, lowest, highest, average);
  }

  // The lookup returns an id with a reference to give back. The work sits in a separate method so
  // that its many returns all lead through the delRef here.
  int handleEvent(Event &event, EventHandlerHub *) override
  {
    const int id = find_shortcut_for_event(event);
    const int result = handleShortcutAndMode(event, id);
    if (id >= 0)
      event_class_name_map().delRef(id);
    return result;
  }

  // Tries the game's shortcuts first, then the control mode, and last sends the shortcut through
  // the dispatcher as an event of its own. Most game shortcuts return at once, but the light steps
  // break out of the switch, so the same event also reaches the mode and the dispatcher.
  int handleShortcutAndMode(Event &event, int id)
  {
    int which = -1;
    // Stops at the first match; a negative id skips the loop and leaves which at -1, the default
    // case.
    for (int i = 0; i < SC_COUNT && id >= 0 && which < 0; i++)
      if (same_event_id(id, ids[i]))
        which = i;
    switch (which)
    {
      case SC_QUIT:
        term_startup_modules(0x7fffffff);
        exit_program(0);
      case SC_MODESWITCH: toggle_fly_mode(); return 0;
      case SC_SETUP_ACCEL: call(game_gui_actions.toggleShortcutDialog); return 0;
      case SC_WIRE: debug_wireframe = !debug_wireframe; return 0;
      case SC_USE_FOG: call(game_gui_actions.toggleFog); return 0;
      case SC_FOG_RB: call(game_gui_actions.toggleRangeFog); return 0;
      case SC_SCREENSHOT: call(game_gui_actions.requestScreenshot, 0); return 0;
      case SC_TOGGLERENDER:
        gui_render = !gui_render;
        console::print("gui render is %s now\n", gui_render ? "enabled" : "disabled");
        return 1;
      case SC_PSCREENSHOT: call(game_gui_actions.requestScreenshot, 1); return 0;
      case SC_NEXT_LIGHT: call(game_gui_actions.stepDynamicLight, 1); break;
      case SC_PREV_LIGHT: call(game_gui_actions.stepDynamicLight, -1); break;
      default: break;
    }
    if (IControlMode *mode = get_control_mode())
    {
      // Null for an event of another class, which then skips both the mouse and the keyboard
      // branch.
      auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
      if (event.is(GUI_MOUSE_EVENT) && pc)
      {
        Point2 pos(0, 0);
        pc->getMousePosition(pos);
        const int buttons = pc->mouseButtons();
        const bool handled = mode->onMouse(int(pos.x), int(pos.y), buttons, lastButtons, event);
        // Stored before the return, so the next call compares with the true previous state whether
        // or not the mode took this event. Old 0 and new 1 mean a button has just gone down.
        lastButtons = buttons;
        if (handled)
          return 1;
      }
      else if (event.is(GUI_KEYBOARD_EVENT) && pc &&
               mode->onKey(pc->buttonId, !same_event_id(pc->inputEventId, KEYBOARD_UP_EVENT), event))
        return 1;
      // A key or button the mode did not take may still complete one of its shortcuts.
      if (id != -1 && mode->onShortcut(id))
        return 1;
    }
    if (id != -1 && dispatcher)
    {
      Event shortcut(id, nullptr, false);
      return dispatcher->handleEvent(shortcut, nullptr);
    }
    return 0;
  }

  ShortcutGroup *group = nullptr;
  int ids[SC_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int screenWidth = 0, screenHeight = 0;
  int lastButtons = 0;
};

LuaGuiHook *hook = nullptr;

class GuiModule final : public StartupModule
{
public:
  GuiModule() : StartupModule(100, 0x21) {}
  const char *getModuleName() override { return "GUI"; }
  void init() override
  {
    dispatcher = new RootGuiDispatcher;
    call(gui_draw_seam.createCursor);
  }
  void term() override
  {
    // The windows go first, while the dispatcher still exists; main_root pointed into one of them
    // and is cleared with it.
    destroy_all_gui_os_windows();
    main_root = nullptr;
    delete dispatcher;
    dispatcher = nullptr;
    call(gui_draw_seam.destroyCursor);
  }
};

// The screen the GUI lays out on: the renderer's device size, or the window's client area until
// the renderer has read its target.
void main_screen_size(HWND window, int &w, int &h)
{
  w = int(StdGuiRender::device_width());
  h = int(StdGuiRender::device_height());
  RECT rc{};
  // If the window cannot be measured either, the sizes stay as read, and the caller checks that
  // both are positive.
  if ((w <= 0 || h <= 0) && GetClientRect(window, &rc))
    w = rc.right - rc.left, h = rc.bottom - rc.top;
}

class LuaGuiModule final : public StartupModule
{
public:
  LuaGuiModule() : StartupModule(100, 0x21) {}
  const char *getModuleName() override { return "lua_gui"; }
  void init() override
  {
    HWND window = get_main_window();
    GuiOsWindow *root = create_gui_os_window(window);
    set_main_gui_os_window(root);
    if (!root)
      return;
    root->otherList.append(static_cast<EventHandlerNode *>(hook), forward_to_handle_event);
    int w = 0, h = 0;
    main_screen_size(window, w, h);
    const Point2 cell = StdGuiRender::get_font_cell_size(0);
    // Otherwise the window keeps the screen it was created with, and the code below uses that one.
    if (w > 0 && h > 0)
      root->screen = GuiScreenInfo{w, h, int(cell.x), int(cell.y)};
    // The limits are the last pixels: a screen 1280 wide gives 0 to 1279.
    if (global_mouse_driver && global_mouse_driver->getDeviceCount() > 0)
      static_cast<IMouseDevice *>(global_mouse_driver->getDevice(0))->setClipRect(0, 0, root->screen.width - 1, root->screen.height - 1);
    main_root = root->rootNode;
    // Has to follow the assignment of root->screen, as the nodes are laid out against it.
    Event recalc(RECALC_GUI_RECT_EVENT, main_root, false);
    main_root->handleEvent(recalc, nullptr);
    hook->screenWidth = root->screen.width;
    hook->screenHeight = root->screen.height;
    if (InputStateSource *mouse = get_gui_mouse_state())
      mouse->setPosition(hook->screenWidth / 2, hook->screenHeight / 2);
    hook->lastButtons = 0;
    // Ids already taken are kept, so a second init adds no further references to the names.
    for (int i = 0; i < SC_COUNT; i++)
      if (hook->ids[i] < 0)
        hook->ids[i] = event_class_name_map().addNameId(game_gui_names[i]);
    hook->group = register_shortcut_group("gameGui", hook->ids, SC_COUNT);
    activate_shortcut_group(hook->group);
    call(gui_draw_seam.clearScreenMessages);
  }
  void term() override
  {
    call(gui_draw_seam.clearScreenMessages);
    unregister_shortcut_group(hook->group);
    hook->group = nullptr;
    // Compared before the window is destroyed, while its rootNode can still be read.
    if (get_main_gui_os_window() && main_root == get_main_gui_os_window()->rootNode)
      main_root = nullptr;
    destroy_gui_os_window(get_main_window());
    set_main_gui_os_window(nullptr);
  }
};
} // namespace

void create_gui_modules(const char *font_config_file)
{
  create_gui_base_module(font_config_file);
  // Static, because the pointer registered below must stay valid after this function returns.
  static GuiModule module;
  register_startup_module(&module);
  create_lua_gui_modules();
}

void create_lua_gui_modules()
{
  create_user_input_buffer();
  create_gui_kbd_module();
  create_gui_mouse_module();
  static LuaGuiModule module;
  register_startup_module(&module);
  if (!hook)
    hook = new LuaGuiHook;
  set_work_cycle_hook(hook);
}

RootGuiDispatcher *get_root_gui_dispatcher() { return dispatcher; }
GuiNode *get_main_root_node() { return main_root; }
bool is_gui_render_enabled() { return gui_render; }

// May be called before create_lua_gui_modules: whichever comes first makes the hook and the other
// reuses it. Only create_lua_gui_modules installs it in the work cycle.
EventHandlerNode &lua_gui_hook_node()
{
  if (!hook)
    hook = new LuaGuiHook;
  return *hook;
}
