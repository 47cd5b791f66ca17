// A console driver that keeps what it is told, and a processor that knows a few commands.
#pragma once
#include <console/mvu_console.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

struct RecordingConsole final : ConsoleDriver
{
  void init(const char *p) override { events.push_back(std::string("init ") + p); }
  void shutdown() override { events.push_back("shutdown"); }
  void puts(const char *text) override { out += text; }
  void show() override { visible = true; }
  void hide() override { visible = false; }
  bool isVisible() override { return visible; }
  float getHeight() override { return height; }
  void setHeight(float h) override { height = h; }
  void saveToFile(const char *name) override { savedTo = name; }
  void getLines(ConsoleStrList &list) override
  {
    for (const std::string &l : lines)
      list.append(clone_string(l.c_str(), string_allocator));
  }
  void setLines(const ConsoleStrList &list) override
  {
    lines.clear();
    for (const char *l : list)
      lines.push_back(l);
    setLinesCalls++;
  }

  std::string out, savedTo;
  std::vector<std::string> events, lines;
  bool visible = false;
  float height = -1.f;
  int setLinesCalls = 0;
};

struct ConsoleTest : ::testing::Test
{
  void SetUp() override
  {
    add_base_path(""); // the history file is found through the search folders
    console::startup();
    console::set_driver(&driver, "test");
    driver.out.clear();
  }
  void TearDown() override { console::set_driver(nullptr, "null"); }
  RecordingConsole driver;
};

struct WordProcessor final : ConsoleProcessor
{
  WordProcessor(const char *w, int priority) : ConsoleProcessor(priority), word(w) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &list) override { list.append(clone_string(word, string_allocator)); }
  bool printHelp(const char **argv, int argc) override
  {
    helpArgc = argc;
    return argc > 0 && strcmp(argv[0], word) == 0;
  }
  bool processCommand(const char **argv, int argc) override
  {
    asked++;
    if (strcmp(argv[0], word) != 0)
      return false;
    lastArgs.assign(argv, argv + argc);
    nullAfterWords = argv[argc] == nullptr;
    return true;
  }
  const char *word;
  int asked = 0, helpArgc = -1;
  bool nullAfterWords = false;
  std::vector<std::string> lastArgs;
};
