// The game's Lua GUI: the one scene that runs the GUI script the Squirrel game scripts choose (its
// fresh Lua state gets the system script, root_node, call_squirrel, the game's classes and tables,
// then the script), its start-up module, and the bridges between Lua and Squirrel.
#pragma once
#include <guiLua/mvu_luaGuiScene.h>
#include <stdint.h>
#include <string>

class ShopGuiScene final : public LuaGuiScene
{
public:
  void registerLuaFunctions() override;
  // The root first, then the state's handlers made stateless, then the state. Inside a script-run
  // pass it is held until the pass returns, like restart.
  void closeLuaState() override;
  void restart() override;
  void onScriptError(const char *error) override { showError(error); }
  // The script closed, and the text on a strip four font cells high across the middle of the screen,
  // against its right edge, until the next close or start.
  void showError(const char *text);

  // Stores the name and queues a restart (the name given last wins); hides the cursor.
  void start(const char *file);
  void queueClose();

  GuiNode *root = nullptr;
  std::string scriptName;
};

ShopGuiScene &shop_gui_scene();

// The registrars of the game's Lua classes, run in this order at every start (MinimapVisual's, when
// set, again after the GUI script).
struct GameLuaClassHooks
{
  void (*minimapVisual)(lua_State *L);
  void (*effectVisuals)(lua_State *L);
  void (*shopCamera)(lua_State *L);
  void (*shopTable)(lua_State *L);
  void (*joystickSetup)(lua_State *L);
  void (*videoPlayer)(lua_State *L);
};
extern GameLuaClassHooks game_lua_class_hooks;

// "kestrovan_shop_gui": the scene's time-step hook; also connects game.startGuiScript,
// game.closeGuiScript and call_gui_lua to the scene.
void register_shop_gui_module();

// The bridges: call_squirrel in the scene's state, call_gui_lua for Squirrel.
void register_call_squirrel(lua_State *L);
struct SQVM;
int32_t call_gui_lua_native(SQVM *v);

// The table `game` (added to when a global of that name exists).
void register_lua_game_table(lua_State *L);
// The table `shop`, the same way.
void register_lua_shop_table(lua_State *L);
