// A script folder made by a test: a fresh folder per test, current while the test runs, searched
// through the one empty base-folder entry (names as given, relative to the current folder).
#pragma once
#include <string>

class ScriptFolder
{
public:
  ScriptFolder();
  ~ScriptFolder();
  // Writes a file (folders made as needed) under the folder.
  void write(const std::string &path, const std::string &text) const;
  // The contents of a file under the folder; "" when there is none.
  std::string read(const std::string &path) const;

private:
  std::string previous, folder;
};
