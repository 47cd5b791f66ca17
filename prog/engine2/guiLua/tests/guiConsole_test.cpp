// The console window on the demo's console.gui: building it, sliding in and out, the toggle key and
// its reversal, the grave key kept out of the edit line, typing a command, the line limit, the height
// and the lines carried over a driver change.
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiConsole.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_files.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr int KEY_GRAVE = 41, KEY_F1 = 59;

struct CommandLog final : ConsoleProcessor
{
  CommandLog() : ConsoleProcessor(5000) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &) override {}
  bool printHelp(const char **, int) override { return false; }
  bool processCommand(const char **argv, int argc) override
  {
    std::string line;
    for (int i = 0; i < argc; i++)
      line += (i ? " " : "") + std::string(argv[i]);
    lines.push_back(line);
    return true;
  }
  std::vector<std::string> lines;
};
CommandLog command_log;

// A driver that only keeps lines, to change drivers with.
struct LineDriver final : ConsoleDriver
{
  void init(const char *) override {}
  void shutdown() override {}
  void puts(const char *) override {}
  void show() override {}
  void hide() override {}
  bool isVisible() override { return false; }
  float getHeight() override { return 0; }
  void setHeight(float) override {}
  void saveToFile(const char *) override {}
  void getLines(ConsoleStrList &lines) override
  {
    for (const std::string &s : kept)
      lines.append(clone_string(s.c_str(), string_allocator));
  }
  void setLines(const ConsoleStrList &lines) override
  {
    kept.clear();
    for (const char *s : lines)
      kept.push_back(s ? s : "");
  }
  std::vector<std::string> kept;
};

void bind_toggle(int key)
{
  DataBlock blk;
  DataBlock *e = blk.addBlock("event");
  e->addStr("name", "system/toggleConsole");
  DataBlock *b = e->addBlock("shortcut")->addBlock("button");
  b->addInt("deviceId", 2);
  b->addInt("buttonId", key);
  load_shortcuts(blk);
}

class GuiConsole : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    static const bool paths = add_base_path("") && add_base_path(DEMO_DATA_FOLDER);
    (void)paths;
    console::add_processor(&command_log);
  }
  void SetUp() override
  {
    bind_toggle(KEY_GRAVE);
    window = create_gui_os_window(reinterpret_cast<HWND>(uintptr_t(64)));
    window->screen = GuiScreenInfo{800, 600, 8, 12};
    set_main_gui_os_window(window);
    window->rootNode->recalcLayout();
    console::set_driver(get_gui_console(), "scripts/GUI/console.gui");
    command_log.lines.clear();
  }
  void TearDown() override
  {
    console::set_driver(nullptr, "null");
    set_main_gui_os_window(nullptr);
    destroy_all_gui_os_windows();
  }
  void step(float dt = 0.01f)
  {
    TimeStepEvent e(dt);
    window->rootNode->handleEvent(e, nullptr);
  }
  // A key through the window as the input routing sends it.
  int key(int code, bool down)
  {
    StdPcInputEvent e(GUI_KEYBOARD_EVENT, down ? KEYBOARD_DOWN_EVENT : KEYBOARD_UP_EVENT, code, window->id, nullptr, nullptr, false);
    return window->handleEvent(e, nullptr);
  }
  void press(int code)
  {
    key(code, true);
    key(code, false);
  }
  int steps_until_rest()
  {
    int n = 0;
    while (gui_console_direction() != 0 && n < 1000)
      step(), n++;
    return n;
  }
  GuiOsWindow *window = nullptr;
};
} // namespace

TEST_F(GuiConsole, StartsAboveTheScreenAndHidesAtTheFirstStep)
{
  ASSERT_NE(gui_console_root(), nullptr);
  ASSERT_NE(gui_console_list(), nullptr);
  EXPECT_EQ(gui_console_direction(), -1);
  step();
  EXPECT_EQ(gui_console_direction(), 0);
  EXPECT_FALSE(console::isVisible());
}

TEST_F(GuiConsole, OpensIn22StepsOfTenMillisecondsAndFocusesTheEditLine)
{
  get_gui_console()->setHeight(0.5f);
  step();
  EXPECT_FLOAT_EQ(get_gui_console()->getHeight(), 300);
  console::show();
  EXPECT_TRUE(console::isVisible());
  EXPECT_EQ(get_keyboard_focus(), gui_console_edit());
  EXPECT_FLOAT_EQ(gui_console_position(), -300);
  EXPECT_EQ(steps_until_rest(), 22); // 300 pixels at 1400 per second: 0.214 s
  EXPECT_FLOAT_EQ(gui_console_position(), 0);
  EXPECT_FLOAT_EQ(gui_console_root()->rect.top, 0);
  console::hide();
  EXPECT_NE(get_keyboard_focus(), gui_console_edit());
  EXPECT_EQ(steps_until_rest(), 22);
  EXPECT_FALSE(console::isVisible());
}

TEST_F(GuiConsole, TheToggleKeyReversesASlide)
{
  step();
  press(KEY_GRAVE);
  EXPECT_EQ(gui_console_direction(), 1);
  step(), step(), step();
  const float opening = gui_console_position();
  press(KEY_GRAVE); // while sliding in: closes from where it is
  EXPECT_EQ(gui_console_direction(), -1);
  EXPECT_FLOAT_EQ(gui_console_position(), opening);
  step();
  press(KEY_GRAVE); // while sliding out: opens again
  EXPECT_EQ(gui_console_direction(), 1);
  steps_until_rest();
  press(KEY_GRAVE); // shown: closes
  EXPECT_EQ(gui_console_direction(), -1);
}

TEST_F(GuiConsole, TypedCommandRunsOnEnterAndTheGraveKeyNeverTypes)
{
  bind_toggle(KEY_F1); // the grave key is kept out of the line even when it toggles nothing
  step();
  console::show();
  steps_until_rest();
  for (int code : {33, 24, 47, KEY_GRAVE, 57, 6, 11}) // f o v ` space 5 0
    press(code);
  EXPECT_EQ(key(KEY_GRAVE, true), 1);
  EXPECT_STREQ(gui_console_edit()->getName(), "edConsole");
  press(28);
  ASSERT_EQ(command_log.lines.size(), 1u);
  EXPECT_EQ(command_log.lines[0], "fov 50");
  press(KEY_F1);
  EXPECT_EQ(gui_console_direction(), -1);
}

TEST_F(GuiConsole, TypedCommandsAreKeptInTheHistoryFile)
{
  step();
  console::show();
  for (int code : {20, 18, 31, 20, 28}) // t e s t Enter
    press(code);
  press(KEY_GRAVE); // closing saves the history
  console::load_history(); // as the next start reads it
  ASSERT_GE(console::history_count(), 1);
  EXPECT_STREQ(console::get_prev_command(), "test");
  EXPECT_TRUE(file_exists("console_cmd.blk"));
}

TEST_F(GuiConsole, KeepsTheNewest100Lines)
{
  console::clear();
  for (int i = 0; i < 101; i++)
    console::print("line %d\n", i);
  GuiConsoleList *l = gui_console_list();
  // 101 lines and the empty newest one the next output continues: the two oldest went.
  ASSERT_EQ(l->count(), 100);
  EXPECT_STREQ(l->item(0), "line 2");
  EXPECT_STREQ(l->item(98), "line 100");
  EXPECT_STREQ(l->item(99), "");
  console::print("tail");
  EXPECT_STREQ(l->item(99), "tail");
}

TEST_F(GuiConsole, LinesSurviveADriverChange)
{
  console::clear();
  console::print("first\nsecond");
  LineDriver other;
  console::set_driver(&other, "");
  EXPECT_EQ(other.kept, (std::vector<std::string>{"first", "second"}));
  other.kept = {"carried", ""};
  EXPECT_EQ(window->rootNode->children.size(), 0); // the panel went with its script's state
  console::set_driver(get_gui_console(), "scripts/GUI/console.gui");
  ASSERT_EQ(gui_console_list()->count(), 2);
  EXPECT_STREQ(gui_console_list()->item(0), "carried");
  EXPECT_EQ(window->rootNode->children.size(), 2); // consoleHandler and consoleRoot, once
}
