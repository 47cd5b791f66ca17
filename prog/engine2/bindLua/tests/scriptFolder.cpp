/*
 * Gives a test its own directory and makes it the current one until the object is destroyed.
 */
#include "scriptFolder.h"
#include <osApiWrappers/mvu_basePath.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

ScriptFolder::ScriptFolder()
{
  // The initialiser of a static runs once per process, so later tests do not add the base path
  // again.
  static const bool registered = add_base_path("");
  (void)registered;
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char &c : name)
    if (c == '/')
      c = '_';
  previous = fs::current_path().string();
  folder = (fs::current_path() / "folders" / name).string();
  // Files left by an earlier run are removed first, as they could satisfy a lookup that should
  // fail.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::current_path(folder);
}

// Going back matters for the next test, whose folder is placed below the current one. The files
// themselves stay on disk.
ScriptFolder::~ScriptFolder() { fs::current_path(previous); }

void ScriptFolder::write(const std::string &path, const std::string &text) const
{
  fs::path p = fs::path(folder) / path;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ScriptFolder::read(const std::string &path) const
{
  std::ifstream in(fs::path(folder) / path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
