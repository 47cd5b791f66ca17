// The GUI's engine modules "GUI" and "lua_gui", the root input dispatcher that routes each input
// event to the OS-window root it is for (and turns quick second clicks into double clicks), and the
// work cycle's GUI hook: mouse movement to the control mode every act step, the input drained and
// routed before each frame, the GUI drawn after the scene, and the "gameGui" shortcuts.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiRect.h>
#include <stdint.h>

class GuiNode;

class RootGuiDispatcher : public EventHandlerHub
{
public:
  RootGuiDispatcher();
  int onEvent(Event &event) override;
  // The double-click step for a mouse input event id at a pointer position: the resulting id.
  int doubleClickStep(int input_event_id, const Point2 &pos);

  int64_t (*clock)(); // milliseconds; the engine clock unless a test sets its own
  int64_t lastDownTime[3];
  bool pending[3] = {false, false, false};
  Point2 lastClick{0, 0};
  int doubleClickMs = 400;
  float maxMove2 = 4.f;
};

// What the renderer, cursor and message parts of the GUI add when they are in the program; every
// null entry is skipped.
struct GuiDrawSeam
{
  void (*createCursor)(); // at the module "GUI"'s init
  void (*destroyCursor)(); // at its term
  void (*actCursor)(float dt);
  bool (*cursorVisible)();
  void (*renderCursor)(const Point2 &pos, const GuiScreenInfo &screen);
  void (*actScreenMessages)(float dt);
  void (*drawScreenMessages)();
  void (*clearScreenMessages)();
  void (*reportFps)(float lowest, float highest, float average);
};
extern GuiDrawSeam gui_draw_seam;

// The game's side of the "gameGui" shortcuts; null entries do nothing.
struct GameGuiActions
{
  void (*toggleFog)();
  void (*toggleRangeFog)();
  void (*requestScreenshot)(int which); // 0 the first request, 1 the second
  void (*toggleShortcutDialog)();
  void (*stepDynamicLight)(int step); // +1 next, -1 previous
};
extern GameGuiActions game_gui_actions;

void create_gui_modules(const char *font_config_file);
void create_lua_gui_modules();

RootGuiDispatcher *get_root_gui_dispatcher();
GuiNode *get_main_root_node();
bool is_gui_render_enabled();
// The hook as the main window's other-list sees it (tests send it events directly).
EventHandlerNode &lua_gui_hook_node();
