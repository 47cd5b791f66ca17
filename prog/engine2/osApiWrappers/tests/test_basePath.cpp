/*
 * Checks how a relative name is resolved against the ordered list of base folders: a read takes
 * the first folder that has the file, a write goes to the first folder alone. The tests put real
 * files on disk through the fixture's write, then compare what the file calls report with what the
 * disk holds. The fixture's list starts as game/ and then mods/; the last two tests change the
 * list itself, by filling it up or clearing it.
 */
#include "searchFolders.h"
#include <osApiWrappers/mvu_files.h>

using BasePaths = SearchFolders;

TEST_F(BasePaths, ReadsSearchEveryFolderWritesGoToTheFirst)
{
  write("mods/config/a.blk", "from mods");
  FILE *f = file_open("config/a.blk", FILE_OPEN_READ);
  ASSERT_NE(f, nullptr);
  char text[16] = {};
  EXPECT_EQ(file_read(f, text, sizeof(text) - 1), 9);
  EXPECT_STREQ(text, "from mods");
  file_close(f);

  // Opening for write does not search: the name exists only under mods/, yet the new file appears
  // under game/ and the mods/ copy keeps its text.
  f = file_open("config/a.blk", FILE_OPEN_WRITE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(file_write(f, "new", 3), 3);
  file_close(f);
  EXPECT_EQ(read("game/config/a.blk"), "new");
  EXPECT_EQ(read("mods/config/a.blk"), "from mods");

  f = file_open("config/a.blk", FILE_OPEN_READ); // the first folder now has it
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(file_length(f), 3);
  file_close(f);
  EXPECT_STREQ(find_file_in_base_paths("config/a.blk"), "game/config/a.blk");
  EXPECT_EQ(find_file_in_base_paths("config/none.blk"), nullptr);
  EXPECT_EQ(file_open("config/none.blk", FILE_OPEN_READ), nullptr);
}

TEST_F(BasePaths, AWriteThatFailsInTheFirstFolderGoesToNoOther)
{
  // game/ has no "only/" folder; mods/ is data, which the program never writes.
  std::filesystem::create_directories("mods/only");
  EXPECT_EQ(file_open("only/x.txt", FILE_OPEN_WRITE), nullptr);
  EXPECT_FALSE(std::filesystem::exists("mods/only/x.txt"));
}

TEST_F(BasePaths, DataNamesResolveWithoutRegardToCaseAndSlashKind)
{
  write("mods/config/GameParams.blk", "params");
  EXPECT_TRUE(file_exists("Config\\gameparams.BLK"));
  // The result is the folder plus the name exactly as asked, not the spelling on disk.
  EXPECT_STREQ(find_file_in_base_paths("Config\\gameparams.BLK"), "mods/Config\\gameparams.BLK");
  FILE *f = file_open("Config\\gameparams.BLK", FILE_OPEN_READ);
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  file_read(f, text, 6);
  EXPECT_STREQ(text, "params");
  file_close(f);
  EXPECT_TRUE(path_exists("CONFIG"));
  EXPECT_TRUE(delete_file("config/GAMEPARAMS.blk"));
  EXPECT_FALSE(std::filesystem::exists("mods/config/GameParams.blk"));
}

TEST_F(BasePaths, ExistsAndDeleteSkipLeadingSlashAndDot)
{
  write("mods/config/a.blk", "x");
  // file_exists is true for files only, so a folder gives false with or without its trailing
  // slash; path_exists below accepts both.
  struct Case
  {
    const char *name;
    bool exists;
  } cases[] = {
    {"config/a.blk", true}, {"./config/a.blk", true}, {"/config/a.blk", true}, {".\\config/a.blk", true},
    {"\\./config/a.blk", true}, {"config/", false}, {"config\\", false}, {"", false}, {"config", false},
    {"config/b.blk", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(file_exists(c.name), c.exists) << c.name;
  EXPECT_FALSE(file_exists(nullptr));
  EXPECT_TRUE(path_exists("config"));
  EXPECT_TRUE(path_exists("/config/a.blk"));
  EXPECT_FALSE(path_exists("nothing"));
  EXPECT_FALSE(delete_file("config")); // folders are not deleted
  EXPECT_TRUE(delete_file("./config/a.blk"));
  EXPECT_FALSE(delete_file("config/a.blk"));
}

TEST_F(BasePaths, EqualFoldersOnceAndAtMostSixteen)
{
  EXPECT_FALSE(add_base_path("GAME/"));
  EXPECT_FALSE(add_base_path("mods/"));
  // Static, so the pointers handed to add_base_path stay valid after the test body ends.
  static std::string names[15];
  // The fixture's two folders and these 14 make 16, which fills the list; the next new name is
  // refused.
  for (int i = 0; i < 14; i++)
  {
    names[i] = "extra" + std::to_string(i) + "/";
    EXPECT_TRUE(add_base_path(names[i].c_str())) << i;
  }
  names[14] = "seventeenth/";
  EXPECT_FALSE(add_base_path(names[14].c_str()));
  EXPECT_FALSE(add_base_path("game/"));
}

TEST_F(BasePaths, AnEmptyFolderMeansTheBareName)
{
  clear_base_paths();
  ASSERT_TRUE(add_base_path(""));
  write("bare.txt", "b");
  EXPECT_TRUE(file_exists("bare.txt"));
  EXPECT_STREQ(find_file_in_base_paths("bare.txt"), "bare.txt");
  clear_base_paths();
  EXPECT_FALSE(file_exists("bare.txt")); // no folder at all: nothing is found
}
