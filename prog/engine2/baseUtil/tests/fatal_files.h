// Small file helpers for the fatal-path tests, which run in their own scratch folder.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

inline std::string read_file(const char *name)
{
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const char *name, const char *text) { std::ofstream(name) << text; }
inline bool file_exists(const char *name) { return access(name, F_OK) == 0; }
