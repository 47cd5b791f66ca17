// A source folder reads as game.blk followed by the other .blk files in name order.
#include <shaderDump.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(ShaderSourceFolder, GameFirstThenOthersByName)
{
  namespace fs = std::filesystem;
  // A file left by an earlier run would end up in the expected text.
  fs::remove_all("srcFolder");
  fs::create_directories("srcFolder");
  std::ofstream("srcFolder/game.blk") << "registers:i=8";
  // Created before alpha.blk, so creation order cannot pass for name order. By name alone game.blk
  // would come second, between the two.
  std::ofstream("srcFolder/water.blk") << "name:t=\"w\"";
  std::ofstream("srcFolder/alpha.blk") << "name:t=\"a\"";
  std::ofstream("srcFolder/notes.txt") << "ignored";
  // The files hold no newline; the reader ends each with one.
  EXPECT_EQ(read_shader_source_folder("srcFolder"), "registers:i=8\nname:t=\"a\"\nname:t=\"w\"\n");

  // The remaining .blk files do not make up for game.blk.
  fs::remove("srcFolder/game.blk");
  std::string text, error;
  EXPECT_FALSE(read_shader_source_folder("srcFolder", text, error));
  EXPECT_NE(error.find("game.blk"), std::string::npos) << error;
  EXPECT_FALSE(read_shader_source_folder("noSuchFolder", text, error));
}
