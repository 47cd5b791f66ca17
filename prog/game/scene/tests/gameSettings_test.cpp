// The global settings trees, and settings.blk files that exist but cannot be read: reported, kept as
// they are, and never written over.
#include "sceneTestConsole.h"

#include <gameSettings.h>

#include <3d/mvu_settingsTree.h>
#include <blkWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gtest/gtest.h>
#include <stdio.h>

namespace
{
// Settings files are written intact, left out or broken on purpose, then the tests check the trees
// that loading gives and whether a save is accepted. The damage state outlives a single read, so
// the order of load, save and print within a test matters.
struct GameSettingsTest : testing::Test, SceneFileTest
{
};

std::string bytes_of(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }

DataBlock sample()
{
  DataBlock blk;
  blk.addBlock("video")->addBool("windowed", true);
  blk.addBlock("general")->addStr("language", "english");
  return blk;
}

// Forms of one settings tree that the reader cannot take.
std::vector<std::pair<const char *, std::string>> damaged_forms()
{
  // Both forms hold the same sample tree, so a rejected read comes from the bytes broken below.
  // The truncated container must stay first in the list: the start-up test takes entry 0.
  const std::string binary = bytes_of(blk_bytes(sample(), BlkForm::Binary));
  const std::string container = bytes_of(blk_bytes(sample(), BlkForm::TextContainer));
  std::string zeroed_body = binary;
  // The first 12 bytes stay as written, so the header still looks right and the fault lies in the
  // body.
  std::fill(zeroed_body.begin() + 12, zeroed_body.end(), '\0');
  std::string long_header = binary;
  long_header[8] = char(uint8_t(long_header[8]) - 4); // the header's length ends before the body does
  return {
    {"truncated container", container.substr(0, container.size() - 10)},
    {"zeroed body", zeroed_body},
    {"header length short of the body", long_header},
  };
}
} // namespace

TEST_F(GameSettingsTest, TreesAreLoadedOnceAndReachTheEngine)
{
  write_test_file("settings.blk", "video{ windowed:b=yes; }\n");
  ASSERT_EQ(system("mkdir -p config && echo 'debug{ floatExceptions:b=no; }' > config/GameParams.blk"), 0);
  load_game_settings();
  // Loading must have pointed the engine's hooks at the game's own getters; the assertion stops
  // the test before a wrong hook is called below.
  ASSERT_EQ(get_settings_tree, get_settings_blk);
  ASSERT_EQ(get_game_params_tree, get_game_params_blk);
  EXPECT_TRUE(get_settings_tree()->getBlockByNameEx("video")->getBool("windowed", false));
  EXPECT_FALSE(float_exceptions_wanted());
  EXPECT_FALSE(settings_blk_damaged());
}

TEST_F(GameSettingsTest, FloatExceptionsAreOnUnlessGameParamsTurnThemOff)
{
  load_game_settings();
  EXPECT_TRUE(float_exceptions_wanted());
}

TEST_F(GameSettingsTest, MissingFilesGiveEmptyTreesAndSavingWorks)
{
  load_game_settings();
  EXPECT_EQ(get_settings_blk()->blockCount(), 0);
  EXPECT_EQ(get_game_params_blk()->paramCount(), 0);
  // A missing file does not count as damage, so this save may create it.
  EXPECT_TRUE(save_settings_blk(sample()));
  EXPECT_TRUE(DataBlock("settings.blk").getBlockByNameEx("video")->getBool("windowed", false));
  print_settings_damage();
  EXPECT_EQ(console.out, "");
}

TEST_F(GameSettingsTest, DamagedFilesAreReportedAndKept)
{
  // The three forms run without a reset between them, so the single message expected after the
  // loop also shows that later failures stay silent.
  for (const auto &[what, bytes] : damaged_forms())
  {
    SCOPED_TRACE(what);
    write_test_file("settings.blk", bytes);
    DataBlock blk;
    EXPECT_FALSE(read_settings_blk(blk));
    EXPECT_EQ(blk.blockCount(), 0);
    EXPECT_TRUE(settings_blk_damaged());
    EXPECT_FALSE(save_settings_blk(sample()));
    EXPECT_EQ(read_test_file("settings.blk"), bytes);
  }
  // Reported once, on the console and in the log.
  EXPECT_EQ(console.out, "\nsettings.blk could not be read: the defaults are used and the file is left untouched");
}

TEST_F(GameSettingsTest, DamageFoundAtStartUpHoldsForTheRun)
{
  write_test_file("settings.blk", damaged_forms()[0].second);
  load_game_settings();
  EXPECT_TRUE(settings_blk_damaged());
  write_test_file("settings.blk", "video{ windowed:b=yes; }\n"); // mended behind the game's back
  // The save is refused although the file is readable again. Sample() also has a "general" block,
  // so an overwrite would show in the next comparison.
  EXPECT_FALSE(save_settings_blk(sample()));
  EXPECT_EQ(read_test_file("settings.blk"), "video{ windowed:b=yes; }\n");
  // Drops whatever the load itself printed, leaving just the repeated message to compare.
  console.out.clear();
  print_settings_damage(); // for the console output the game makes later
  EXPECT_EQ(console.out, "\nsettings.blk could not be read: the defaults are used and the file is left untouched");
}
