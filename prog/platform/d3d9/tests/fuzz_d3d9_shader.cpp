// Shader byte code from outside data: decoding and translation must refuse what they cannot express,
// never read past the words given or crash.
#include "shader_bytecode.h"
#include "shaders.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::vector<DWORD> words(size / 4);
  if (!words.empty())
    std::memcpy(words.data(), data, words.size() * 4);
  if (words.empty())
    return 0;
  bool pixel = (words[0] >> 16) == 0xFFFF;
  d3d9gl::ParsedShader parsed;
  std::string error;
  if (!d3d9gl::parse_shader(words.data(), words.size(), pixel, parsed, error))
    return 0;
  if (pixel) {
    d3d9gl::PixelVariant variant;
    variant.cubeSamplers = uint8_t(size);
    d3d9gl::translate_pixel_shader(parsed, variant);
  } else {
    std::vector<d3d9gl::VertexInput> inputs;
    d3d9gl::translate_vertex_shader(parsed, d3d9gl::VertexVariant{uint8_t(size & 0x3F)}, inputs);
  }
  return 0;
}
