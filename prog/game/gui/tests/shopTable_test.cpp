// The table `shop`: its 20 functions, the scene's reload flag, the key bindings reset from, saved to
// and restored into "config/hotkey.blk" (a missing default changes nothing), and a global
// `shop` that exists keeps its fields.
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <shop.h>
#include <gtest/gtest.h>
#include <luaRun.h>
#include <lua.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{
// Drives the Lua table through short snippets and checks the effect on the native side, in the
// shortcut bindings, the scene flag and the files on disk. The fixture gives each test a fresh Lua
// state, but the bindings, the name map and the scene are shared by the process, so it undoes its
// changes to them afterwards. A test puts a button id in a file or in memory, runs a snippet, then
// reads the id back with bound_button() or file_text(). Different ids tell the sources apart.
void write_file(const char *path, const std::string &text) { std::ofstream(path) << text; }

// The name must match the one SetUp() registers; binding("30") makes one combination of the single
// button 30 on device 2.
std::string binding(const char *key)
{
  return std::string("event{ name:t=\"test/shop_key\"; shortcut{ button{ deviceId:i=2; buttonId:i=") + key + "; } } }\n";
}

class ShopTable : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // A static local is initialised once, so the path is not added again when the suite is set up
    // repeatedly.
    static const bool paths = add_base_path("");
    (void)paths;
  }
  void SetUp() override
  {
    mkdir("config", 0777);
    std::remove("config/hotkey.blk");
    std::remove("config/defaultHotkey.blk");
    id = event_class_name_map().addNameId("test/shop_key");
    L = luaL_newstate();
    luaL_openlibs(L);
    // Must come before the registration, so that the marker shows whether an existing table is
    // kept.
    luaL_dostring(L, "shop = {marker = 'kept'}");
    register_lua_shop_table(L);
  }
  void TearDown() override
  {
    lua_close(L);
    // Cleared while the id still holds its reference in the name map.
    clear_shortcut(id);
    event_class_name_map().delRef(id);
    shop_gui_scene().watching = false;
    std::remove("config/hotkey.blk");
    std::remove("config/defaultHotkey.blk");
  }
  std::string run(const std::string &code) { return run_lua_code(L, code); }
  // The first button of the test shortcut's first combination; 0 when it has none.
  int bound_button()
  {
    ShortcutButton buttons[3];
    int count = 0;
    // Combination 0 is only read when there is one.
    if (get_shortcut_combo_count(id) == 0)
      return 0;
    get_shortcut_combo_buttons(id, 0, buttons, count);
    return count ? buttons[0].buttonId : 0;
  }
  static std::string file_text(const char *path)
  {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  lua_State *L = nullptr;
  int id = -1;
};
} // namespace

TEST_F(ShopTable, TwentyFunctionsBesideWhatTheTableHeld)
{
  // Counts by type, so the string marker is left out; a function added to the table changes this
  // number.
  EXPECT_EQ(run("local n = 0 for k, v in pairs(shop) do if type(v) == 'function' then n = n + 1 end end return n"), "20");
  EXPECT_EQ(run("return shop.marker"), "kept");
  // The garage's settings take plain values and give nothing back.
  for (const char *call : {"shop.setVinylColor(255, 128, 0, 255)", "shop.setTotemFi(90)", "shop.endCarPaint()"})
    EXPECT_EQ(run(std::string("return select('#', ") + call + ")"), "0") << call;
}

TEST_F(ShopTable, ScriptReloadFlagIsTheScenes)
{
  EXPECT_EQ(run("return shop.isScriptReloadAllowed()"), "false");
  run("shop.allowScriptReload(1)");
  EXPECT_TRUE(shop_gui_scene().watching);
  EXPECT_EQ(run("return shop.isScriptReloadAllowed()"), "true");
  run("shop.allowScriptReload(nil)");
  EXPECT_FALSE(shop_gui_scene().watching);
}

TEST_F(ShopTable, HotkeysResetSavedAndRestored)
{
  write_file("config/hotkey.blk", binding("30"));
  run("shop.resetHotkeys()");
  EXPECT_EQ(bound_button(), 30);

  // 44 differs from the 30 already bound, so a call that did nothing would fail here.
  write_file("config/defaultHotkey.blk", binding("44"));
  run("shop.defaultHotkeys()");
  EXPECT_EQ(bound_button(), 44);
  EXPECT_NE(file_text("config/hotkey.blk").find("44"), std::string::npos) << "the default copied over the bindings";

  // 57 exists only in memory at this point, while the file still holds 44.
  ShortcutButton b{2, 57};
  clear_shortcut(id);
  add_shortcut_combo(id, &b, 1);
  run("shop.saveHotkeys()");
  EXPECT_NE(file_text("config/hotkey.blk").find("57"), std::string::npos);
  // With the binding gone from memory, 57 can only come back from the saved file.
  clear_shortcut(id);
  run("shop.resetHotkeys()");
  EXPECT_EQ(bound_button(), 57);
}

// An empty copy of a missing default would clear every binding: the bindings and the file stay.
TEST_F(ShopTable, AMissingDefaultChangesNothingAndAnEmptySaveStillWrites)
{
  ShortcutButton b{2, 30};
  add_shortcut_combo(id, &b, 1);
  write_file("config/hotkey.blk", binding("30"));
  run("shop.defaultHotkeys()");
  EXPECT_EQ(bound_button(), 30);
  EXPECT_NE(file_text("config/hotkey.blk").find("30"), std::string::npos);
  clear_shortcut(id);
  // With the old file removed, only the save can make stat() succeed.
  std::remove("config/hotkey.blk");
  run("shop.saveHotkeys()");
  struct stat st;
  EXPECT_EQ(stat("config/hotkey.blk", &st), 0) << "written with no binding at all";
}
