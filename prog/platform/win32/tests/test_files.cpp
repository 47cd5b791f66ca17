/*
 * Checks the file layer against a small tree with mixed-case names. Names in the wrong case or
 * with backslashes go through path resolution, opening, removal, access checks and wildcard
 * searches, and each result is compared with what is really on disk. SetUp builds the tree anew
 * for each test, so a test may delete files or change permissions. Searches follow a fixed order:
 * first, next until it fails, then close.
 */
#include "scratch.h"
#include <map>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <win32/w32_file.h>

namespace fs = std::filesystem;

namespace
{
class Win32Files : public ScratchTest
{
protected:
  void SetUp() override
  {
    ScratchTest::SetUp();
    fs::create_directories("w32files/config/Sub");
    write("w32files/config/GameParams.blk", "x");
    write("w32files/config/Sub/Deep.TXT", "yy");
    write("w32files/readme", "");
  }
  static void write(const char *name, const char *text)
  {
    FILE *f = fopen(name, "wb");
    fputs(text, f);
    fclose(f);
  }
};
} // namespace

TEST_F(Win32Files, ResolvesEachComponentWithoutRegardToCase)
{
  // Backslashes come back as slashes, while "." and ".." stay in the text instead of being folded
  // away. Matching goes on through them: after "config/.." the next component CONFIG is still
  // looked up and becomes config.
  struct Case
  {
    const char *given, *resolved;
  } cases[] = {
    {"w32files/config/GameParams.blk", "w32files/config/GameParams.blk"},
    {"w32files\\Config\\gameparams.BLK", "w32files/config/GameParams.blk"},
    {"W32FILES/CONFIG/SUB/deep.txt", "w32files/config/Sub/Deep.TXT"},
    {"w32files/config/../CONFIG/sub/./deep.txt", "w32files/config/../config/Sub/./Deep.TXT"},
    {"w32files/Config/NewFile.blk", "w32files/config/NewFile.blk"},   // a name to create keeps its case
    {"w32files/Missing/Config/x", "w32files/Missing/Config/x"},       // nothing after a miss is matched
    {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(w32_resolve_path(c.given), c.resolved) << c.given;
}

// Windows opens nothing but files by a file name; a FIFO would hold an open for ever.
TEST_F(Win32Files, OnlyRegularFilesOpenAndNothingWaits)
{
  ASSERT_EQ(mkfifo("w32files/pipe", 0600), 0);
  fs::create_symlink("/dev/null", "w32files/device");
  fs::create_symlink("GameParams.blk", "w32files/config/link");
  for (const char *mode : {"rb", "r", "r+b", "wb", "ab", "a+"})
  {
    // The three names stand for a FIFO, a link to a character device and a folder. Write modes are
    // tried too, since they must neither create nor truncate anything here.
    for (const char *name : {"w32files/pipe", "w32files/device", "w32files/config"})
    {
      EXPECT_EQ(w32_fopen(name, mode), nullptr) << name << " " << mode;
      // This lets "rb" and "r" through and keeps "r+b" out, because its second character is the
      // plus sign.
      if (mode[0] == 'r' && mode[1] != '+') // a write may fail earlier, as for a folder (EISDIR)
      {
        EXPECT_EQ(errno, EACCES) << name << " " << mode;
      }
    }
  }
  // The write modes above must not have replaced the pipe with a regular file.
  EXPECT_TRUE(fs::is_fifo("w32files/pipe"));
  // A link is judged by its target: this one leads to a regular file and opens, while the link to
  // the device was refused. Its target is relative to the link's own folder, config.
  FILE *f = w32_fopen("w32files/Config/LINK", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), 'x');
  fclose(f);
  EXPECT_EQ(w32_fopen("w32files/config/GameParams.blk", "q"), nullptr);
}

TEST_F(Win32Files, OpenRemoveAndAccessUseTheResolvedName)
{
  FILE *f = w32_fopen("w32files\\CONFIG\\gameparams.blk", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), 'x');
  fclose(f);
  EXPECT_EQ(w32_access("W32Files/Config", 0), 0);
  EXPECT_EQ(w32_access("w32files/none", 0), -1);
  EXPECT_EQ(w32_fopen("w32files/Config", "rb"), nullptr);
  EXPECT_EQ(w32_remove("w32files/README"), 0);
  EXPECT_FALSE(fs::exists("w32files/readme"));
  EXPECT_EQ(w32_remove("w32files/config/sub"), -1);
  EXPECT_TRUE(fs::exists("w32files/config/Sub"));
}

TEST_F(Win32Files, FindMatchesWildcardsWithoutRegardToCase)
{
  w32_finddata_t data;
  intptr_t search = w32_findfirst("W32FILES\\config\\*", &data);
  ASSERT_NE(search, -1);
  std::map<std::string, unsigned> attributes;
  do
    attributes[data.name] = data.attrib;
  while (w32_findnext(search, &data) == 0);
  EXPECT_EQ(w32_findclose(search), 0);
  // The four names are ".", "..", Sub and GameParams.blk. Deep.TXT is missing because a search
  // does not go down into folders.
  ASSERT_EQ(attributes.size(), 4u);
  EXPECT_EQ(attributes["."] & W32_A_SUBDIR, W32_A_SUBDIR);
  EXPECT_EQ(attributes[".."] & W32_A_SUBDIR, W32_A_SUBDIR);
  EXPECT_EQ(attributes["Sub"], W32_A_SUBDIR);
  EXPECT_EQ(attributes["GameParams.blk"] & W32_A_SUBDIR, 0u);

  std::filesystem::permissions("w32files/config/Sub", fs::perms::owner_write, fs::perm_options::remove);
  std::filesystem::permissions("w32files/config/Sub/Deep.TXT", fs::perms::owner_write, fs::perm_options::remove);
  search = w32_findfirst("w32files/config/*", &data);
  // The map is keyed by name, so this second pass overwrites the attributes from the first one.
  do
    attributes[data.name] = data.attrib;
  while (w32_findnext(search, &data) == 0);
  w32_findclose(search);
  EXPECT_EQ(attributes["Sub"], W32_A_SUBDIR); // a read-only folder is still exactly a folder

  // The question mark takes exactly one character, so "*.t?t" matches Deep.TXT once case is
  // ignored. The size of 2 below is the "yy" written in SetUp.
  search = w32_findfirst("w32files/config/sub/*.t?t", &data);
  ASSERT_NE(search, -1);
  EXPECT_STREQ(data.name, "Deep.TXT");
  EXPECT_EQ(data.size, 2u);
  if (geteuid() != 0) // root may write anything
  {
    EXPECT_EQ(data.attrib, W32_A_RDONLY);
  }
  EXPECT_EQ(w32_findnext(search, &data), -1);
  w32_findclose(search);
  // Deleting Deep.TXT needs write permission on the folder that holds it, so the permission is
  // given back before the tree is cleaned up.
  std::filesystem::permissions("w32files/config/Sub", fs::perms::owner_write, fs::perm_options::add);

  // A pattern without a match and a folder that does not exist both give -1, so there is no search
  // to close.
  EXPECT_EQ(w32_findfirst("w32files/config/*.nothing", &data), -1);
  EXPECT_EQ(w32_findfirst("w32files/nofolder/*", &data), -1);
}

TEST_F(Win32Files, SectorSizeOfAnExistingFolderOnly)
{
  DWORD sectors = 0, bytes = 0, free_clusters = 0, total = 0;
  EXPECT_TRUE(GetDiskFreeSpaceA("W32FILES/", &sectors, &bytes, &free_clusters, &total));
  EXPECT_GT(bytes, 0u);
  EXPECT_TRUE(GetDiskFreeSpaceA(nullptr, &sectors, &bytes, &free_clusters, &total));
  EXPECT_FALSE(GetDiskFreeSpaceA("w32files/nofolder/", &sectors, &bytes, &free_clusters, &total));
}
