// A source folder read as one text: "game.blk" (registers, globals, the first classes) first, then
// every other ".blk" file in name order, so each subsystem keeps its classes in a file of its own.
#include <shaderDump.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

bool read_shader_source_folder(const std::string &folder, std::string &text, std::string &error)
{
  namespace fs = std::filesystem;
  std::vector<fs::path> parts;
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".blk" && e.path().filename() != "game.blk")
      parts.push_back(e.path());
  if (ec)
  {
    error = "cannot list " + folder;
    return false;
  }
  std::sort(parts.begin(), parts.end());
  parts.insert(parts.begin(), fs::path(folder) / "game.blk");
  std::ostringstream all;
  for (const fs::path &p : parts)
  {
    std::ifstream in(p, std::ios::binary);
    if (!in)
    {
      error = "cannot read " + p.string();
      return false;
    }
    all << in.rdbuf() << '\n';
  }
  text = all.str();
  return true;
}

std::string read_shader_source_folder(const std::string &folder)
{
  std::string text, error;
  if (!read_shader_source_folder(folder, text, error))
    throw std::runtime_error(error);
  return text;
}
