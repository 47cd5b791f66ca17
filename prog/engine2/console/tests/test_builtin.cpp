#include "consoleFixture.h"

TEST_F(ConsoleTest, ConSetsTheHeightFromWordsAndPercents)
{
  struct Case
  {
    const char *line;
    float height;
  } cases[] = {{"con full", 1.f}, {"con h", 0.5f}, {"con MIN", 0.1f}, {"con 250", 1.f}, {"con 30", 0.3f},
    {"con -5", 0.3f}, {"con notanumber", 0.3f}, {"con", 0.3f}, {" \tcon  half  ", 0.5f}};
  for (const Case &c : cases)
  {
    EXPECT_TRUE(console::command(c.line)) << c.line;
    EXPECT_FLOAT_EQ(console::get_height(), c.height) << c.line;
    EXPECT_FLOAT_EQ(driver.height, c.height) << c.line;
  }
}

TEST_F(ConsoleTest, HelpReachesTheUsageOfAnyCommand)
{
  EXPECT_TRUE(console::command("help con"));
  EXPECT_EQ(driver.out, "\ncon {full|half|min|<percent>}");
  driver.out.clear();
  console::command("help");
  EXPECT_EQ(driver.out, "\nhelp <command>");
  driver.out.clear();
  console::command("help nosuch thing");
  EXPECT_EQ(driver.out, "\nNo help for command 'nosuch thing'");
}

TEST_F(ConsoleTest, SaveconClsAndConspeed)
{
  console::command("savecon");
  EXPECT_EQ(driver.out, "\nno filename specified");
  console::command("savecon out.txt extra");
  EXPECT_EQ(driver.savedTo, "out.txt");

  driver.lines = {"x"};
  console::command("CLS");
  EXPECT_TRUE(driver.lines.empty());

  driver.out.clear();
  console::command("conspeed");
  EXPECT_EQ(driver.out, "\nconspeed = 1400.0000 pixels/sec");
  console::command("conspeed -3");
  EXPECT_FLOAT_EQ(console::get_speed(), -3.f);
  console::command("conspeed 1400");
}

TEST_F(ConsoleTest, CmdlistFiltersByPrefixWithoutRegardToCase)
{
  console::command("cmdlist CO");
  EXPECT_EQ(driver.out, "\ncmdlist:\n  con\n  conspeed\ntotal 2 command(s)\n");
}

TEST_F(ConsoleTest, CmdlistSortsByByteValueAndListsDuplicates)
{
  static WordProcessor upper("Zed", 10), again("cls", 10);
  console::add_processor(&upper);
  console::add_processor(&again);
  console::command("cmdlist");
  EXPECT_EQ(driver.out.substr(0, 22), "\ncmdlist:\n  Zed\n  cls\n");
  EXPECT_NE(driver.out.find("\n  cls\n  cls\n"), std::string::npos);
  int listed = 0;
  for (size_t at = driver.out.find("\n  "); at != std::string::npos; at = driver.out.find("\n  ", at + 1))
    listed++;
  EXPECT_GE(listed, 8);
  EXPECT_NE(driver.out.find("\ntotal " + std::to_string(listed) + " command(s)\n"), std::string::npos);
}

TEST_F(ConsoleTest, BuiltinOffersItsNamesInOrder)
{
  ConsoleStrList names(string_allocator);
  names.append(clone_string("stale", string_allocator));
  console::get_command_list(names);
  ASSERT_GE(names.size(), 6);
  std::vector<std::string> first(names.begin(), names.begin() + 6);
  EXPECT_EQ(first, (std::vector<std::string>{"cls", "conspeed", "con", "help", "savecon", "cmdlist"}));
  console_free_strings(names);
}
