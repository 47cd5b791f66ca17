// Writes the compiled-closure part of fuzz_squirrel's starting corpus from the conformance
// scripts: each script compiled to a closure stream, and the script followed by a NUL (compile,
// write, damage, read back) with a few damaged bytes spread over the stream.
#include <squirrel.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
SQInteger appendOutput(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  static_cast<std::string*>(up)->append(static_cast<const char*>(buf), size_t(size));
  return size;
}

void writeFile(const std::filesystem::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

// The compiled closure of a script, empty when it cannot be written (enum tables as values).
std::string compiled(const std::string& src, const std::string& name) {
  HSQUIRRELVM v = sq_open(1024);
  std::string bytes;
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), SQInteger(src.size()), name.c_str(), SQFalse)) &&
      SQ_FAILED(sq_writeclosure(v, appendOutput, &bytes)))
    bytes.clear();
  sq_close(v);
  return bytes;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: squirrel_fuzz_corpus <script folder> <corpus folder>\n";
    return 2;
  }
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(argv[1])) {
    if (e.path().extension() != ".nut") continue;
    std::stringstream ss;
    ss << std::ifstream(e.path(), std::ios::binary).rdbuf();
    std::string src = ss.str(), stem = e.path().stem().string();
    std::string bytes = compiled(src, stem);
    if (bytes.empty()) continue;
    writeFile(fs::path(argv[2]) / (stem + ".cnut"), bytes);
    std::string damaged = src + '\0';
    for (size_t k = 1; k <= 3; k++) {
      size_t at = bytes.size() * k / 4;
      damaged += char(at & 0xFF);
      damaged += char((at >> 8) & 0xFF);
      damaged += char(0x80);
    }
    writeFile(fs::path(argv[2]) / (stem + ".damaged"), damaged);
  }
  return 0;
}
