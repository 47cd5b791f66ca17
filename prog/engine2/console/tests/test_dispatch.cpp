#include "consoleFixture.h"

namespace
{
// Processors are never removed: each test uses commands of its own.
std::vector<std::string> order;
struct OrderProcessor final : ConsoleProcessor
{
  OrderProcessor(const char *n, int priority) : ConsoleProcessor(priority), name(n) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &) override {}
  bool printHelp(const char **, int) override { return false; }
  bool processCommand(const char **argv, int) override
  {
    if (strcmp(argv[0], "ordertest") == 0)
      order.push_back(name);
    return false;
  }
  const char *name;
};
} // namespace

TEST_F(ConsoleTest, ProcessorsAreAskedByPriorityThenRegistrationOrder)
{
  static OrderProcessor a("a", 500), b("b", 500), c("c", 600);
  console::add_processor(&a);
  console::add_processor(&b);
  console::add_processor(&c);
  console::add_processor(&a); // listed once, moved behind its equals
  console::add_processor(nullptr);
  order.clear();
  EXPECT_FALSE(console::command("ordertest"));
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));

  a.priority = 700;
  console::add_processor(&a);
  order.clear();
  console::command("ordertest");
  EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(driver.out, "\nunknown command: 'ordertest'\nunknown command: 'ordertest'");
}

TEST_F(ConsoleTest, LinesSplitOnBlanksWithANullAfterTheWords)
{
  static WordProcessor p("splitme", 100);
  console::add_processor(&p);
  EXPECT_TRUE(console::command("  \tsplitme   One\r\ntwo  "));
  EXPECT_EQ(p.lastArgs, (std::vector<std::string>{"splitme", "One", "two"}));
  EXPECT_TRUE(p.nullAfterWords);
  EXPECT_EQ(driver.out, "");
}

TEST_F(ConsoleTest, EmptyOrBlankLinesAnswerFalseSilently)
{
  EXPECT_FALSE(console::command(nullptr));
  EXPECT_FALSE(console::command(""));
  EXPECT_FALSE(console::command(" \t \r\n"));
  EXPECT_FALSE(console::print_help(""));
  EXPECT_EQ(driver.out, "");
}

TEST_F(ConsoleTest, UnknownCommandPrintsTheWholeLine)
{
  EXPECT_FALSE(console::command("bogus 1 2"));
  EXPECT_EQ(driver.out, "\nunknown command: 'bogus 1 2'");
}

TEST_F(ConsoleTest, HelpOfABlankLineAsksWithNoWords)
{
  static WordProcessor p("helpless", 100);
  console::add_processor(&p);
  EXPECT_FALSE(console::print_help("   "));
  EXPECT_EQ(p.helpArgc, 0);
  EXPECT_EQ(driver.out, "\nNo help for command '   '");
}

TEST_F(ConsoleTest, PrintIsCutAt4095Characters)
{
  std::string long_text(5000, 'y');
  console::print("%s", long_text.c_str());
  EXPECT_EQ(driver.out, std::string(4095, 'y'));
}

TEST_F(ConsoleTest, WithoutDriverTextIsDropped)
{
  console::set_driver(nullptr, "null");
  console::print("lost");
  console::puts("lost");
  console::show();
  EXPECT_FALSE(console::isVisible());
  EXPECT_EQ(driver.out, "");
}

TEST_F(ConsoleTest, ANewDriverTakesTheOldLinesAndTheHeight)
{
  driver.lines = {"one", "two"};
  RecordingConsole next;
  console::set_driver(&next, "scripts/GUI/console.gui");
  EXPECT_EQ(driver.events.back(), "shutdown");
  EXPECT_EQ(next.events, std::vector<std::string>{"init scripts/GUI/console.gui"});
  EXPECT_EQ(next.lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_FLOAT_EQ(next.height, console::get_height());
  console::set_driver(nullptr, "null");
  EXPECT_EQ(next.events.back(), "shutdown");
  EXPECT_EQ(console::get_driver(), nullptr);
}

TEST(ConsoleConversions, BoolsIntsAndReals)
{
  struct Case
  {
    const char *text;
    bool value;
  } cases[] = {{"on", true}, {"YES", true}, {"True", true}, {"off", false}, {"No", false}, {"FALSE", false},
    {"0x10", true}, {"0", false}, {"07", true}, {"junk", false}};
  for (const Case &c : cases)
    EXPECT_EQ(console::to_bool(c.text), c.value) << c.text;
  EXPECT_EQ(console::to_int("0x1F"), 31);
  EXPECT_EQ(console::to_int("010"), 8);
  EXPECT_FLOAT_EQ(console::to_real("2.5"), 2.5f);
}
