// The level text's outside input: numbers the writer multiplies are bounded, section files are
// regular files only, and the tool's errors (its own and the data-block parser's) reach standard error.
#include <levelText.h>

#include <dataBlock/mvu_dataBlock.h>
#include <testing/mvu_fileText.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace
{
using mvu::file_text;
// The error text_level_bytes throws for the text; "" when it writes the level.
std::string level_error(const std::string &text)
{
  // The parse is checked apart from the write, so a message returned from here is the writer's
  // own. An exception of another type is not caught and fails the test.
  DataBlock blk;
  EXPECT_TRUE(blk.loadTextCopy(text.data(), int(text.size()), "level.blk"));
  try
  {
    EXPECT_FALSE(text_level_bytes(blk, 1, "in").empty());
    return "";
  }
  catch (const std::invalid_argument &e)
  {
    return e.what();
  }
}

// A level that stands by itself: one material and one node with a unit quad. The tests join it to
// the entry they try, so only that entry varies.
const char *const node = "material{ name:t=\"m\"; class:t=\"c\"; }\n"
                         "node{ name:t=\"n\"; material:t=\"m\"; quad{ p:p3=0,0,0; p:p3=1,0,0; p:p3=1,0,1; p:p3=0,0,1; } }\n";
} // namespace

TEST(LevelTextInput, CheckerCellsAreBoundedByTheTextureSize)
{
  // With size:i=8 the accepted ends are 1 and 8, with 0 and 9 just outside them; the last two
  // values are the ends of a 32-bit int.
  struct Case
  {
    const char *checker;
    const char *error;
  } cases[] = {{"1", ""}, {"8", ""}, {"0", "checker out of 1..8"}, {"-1", "checker out of 1..8"},
    {"9", "checker out of 1..8"}, {"2147483647", "checker out of 1..8"}, {"-2147483648", "checker out of 1..8"}};
  for (const Case &c : cases)
    EXPECT_EQ(level_error(std::string("texture{ name:t=\"t\"; size:i=8; checker:i=") + c.checker + "; }\n" + node), c.error)
      << c.checker;
}

TEST(LevelTextInput, SectionFilesAreRegularFiles)
{
  namespace fs = std::filesystem;
  // mkfifo and create_symlink fail on a name that exists, so what an earlier run left has to go
  // first.
  fs::remove_all("in");
  fs::create_directories("in");
  std::ofstream("in/grass.bin") << "grass";
  std::ofstream("in/empty.bin");
  // Nothing writes to this pipe, and a plain open for reading waits for a writer: opened before
  // its type is checked, it would hang the test.
  ASSERT_EQ(mkfifo("in/pipe.bin", 0600), 0);
  // Reading /dev/zero never reaches an end. Through the link, the check has to judge the target.
  fs::create_symlink("/dev/zero", "in/zero.bin");
  struct Case
  {
    const char *file;
    const char *error; // part of the error; "" when the level is written
  } cases[] = {{"grass.bin", ""}, {"/dev/zero", "not a regular file"}, {"zero.bin", "not a regular file"},
    {"pipe.bin", "not a regular file"}, {"missing.bin", "No such file"}, {"empty.bin", "empty"}};
  for (const Case &c : cases)
  {
    const std::string error = level_error(std::string(node) + "section{ tag:t=\"grsL\"; file:t=\"" + c.file + "\"; }\n");
    if (!*c.error)
      EXPECT_EQ(error, "") << c.file;
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
  }
}

TEST(LevelTextInput, TheToolReportsOnStandardError)
{
  namespace fs = std::filesystem;
  fs::remove_all("tool");
  fs::create_directories("tool");
  std::ofstream("tool/syntax.blk") << "texture{ name:q=\"t\"; }\n";
  std::ofstream("tool/checker.blk") << "texture{ name:t=\"t\"; size:i=8; checker:i=2147483647; }\n" << node;
  ASSERT_EQ(mkfifo("tool/pipe.blk", 0600), 0);
  struct Case
  {
    const char *source;
    const char *error; // part of standard error
  } cases[] = {{"syntax.blk", "unknown type"}, {"checker.blk", "checker out of 1..8"}, {"pipe.blk", "not a regular file"},
    {"missing.blk", "No such file"}};
  for (const Case &c : cases)
  {
    // The tool runs inside its folder, so bare names resolve there. Only standard error goes to
    // err.txt; a message on standard output would not be found below.
    const std::string command = std::string("cd tool && \"") + LEVEL_WRITER_TOOL + "\" text " + c.source + " out.dbld 2>err.txt";
    const int status = std::system(command.c_str());
    // The shell also returns non-zero when the tool can't start, so the message is checked as
    // well.
    EXPECT_NE(status, 0) << c.source;
    const std::string err = file_text("tool/err.txt");
    EXPECT_NE(err.find(c.error), std::string::npos) << c.source << ": " << err;
    EXPECT_FALSE(fs::exists("tool/out.dbld")) << c.source;
  }
}
