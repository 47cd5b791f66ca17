/*
 * Records what the script system sends to the console and the screen, so that tests can compare it
 * afterwards. Console output and commands pass through the real console into a driver and a
 * processor defined here, which append to fake_neighbours. Screen messages and GUI registration
 * are replaced by functions of the same name. Tests call reset_fake_neighbours before creating a
 * state.
 */
#include "fakeNeighbours.h"
#include "../engineNeighbours.h"
#include <bindLua/mvu_scriptSys.h>
#include <console/mvu_console.h>
#include <lua.hpp>

FakeNeighbours fake_neighbours;

namespace
{
// Each text is recorded with the script folder current at the time: "puts:text@folder".
struct RecordingConsole final : ConsoleDriver
{
  void init(const char *) override {}
  void shutdown() override {}
  void puts(const char *text) override
  {
    // The folder is read during the call, since it changes again when the running file ends.
    fake_neighbours.calls.push_back(std::string("puts:") + text + "@" + lua_current_script_folder_text());
  }
  void show() override
  {
    visible = true;
    fake_neighbours.calls.push_back("show");
  }
  void hide() override
  {
    visible = false;
    fake_neighbours.calls.push_back("hide");
  }
  bool isVisible() override { return visible; }
  float getHeight() override { return 0.f; }
  void setHeight(float) override {}
  void saveToFile(const char *) override {}
  void getLines(ConsoleStrList &) override {}
  void setLines(const ConsoleStrList &) override {}
  bool visible = false;
};

// Takes every command: "command:word word".
struct RecordingProcessor final : ConsoleProcessor
{
  RecordingProcessor() : ConsoleProcessor(0) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &) override {}
  bool printHelp(const char **, int) override { return false; }
  bool processCommand(const char **argv, int argc) override
  {
    std::string line = "command:";
    // Words are joined by single spaces, so the original spacing is not recorded.
    for (int i = 0; i < argc; i++)
      line += (i ? " " : "") + std::string(argv[i]);
    fake_neighbours.calls.push_back(line);
    return true;
  }
};

RecordingConsole recording_console;
RecordingProcessor recording_processor;
} // namespace

void reset_fake_neighbours()
{
  fake_neighbours = FakeNeighbours();
  // Visibility lives in the driver, outside the record replaced above, and would otherwise carry
  // over into the next test.
  recording_console.visible = false;
  if (console::get_driver() != &recording_console)
    console::set_driver(&recording_console, "");
  console::add_processor(&recording_processor);
}

void add_screen_message(const char *text, ScreenMessageKeepAlive, int, E3DCOLOR color)
{
  // A null text is recorded as empty, as std::string cannot be built from null.
  fake_neighbours.screenMessages.emplace_back(text ? text : "", color.u);
}

int __registerGUIFunctions(lua_State *)
{
  fake_neighbours.guiRegistrations++;
  return 0;
}
