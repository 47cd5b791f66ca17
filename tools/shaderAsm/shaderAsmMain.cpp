// shaderasm: assembles a listing into a little-endian byte-code file, or lists a byte-code file.
#include <shaderAsm.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
// Converts between text listings and files of 32-bit words for the command line. Both directions
// load the whole input through read_file, in binary mode so that no byte is translated, and hand
// it to the shaderAsm library. The exit status is 0 on success, 1 when a file or its content is
// refused and 2 for wrong arguments.
bool read_file(const char *path, std::string &data)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream text;
  text << in.rdbuf();
  data = text.str();
  return true;
}

int assemble_file(const char *inPath, const char *outPath)
{
  std::string text, error;
  if (!read_file(inPath, text))
  {
    std::fprintf(stderr, "cannot read %s\n", inPath);
    return 1;
  }
  std::vector<uint32_t> words;
  if (!assemble_shader(text, words, error))
  {
    std::fprintf(stderr, "%s: %s\n", inPath, error.c_str());
    return 1;
  }
  std::string bytes;
  // Low byte first whatever the host's order: 0xFFFF0200 goes out as 00 02 FF FF.
  for (uint32_t word : words)
    for (int k = 0; k < 4; k++)
      bytes += char(word >> (8 * k) & 0xFF);
  std::ofstream out(outPath, std::ios::binary);
  if (!out.write(bytes.data(), std::streamsize(bytes.size())))
  {
    std::fprintf(stderr, "cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

int list_file(const char *inPath)
{
  std::string bytes;
  if (!read_file(inPath, bytes) || bytes.size() % 4 != 0)
  {
    std::fprintf(stderr, "cannot read %s as 32-bit words\n", inPath);
    return 1;
  }
  std::vector<uint32_t> words(bytes.size() / 4);
  // The uint8_t cast keeps a negative char from filling the higher bytes with ones.
  for (size_t i = 0; i < words.size(); i++)
    for (int k = 0; k < 4; k++)
      words[i] |= uint32_t(uint8_t(bytes[4 * i + k])) << (8 * k);
  std::string problem;
  std::cout << disassemble_shader(words, &problem);
  // The listing is already printed, so stdout can hold output although the status is 1.
  if (!problem.empty())
    std::fprintf(stderr, "%s: %s\n", inPath, problem.c_str());
  return problem.empty() ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "-a" && argc == 4)
    return assemble_file(argv[2], argv[3]);
  if (mode == "-d" && argc == 3)
    return list_file(argv[2]);
  std::fprintf(stderr, "usage: shaderasm -a listing.asm out.bin | shaderasm -d in.bin\n");
  return 2;
}
