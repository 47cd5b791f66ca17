// Any words that list with an end token assemble back to the same words.
#include <shaderAsm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::vector<uint32_t> words(size / 4);
  if (!words.empty())
    std::memcpy(words.data(), data, words.size() * 4);
  std::string listing = disassemble_shader(words);
  if (listing.find("\nend\n") == std::string::npos)
    return 0;
  std::vector<uint32_t> again;
  std::string error;
  if (!assemble_shader(listing, again, error) || again != words)
  {
    std::fprintf(stderr, "listing does not assemble back (%s):\n%s", error.c_str(), listing.c_str());
    std::abort();
  }
  return 0;
}
