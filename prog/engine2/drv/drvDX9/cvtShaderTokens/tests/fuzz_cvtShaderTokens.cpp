// Any token array either ends in the converters' fatal error or gives byte code whose every word forms part of an
// instruction of its version (declarations aside whose usage has no name). The first byte picks the converter.
#include <drv/mvu_cvtShaderTokens.h>
#include <testing/mvu_testing.h>

#include <shaderAsm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1)
    return 0;
  bool vertex = data[0] & 1;
  std::vector<int32_t> tokens((size - 1) / 4);
  if (!tokens.empty())
    std::memcpy(tokens.data(), data + 1, tokens.size() * 4);
  mvu::FatalThrowScope scope;
  int count = 0;
  const uint32_t *words;
  try
  {
    words = vertex ? convert_vpr_program(tokens.data(), int(tokens.size()), &count)
                   : convert_fsh_program(tokens.data(), int(tokens.size()), &count);
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  std::string problem;
  std::string listing = disassemble_shader(words, size_t(count), &problem);
  // dcl keeps any four-bit usage; the listing names only the fourteen of the format
  if (!problem.empty() && problem.find("unknown usage") == std::string::npos)
  {
    std::fprintf(stderr, "converted words do not list (%s):\n%s", problem.c_str(), listing.c_str());
    std::abort();
  }
  return 0;
}
