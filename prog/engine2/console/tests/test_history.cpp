#include "consoleFixture.h"
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <filesystem>
#include <stdio.h>
#include <unistd.h>

namespace
{
struct History : ConsoleTest
{
  void SetUp() override
  {
    unlink("console_cmd.blk");
    ConsoleTest::SetUp();
  }
  static std::vector<std::string> back(int n)
  {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
      out.push_back(console::get_prev_command());
    return out;
  }
  static std::vector<std::string> forward(int n)
  {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
      out.push_back(console::get_next_command());
    return out;
  }
};
} // namespace

TEST_F(History, DuplicatesMoveToTheFrontAndTheOldestGoesPast32)
{
  console::add_history_command("a");
  console::add_history_command("b");
  console::add_history_command("a");
  console::add_history_command("");
  console::add_history_command(nullptr);
  EXPECT_EQ(console::history_count(), 2);
  EXPECT_EQ(back(3), (std::vector<std::string>{"a", "b", ""}));

  for (int i = 0; i < 33; i++)
    console::add_history_command(std::to_string(i).c_str());
  EXPECT_EQ(console::history_count(), 32);
  EXPECT_EQ(forward(1), std::vector<std::string>{"1"}); // "0" was dropped
}

TEST_F(History, CursorCyclesThroughTheEntriesAndOneEmptyPlace)
{
  console::add_history_command("y");
  console::add_history_command("x");
  EXPECT_EQ(back(4), (std::vector<std::string>{"x", "y", "", "x"}));
  console::add_history_command("x"); // a new line resets the cursor
  EXPECT_EQ(forward(4), (std::vector<std::string>{"y", "x", "", "y"}));
}

TEST_F(History, SavedOnHideAndLoadedAtStartup)
{
  console::add_history_command("con half");
  console::add_history_command("help con");
  console::hide();
  DataBlock blk;
  ASSERT_TRUE(blk.load("console_cmd.blk"));
  ASSERT_EQ(blk.paramCount(), 2);
  EXPECT_STREQ(blk.getParamName(0), "cmd");
  EXPECT_STREQ(blk.getStr(0), "help con");
  EXPECT_STREQ(blk.getStr(1), "con half");

  console::startup();
  EXPECT_EQ(back(2), (std::vector<std::string>{"help con", "con half"}));
}

TEST_F(History, EmptyHistoryLeavesTheFileAlone)
{
  DataBlock blk;
  blk.addStr("cmd", "kept");
  blk.saveToTextFile("console_cmd.blk");
  console::load_history();
  console::load_history(); // loading empties first: one entry
  EXPECT_EQ(console::history_count(), 1);
  DataBlock none;
  none.saveToTextFile("console_cmd.blk");
  console::load_history();
  EXPECT_EQ(console::history_count(), 0);
  blk.saveToTextFile("console_cmd.blk");
  console::hide();
  DataBlock again;
  ASSERT_TRUE(again.load("console_cmd.blk"));
  EXPECT_STREQ(again.getStr("cmd", ""), "kept");
}

TEST_F(History, LoadTakesTheFirst32StringCmdsOnly)
{
  DataBlock blk;
  blk.addInt("cmd", 5);
  blk.addStr("other", "skip");
  blk.addStr("cmd", "");
  blk.addNewBlock("sub")->addStr("cmd", "nested");
  for (int i = 0; i < 40; i++)
    blk.addStr("cmd", std::to_string(i).c_str());
  blk.saveToTextFile("console_cmd.blk");
  console::load_history();
  EXPECT_EQ(console::history_count(), 32);
  EXPECT_EQ(back(3), (std::vector<std::string>{"", "0", "1"})); // the empty text is kept as an entry
  console::load_history();
  EXPECT_EQ(forward(1), std::vector<std::string>{"30"});
}

TEST_F(History, MissingFileGivesAnEmptyHistory)
{
  console::add_history_command("gone");
  console::load_history();
  EXPECT_EQ(console::history_count(), 0);
  EXPECT_EQ(console::get_prev_command(), std::string(""));
}

TEST_F(History, DamagedFileGivesAnEmptyHistoryAndFatalErrorsStayFatal)
{
  struct Case
  {
    std::string text;
    int entries; // an unclosed block at the end still keeps what came before it
  } cut[] = {
    {"cmd:t=\"help con\"\ncmd:t=\"con ha", 0},
    {"cmd:t=\"a\"\ncmd:t", 0},
    {"cmd:t=\"a\"\ncmd:t=", 0},
    {std::string("blk \x01\x00\x00\x00\xff", 9), 0},
    {"cmd:t=\"a\"\nsub{\ncmd:t=\"b\"\n", 1},
  };
  for (const Case &c : cut)
  {
    FILE *f = fopen("console_cmd.blk", "wb");
    fwrite(c.text.data(), 1, c.text.size(), f);
    fclose(f);
    console::add_history_command("old");
    console::startup();
    EXPECT_EQ(console::history_count(), c.entries) << c.text;
    EXPECT_EQ(console::get_prev_command(), std::string(c.entries ? "a" : ""));
  }
  EXPECT_THAT(mvu::fatal_text_of([] { MVU_FATAL("still fatal"); }), testing::EndsWith("still fatal"));
}

TEST_F(History, SaveReplacesTheFileWholeOrKeepsTheOldOne)
{
  console::add_history_command("first");
  console::hide();
  EXPECT_FALSE(std::filesystem::exists("console_cmd.blk.new"));
  console::add_history_command("second");
  struct Case
  {
    const char *what;
    void (*plant)();
  } failures[] = {
    {"no room", [] { std::filesystem::create_symlink("/dev/full", "console_cmd.blk.new"); }},
    {"cannot create", [] { std::filesystem::create_directory("console_cmd.blk.new"); }},
  };
  for (const Case &c : failures)
  {
    c.plant();
    console::hide();
    std::filesystem::remove("console_cmd.blk.new");
    console::load_history();
    EXPECT_EQ(back(2), (std::vector<std::string>{"first", ""})) << c.what;
    console::add_history_command("second");
  }
  console::hide();
  console::load_history();
  EXPECT_EQ(back(2), (std::vector<std::string>{"second", "first"}));
  EXPECT_FALSE(std::filesystem::exists("console_cmd.blk.new"));
}
