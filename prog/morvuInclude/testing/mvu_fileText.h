// Test helper: a whole file's bytes as a string (empty when it does not open), for checks of what a
// program or a tool wrote.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace mvu
{
inline std::string file_text(const char *path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
} // namespace mvu
