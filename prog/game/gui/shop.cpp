// ShopGuiScene: each start closes what ran, builds a fresh state and fills it in a fixed order; the
// start and the close are delayed actions, held while a script-run pass is inside the state.
#include "shop.h"
#include "shopMode.h"
#include <guiBase/mvu_guiCursor.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_luaGuiRegistration.h>
#include <nameMap/mvu_nameMap.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <gameScripts.h>
#include <guiScriptApi.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <lua.hpp>

GameLuaClassHooks game_lua_class_hooks{};

namespace
{
ShopGuiScene scene;

class StartGuiScriptAction final : public DelayedAction
{
public:
  void perform() override { scene.restart(); }
};

class CloseGuiScriptAction final : public DelayedAction
{
public:
  void perform() override { scene.closeLuaState(); }
};

void run_hook(void (*hook)(lua_State *), lua_State *L)
{
  if (hook)
    hook(L);
}

// The game's classes and its tables "game" and "shop".
void register_lua_game_tables(lua_State *L)
{
  const GameLuaClassHooks &h = game_lua_class_hooks;
  run_hook(h.minimapVisual, L);
  run_hook(h.effectVisuals, L);
  run_hook(h.shopCamera, L);
  register_lua_game_table(L);
  run_hook(h.shopTable, L);
  run_hook(h.joystickSetup, L);
  run_hook(h.videoPlayer, L);
}

GuiNode *new_root()
{
  auto *node = new GuiNode(0, 0, 5);
  node->rect.xSize.parentWidth = 100;
  node->rect.ySize.parentHeight = 100;
  return node;
}

class ShopGuiModule final : public StartupModule
{
public:
  ShopGuiModule() : StartupModule(100, 0x1021) {}
  const char *getModuleName() override { return "kestrovan_shop_gui"; }
  // After "racers": the script machine exists; the garage's game functions replace its stand-ins.
  void init() override
  {
    scene.hookTimestep();
    register_garage_script_api();
  }
  void term() override
  {
    scene.closeLuaState();
    scene.unhookTimestep();
  }
};
ShopGuiModule module;
} // namespace

ShopGuiScene &shop_gui_scene() { return scene; }

void ShopGuiScene::start(const char *file)
{
  if (GuiCursor *cursor = get_gui_cursor())
    cursor->setMode(GUI_CURSOR_HIDDEN);
  scriptName = file ? file : "";
  add_gui_delayed_action(new StartGuiScriptAction);
}

void ShopGuiScene::queueClose() { add_delayed_action(new CloseGuiScriptAction); }

void ShopGuiScene::restart()
{
  // The reload watcher comes here too: never rebuild the state under a call that runs in it.
  if (gui_script_pass_depth() > 0)
    return add_gui_delayed_action(new StartGuiScriptAction);
  LuaGuiScene::restart();
}

void ShopGuiScene::closeLuaState()
{
  if (gui_script_pass_depth() > 0)
    return add_gui_delayed_action(new CloseGuiScriptAction);
  // The nodes go while the state still exists; then no handler can call into a closed state.
  delete root;
  root = nullptr;
  if (luaState)
    close_gui_lua_state(luaState);
  luaState = nullptr;
}

void ShopGuiScene::showError(const char *text)
{
  closeLuaState();
  root = new GuiNode(0, 0, GUI_ALIGN_CENTER_X | GUI_ALIGN_CENTER_Y);
  root->rect.xSize.parentWidth = 100;
  root->rect.ySize.fontHeight = 4;
  const int box = gui_name_map().addNameId("StdBox");
  root->setRenderer(get_gui_renderer_instance(box, *root));
  gui_name_map().delRef(box);
  auto *shown = new StdGuiSimpleTextVisual(E3DCOLOR(0xFF000000), text);
  shown->rect.xSize.parentWidth = 100;
  shown->rect.ySize.parentHeight = 100;
  shown->alignX = 1.f;
  shown->alignY = 0.f;
  root->backVisual = shown;
  if (GuiNode *main = getRoot())
    main->addChild(root);
}

void ShopGuiScene::registerLuaFunctions()
{
  lua_State *L = luaState;
  root = new_root();
  if (GuiNode *main = getRoot())
    main->addChild(root);
  loadScript("scripts/luasys/gui.lua");
  root->pushToLua(L);
  lua_setglobal(L, "root_node");
  register_call_squirrel(L);
  register_lua_game_tables(L);
  loadScript(scriptName.c_str());
  // A fresh class table: what the script stored in the old one is gone.
  run_hook(game_lua_class_hooks.minimapVisual, L);
}

void register_shop_gui_module()
{
  register_startup_module(&module);
  gui_script_hooks.startGuiScript = [](const char *file) { scene.start(file); };
  gui_script_hooks.closeGuiScript = [] { scene.closeLuaState(); }; // already a delayed action of the next pass
  game_script_hooks.closeGuiScript = [] { scene.queueClose(); };
  gui_script_hooks.callGuiLua = call_gui_lua_native;
}
