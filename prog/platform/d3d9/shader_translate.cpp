#include "shaders.h"

namespace d3d9gl {

std::string translate_vertex_shader(const ParsedShader &, const VertexVariant &, std::vector<VertexInput> &)
{
  return {};
}

std::string translate_pixel_shader(const ParsedShader &, const PixelVariant &) { return {}; }

}
