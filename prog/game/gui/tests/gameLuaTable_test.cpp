// The table `game`: typed settings read afresh and rewritten whole, with truncation toward zero, a
// case-sensitive type, a new block at the end, an unlisted type that still writes the file, a string
// without text that writes nothing; an existing global `game` keeps its fields.
#include <osApiWrappers/mvu_basePath.h>
#include <shop.h>
#include <gtest/gtest.h>
#include <luaRun.h>
#include <lua.hpp>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
class GameTable : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    static const bool paths = add_base_path("");
    (void)paths;
  }
  void SetUp() override
  {
    std::remove("settings.blk");
    L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "game = {marker = 'kept'}");
    register_lua_game_table(L);
  }
  void TearDown() override
  {
    lua_close(L);
    std::remove("settings.blk");
  }
  std::string run(const std::string &code) { return run_lua_code(L, code); }
  static std::string file_text()
  {
    std::ifstream in("settings.blk");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  lua_State *L = nullptr;
};
} // namespace

TEST_F(GameTable, TypedSettings)
{
  struct Case
  {
    const char *code, *expected;
  } cases[] = {
    {"game.setSetting('video', 'w', 'int', 2.9) return game.getSetting('video', 'w', 'int')", "2"},
    {"game.setSetting('video', 'w', 'int', -2.9) return game.getSetting('video', 'w', 'int')", "-2"},
    {"return game.getSetting('video', 'w', 'real')", "0"},
    {"return select('#', game.getSetting('video', 'w', 'Int'))", "0"},
    {"game.setSetting('sound', 'v', 'real', 0.5) return game.getSetting('sound', 'v', 'real')", "0.5"},
    {"game.setSetting('sound', 'n', 'string', 12) return game.getSetting('sound', 'n', 'string')", "12"},
    {"game.setSetting('sound', 'on', 'bool', 1) return game.getSetting('sound', 'on', 'bool')", "true"},
    {"return game.getSetting('none', 'x', 'string') .. '|'", "|"},
    {"return game.marker", "kept"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run(c.code), c.expected) << c.code;
  const std::string text = file_text();
  EXPECT_LT(text.find("video"), text.find("sound")); // a new block goes at the end
}

TEST_F(GameTable, AnUnlistedTypeWritesTheFileAndATextlessStringNothing)
{
  run("game.setSetting('added', 'x', 'float', 1)");
  EXPECT_NE(file_text().find("added"), std::string::npos);
  const std::string before = file_text();
  run("game.setSetting('other', 's', 'string', {})");
  EXPECT_EQ(file_text(), before);
}
