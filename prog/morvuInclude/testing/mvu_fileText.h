// Test helper: a whole file's bytes as a string (empty when it does not open), for checks of what a
// program or a tool wrote; and a file written whole, its folders made first, for fixtures and fuzz
// inputs that a reader takes by name.
#pragma once
#include <filesystem>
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

inline void write_file_text(const std::string &path, const std::string &bytes)
{
  const std::filesystem::path p(path);
  if (p.has_parent_path())
    std::filesystem::create_directories(p.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace mvu
