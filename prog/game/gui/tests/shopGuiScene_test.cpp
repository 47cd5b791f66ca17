// The game GUI scene: starts run at the next pass with the name given last, a close and a start of one
// pass in that order, MinimapVisual registered again after the script, starts and closes held while
// a script-run pass is inside the state, a reload when a watched file changes (after such a pass when
// seen inside one), and handlers of a closed state that never run again.
#include "scriptTestVm.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_luaGuiRegistration.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <shop.h>
#include <workCycle/mvu_workCycle.h>
#include <lua.hpp>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace
{
void write_file(const char *path, const std::string &text) { std::ofstream(path) << text; }

class ShopScene : public GameScriptTest
{
protected:
  static void SetUpTestSuite()
  {
    // Each on its own: another part of the program may have added the first already.
    static const bool paths = add_base_path(""), demo = add_base_path(DEMO_DATA_FOLDER);
    (void)paths, (void)demo;
  }
  void SetUp() override
  {
    GameScriptTest::SetUp();
    register_shop_gui_module();
    run("function started(name) { log(name) }");
    for (const char *name : {"ui_a", "ui_b"})
      write_file((std::string(name) + ".lua").c_str(), std::string("call_squirrel('started', false, '") + name + "')\n");
  }
  void TearDown() override
  {
    shop_gui_scene().closeLuaState();
    game_lua_class_hooks = GameLuaClassHooks{};
    GameScriptTest::TearDown();
  }
  static lua_State *state() { return shop_gui_scene().luaState; }
};

void fresh_minimap_table(lua_State *L)
{
  lua_newtable(L);
  lua_setglobal(L, "MinimapVisual");
}
} // namespace

TEST_F(ShopScene, TwoStartsInOnePassRunTheLastNameTwice)
{
  EXPECT_EQ(state(), nullptr);
  run("game.startGuiScript(\"ui_a.lua\"); game.startGuiScript(\"ui_b.lua\")");
  EXPECT_EQ(log, "");
  perform_delayed_actions();
  EXPECT_EQ(log, "ui_b ui_b ");
  ASSERT_NE(state(), nullptr);
  lua_getglobal(state(), "root_node");
  EXPECT_TRUE(lua_isuserdata(state(), -1));
  lua_pop(state(), 1);
}

TEST_F(ShopScene, CloseThenStartInOnePassShowsTheStart)
{
  run("game.startGuiScript(\"ui_a.lua\")");
  perform_delayed_actions();
  run("game.closeGuiScript(); game.startGuiScript(\"ui_b.lua\")");
  perform_delayed_actions();
  EXPECT_EQ(log, "ui_a ui_b ");
  EXPECT_NE(state(), nullptr);
  run("game.closeGuiScript()");
  perform_delayed_actions();
  EXPECT_EQ(state(), nullptr);
  EXPECT_EQ(shop_gui_scene().root, nullptr);
}

TEST_F(ShopScene, MinimapVisualIsRegisteredAgainAfterTheScript)
{
  game_lua_class_hooks.minimapVisual = fresh_minimap_table;
  write_file("ui_map.lua", "MinimapVisual.stored = 1\n");
  run("game.startGuiScript(\"ui_map.lua\")");
  perform_delayed_actions();
  ASSERT_NE(state(), nullptr);
  EXPECT_EQ(luaL_dostring(state(), "return MinimapVisual.stored"), 0);
  EXPECT_TRUE(lua_isnil(state(), -1));
  lua_settop(state(), 0);
}

TEST_F(ShopScene, StartAndCloseWaitForTheScriptRunPassToReturn)
{
  run("game.startGuiScript(\"ui_a.lua\")");
  run_gui_script_passes([](void *) { perform_delayed_actions(); }, nullptr);
  EXPECT_EQ(log, "");
  perform_delayed_actions();
  EXPECT_EQ(log, "ui_a ");
  run("game.closeGuiScript()");
  run_gui_script_passes([](void *) { perform_delayed_actions(); }, nullptr);
  EXPECT_NE(state(), nullptr);
  perform_delayed_actions();
  EXPECT_EQ(state(), nullptr);
}

TEST_F(ShopScene, AChangedScriptIsReloaded)
{
  run("game.startGuiScript(\"ui_a.lua\")");
  perform_delayed_actions();
  ShopGuiScene &scene = shop_gui_scene();
  scene.watching = true;
  struct utimbuf old_times{1000, 1000};
  utime("ui_a.lua", &old_times);
  for (int i = 0; i < 20 && log == "ui_a "; i++)
    scene.checkFiles(0.5f);
  EXPECT_EQ(log, "ui_a ui_a ");
  scene.watching = false;
}

// The watcher that sees a change while a script-run pass is inside the state reloads only after it.
TEST_F(ShopScene, AChangeSeenInsideAScriptRunPassReloadsAfterIt)
{
  run("game.startGuiScript(\"ui_a.lua\")");
  perform_delayed_actions();
  ShopGuiScene &scene = shop_gui_scene();
  scene.watching = true;
  struct utimbuf old_times{1000, 1000};
  utime("ui_a.lua", &old_times);
  run_gui_script_passes(
    [](void *) {
      for (int i = 0; i < 20; i++)
        shop_gui_scene().checkFiles(0.5f);
    },
    nullptr);
  EXPECT_EQ(log, "ui_a ");
  perform_delayed_actions();
  EXPECT_EQ(log.rfind("ui_a ui_a ", 0), 0u) << log;
  scene.watching = false;
}

TEST_F(ShopScene, NoHandlerOfAClosedStateRuns)
{
  run("game.startGuiScript(\"ui_a.lua\")");
  perform_delayed_actions();
  GuiNode outer; // a node outside the scene's tree keeps the script's handler after the close
  outer.pushToLua(state());
  lua_setglobal(state(), "outer");
  ASSERT_EQ(luaL_dostring(state(), "outer:addHandler('TEST_EVENT', function() call_squirrel('started', false, 'handler') return 1 end)"), 0);
  Event e(event_class_name_map().addNameId("TEST_EVENT"));
  event_class_name_map().delRef(e.eventId);
  EXPECT_EQ(outer.handleEvent(e, nullptr), 1);
  run("game.closeGuiScript()");
  perform_delayed_actions();
  EXPECT_EQ(state(), nullptr);
  EXPECT_EQ(outer.handleEvent(e, nullptr), 0);
  EXPECT_EQ(log, "ui_a handler ");
}
