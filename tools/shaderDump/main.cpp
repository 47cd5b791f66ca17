// shaderDump: compiles a shader-dump source into a dump file, or writes the fuzz corpus.
//   shaderDump <source.blk | source folder> <out.shdump.bin>
//   shaderDump corpus <folder>
#include <shaderDump.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Runs one command: it writes the fuzz corpus, or reads a source file or folder into one text,
// compiles it and writes the resulting bytes. The output is opened only after compiling succeeds,
// so a source error leaves an existing dump untouched. Exit codes are 0 for success, 1 for a
// failure and 2 for wrong usage.
int main(int argc, char **argv)
{
  // Tested first, so a source really named "corpus" has to be given as "./corpus".
  if (argc == 3 && strcmp(argv[1], "corpus") == 0)
    return write_shader_dump_corpus(argv[2]) > 0 ? 0 : 1;
  if (argc != 3)
  {
    fprintf(stderr, "usage: shaderDump <source.blk | folder> <out.shdump.bin> | shaderDump corpus <folder>\n");
    return 2;
  }
  std::string text, error;
  std::string folder = argv[1];
  if (std::filesystem::is_directory(argv[1]))
  {
    if (!read_shader_source_folder(folder, text, error))
    {
      fprintf(stderr, "shaderDump: %s\n", error.c_str());
      return 1;
    }
  }
  else
  {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
      fprintf(stderr, "shaderDump: cannot read %s\n", argv[1]);
      return 1;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    // Listings are looked up beside the source file; a bare "game.blk" gives "", which stands for
    // the working folder.
    folder = std::filesystem::path(argv[1]).parent_path().string();
  }
  std::vector<uint8_t> bytes;
  if (!compile_shader_dump(text, folder, bytes, error))
  {
    fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::filesystem::path out(argv[2]);
  if (out.has_parent_path())
    std::filesystem::create_directories(out.parent_path());
  std::ofstream file(argv[2], std::ios::binary);
  if (!file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size())))
  {
    fprintf(stderr, "shaderDump: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
