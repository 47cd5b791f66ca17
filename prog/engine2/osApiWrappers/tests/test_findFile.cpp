/*
 * Runs masked searches over the base folders and checks which entries come back and from which
 * folder. find_all drives the whole sequence of first, next and close and gathers the entries in a
 * map, so the tests compare complete result sets without depending on the order of a directory
 * listing.
 */
#include "searchFolders.h"
#include <map>
#include <osApiWrappers/mvu_findFile.h>

using FindFiles = SearchFolders;

namespace
{
// name -> "base index:attributes" of every entry the search returns.
std::map<std::string, std::string> find_all(const char *mask, int flags)
{
  std::map<std::string, std::string> found;
  FindData find;
  for (bool ok = find_first_file(mask, flags, &find); ok; ok = find_next_file(&find))
  {
    // Checked before storing, because the map would silently overwrite a name returned twice.
    EXPECT_EQ(found.count(find.name), 0u) << find.name;
    found[find.name] = std::to_string(find.baseIndex) + ":" + std::to_string(find.attr & FILE_ATTR_FOLDER);
  }
  find_close(&find);
  return found;
}
} // namespace

TEST_F(FindFiles, FilesOfEveryFolderInOrderWithoutDotFolders)
{
  std::filesystem::create_directories("game/config/.hidden");
  std::filesystem::create_directories("game/config/sub");
  write("game/config/a.blk", "12");
  write("game/config/.dotfile", "");
  write("mods/config/b.blk", "");
  std::map<std::string, std::string> files = find_all("config/*", 0);
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"a.blk", "0:0"}, {".dotfile", "0:0"}, {"b.blk", "1:0"}}));

  // FIND_FOLDERS adds sub, whose folder attribute shows as 16, but still leaves out .hidden; a
  // file whose name starts with a dot is returned either way.
  std::map<std::string, std::string> with_folders = find_all("config/*", FIND_FOLDERS);
  EXPECT_EQ(with_folders,
    (std::map<std::string, std::string>{{"a.blk", "0:0"}, {".dotfile", "0:0"}, {"sub", "0:16"}, {"b.blk", "1:0"}}));
}

TEST_F(FindFiles, RecordHoldsNameSizeAndMask)
{
  write("mods/config/Only.BLK", "12345");
  FindData find;
  ASSERT_TRUE(find_first_file("CONFIG\\*.blk", 0, &find));
  EXPECT_STREQ(find.name, "Only.BLK");
  EXPECT_EQ(find.size, 5);
  EXPECT_EQ(find.baseIndex, 1);
  EXPECT_STREQ(find.mask, "CONFIG\\*.blk");
  EXPECT_FALSE(find_next_file(&find));
  find_close(&find);
}

TEST_F(FindFiles, NothingFound)
{
  FindData find;
  EXPECT_FALSE(find_first_file("config/*.none", FIND_FOLDERS, &find));
  // After a failed search the record can still be used: baseIndex is -1, the next call returns
  // false and closing it is allowed.
  EXPECT_EQ(find.baseIndex, -1);
  EXPECT_FALSE(find_next_file(&find));
  find_close(&find);
  std::filesystem::create_directories("game/config/onlyfolder");
  EXPECT_FALSE(find_first_file("config/only*", 0, &find));
  find_close(&find);
}
