// Console output kept for the checks, and a settings.blk written into the test's folder.
#pragma once
#include <console/mvu_console.h>
#include <osApiWrappers/mvu_basePath.h>
#include <fstream>
#include <iterator>
#include <string>

struct KeptConsole final : ConsoleDriver
{
  void init(const char *) override {}
  void shutdown() override {}
  void puts(const char *text) override { out += text; }
  void show() override {}
  void hide() override {}
  bool isVisible() override { return false; }
  float getHeight() override { return 0; }
  void setHeight(float) override {}
  void saveToFile(const char *) override {}
  void getLines(ConsoleStrList &) override {}
  void setLines(const ConsoleStrList &) override {}
  std::string out;
};

inline void write_test_file(const char *name, const std::string &bytes)
{
  std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string read_test_file(const char *name)
{
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's folder as the one search folder, and the console kept.
struct SceneFileTest
{
  SceneFileTest()
  {
    add_base_path("");
    console::set_driver(&console, "test");
  }
  ~SceneFileTest() { console::set_driver(nullptr, "null"); }
  KeptConsole console;
};
