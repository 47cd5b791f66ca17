// A tool's input files: regular files are read whole; a FIFO (which would block), a device (which
// never ends), a folder or a missing name is refused at once with its name in the error.
#include <toolInput.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(ToolInput, OnlyRegularFilesAreRead)
{
  namespace fs = std::filesystem;
  fs::remove_all("in");
  fs::create_directories("in/folder");
  std::ofstream("in/text.blk", std::ios::binary) << std::string("a:i=1\n\0b", 9);
  std::ofstream("in/empty.blk");
  fs::create_symlink("text.blk", "in/link.blk");
  fs::create_symlink("/dev/zero", "in/zero.blk");
  ASSERT_EQ(mkfifo("in/pipe.blk", 0600), 0);
  struct Case
  {
    const char *path;
    bool ok;
    std::string bytes, error;
  } cases[] = {{"in/text.blk", true, std::string("a:i=1\n\0b", 9), ""}, {"in/empty.blk", true, "", ""},
    {"in/link.blk", true, std::string("a:i=1\n\0b", 9), ""}, {"in/zero.blk", false, "", "not a regular file"},
    {"/dev/zero", false, "", "not a regular file"}, {"in/pipe.blk", false, "", "not a regular file"},
    {"in/folder", false, "", "not a regular file"}, {"in/missing.blk", false, "", "No such file or directory"}};
  for (const Case &c : cases)
  {
    std::string bytes = "old", error;
    EXPECT_EQ(read_tool_input(c.path, bytes, error), c.ok) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    if (c.ok)
    {
      EXPECT_EQ(bytes, c.bytes) << c.path;
    }
  }
}
