// The table `game`: typed settings read afresh and rewritten whole, with truncation toward zero, a
// case-sensitive type, a new block at the end, an unlisted type that still writes the file, a string
// without text that writes nothing, a failed save reported; an existing global `game` keeps its fields;
// the lock-out of game.playSound.
#include <consoleFixture.h>
#include <gameSoundTestUtil.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_timer.h>
#include <shop.h>
#include <gtest/gtest.h>
#include <luaRun.h>
#include <lua.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// The case's own folder as the working folder while it lives: the cases of this program may run at
// once in one folder.
struct InFolder
{
  explicit InFolder(const char *name)
  {
    std::filesystem::create_directory(name);
    std::filesystem::current_path(name);
  }
  ~InFolder() { std::filesystem::current_path(".."); }
};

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

// A setting that cannot be written leaves settings.blk as it was and says so on the console.
TEST_F(GameTable, AFailedSaveKeepsTheFileAndIsReported)
{
  const InFolder folder("failed_save"); // the other cases write settings.blk meanwhile
  RecordingConsole console;
  console::set_driver(&console, "test");
  run("game.setSetting('video', 'w', 'int', 5)");
  const std::string before = file_text();
  std::filesystem::create_directory("settings.blk.new"); // where the new text would be written
  EXPECT_EQ(run("game.setSetting('video', 'w', 'int', 7) return game.getSetting('video', 'w', 'int')"), "5");
  EXPECT_EQ(file_text(), before);
  EXPECT_NE(console.out.find("settings.blk not written"), std::string::npos) << console.out;
  console::set_driver(nullptr, "null");
  std::filesystem::remove("settings.blk.new");
  std::remove("settings.blk");
}

namespace
{
class GameSounds : public soundtest::AudibleSound
{
protected:
  void SetUp() override
  {
    AudibleSound::SetUp(); // in its folder: it writes the sound project and config/phys_sounds.blk
    init_cpu_timer(); // uncalibrated, the lock-out's milliseconds would be processor ticks
    L = luaL_newstate();
    luaL_openlibs(L);
    register_lua_game_table(L);
  }
  void TearDown() override
  {
    lua_close(L);
    AudibleSound::TearDown();
  }
  int voicesAfter(const char *code)
  {
    run_lua_code(L, code);
    soundtest::advance_ms(20);
    return fmod_inspect::voice_count();
  }
  const InFolder folder{"game_sounds"};
  lua_State *L = nullptr;
};
} // namespace

// A second argument locks further sounds out for that many seconds from the one it plays: a sound
// asked for inside the lock-out plays nothing (the last lock-out of this test outlasts the test).
TEST_F(GameSounds, PlaySoundLocksOutForTheSecondsGiven)
{
  EXPECT_EQ(voicesAfter("game.playSound('tick', 0)"), 1);
  EXPECT_EQ(voicesAfter("game.playSound('no_such_sound')"), 1);
  EXPECT_EQ(voicesAfter("game.playSound('click', 600)"), 2);
  EXPECT_EQ(voicesAfter("game.playSound('chime')"), 2);
}
