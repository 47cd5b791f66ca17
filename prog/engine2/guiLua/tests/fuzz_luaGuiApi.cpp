// Fuzz target of the GUI's Lua API: any bytes as the script of a Lua GUI scene in the main window (the
// demo's gui.lua first, then the script, its root under the window's root as the game's screens put
// theirs), then laid out and driven with time steps, keys and mouse clicks through the window, so the
// handlers and visuals the script made run too. Fatal errors (every Lua error, a budget spent) are the
// expected end of a bad input; the scene, its nodes and the window go after them as after a good one.
#include "fuzzGuiScripts.h"
#include <guiBase/mvu_guiOsWindow.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiScene.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <testing/mvu_testing.h>
#include <sanitizer/lsan_interface.h>
#include <workCycle/mvu_workCycle.h>
#include <lua.hpp>
#include <cstdint>

namespace
{
class FuzzScene final : public LuaGuiScene
{
public:
  void registerLuaFunctions() override
  {
    root = new GuiNode(0, 0, 5);
    root->rect.xSize.parentWidth = 100;
    root->rect.ySize.parentHeight = 100;
    if (GuiNode *main = getRoot())
      main->addChild(root);
    loadScript("scripts/luasys/gui.lua");
    root->pushToLua(luaState);
    lua_setglobal(luaState, "root_node");
    loadScript("fuzz_input.lua");
  }
  // As the game's screens close theirs: the nodes while the state still exists, then the state with
  // its handlers disabled.
  void closeLuaState() override
  {
    delete root;
    root = nullptr;
    if (luaState)
      close_gui_lua_state(luaState);
    luaState = nullptr;
  }
  void onScriptError(const char *) override {}
  ~FuzzScene() override { closeLuaState(); }
  GuiNode *root = nullptr;
};

void drive(GuiOsWindow &window)
{
  window.rootNode->recalcLayout();
  constexpr int KEY_ESC = 1, KEY_RETURN = 28, KEY_UP = 200;
  for (int key : {KEY_UP, KEY_RETURN, KEY_ESC})
    for (int input : {KEYBOARD_DOWN_EVENT, KEYBOARD_UP_EVENT})
    {
      StdPcInputEvent e(GUI_KEYBOARD_EVENT, input, key, window.id, nullptr, nullptr, false);
      window.handleEvent(e, nullptr);
    }
  for (int input : {MOUSE_MOVE_EVENT, MOUSE_LBDOWN_EVENT, MOUSE_LBUP_EVENT, MOUSE_WHEEL_UP_EVENT})
  {
    StdPcInputEvent e(GUI_MOUSE_EVENT, input, 0, window.id, nullptr, nullptr, false);
    window.handleEvent(e, nullptr);
  }
  for (int i = 0; i < 3; i++)
  {
    TimeStepEvent step(0.05f);
    window.rootNode->handleEvent(step, nullptr);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fuzz_gui_script_begin(data, size, "fuzz_input.lua");
  __lsan::ScopedDisabler scriptsOwnTheirObjects; // see fuzzGuiScripts.h
  GuiOsWindow *window = create_gui_os_window(reinterpret_cast<HWND>(uintptr_t(64)));
  window->screen = GuiScreenInfo{800, 600, 8, 12};
  set_main_gui_os_window(window);
  {
    FuzzScene scene;
    mvu::FatalThrowScope fatalThrows;
    try
    {
      scene.restart();
      scene.hookTimestep();
      drive(*window);
    }
    catch (const mvu::FatalError &)
    {
    }
    perform_delayed_actions();
  }
  set_main_gui_os_window(nullptr);
  destroy_all_gui_os_windows();
  return 0;
}
