/*
 * Keeps one compiled stage per shader and variant, translating and compiling it on first use.
 * Vertex and pixel stages share stages_, so each mixes a different constant into its key. The
 * entry is made before translation, so a shader that cannot be translated is remembered and not
 * tried again.
 */
#include "shaders.h"

namespace d3d9gl {

const CompiledStage &ShaderCache::vertex(const ParsedShader &shader, const VertexVariant &variant,
                                         ProgramCache &programs)
{
  uint64_t key = hash_bytes(&variant, sizeof(variant), shader.hash ^ 0x5653);
  auto found = stages_.find(key);
  if (found != stages_.end())
    return found->second;
  CompiledStage &stage = stages_[key];
  std::string glsl = translate_vertex_shader(shader, variant, stage.inputs);
  if (!glsl.empty())
    stage.shader = programs.compile(GL_VERTEX_SHADER, glsl);
  return stage;
}

const CompiledStage &ShaderCache::pixel(const ParsedShader &shader, const PixelVariant &variant,
                                        ProgramCache &programs)
{
  // The key is built from these six values, so another variant field that alters the GLSL has to
  // be added here.
  uint8_t bytes[6] = {variant.epilogue.fog,          variant.epilogue.alphaFunc, variant.epilogue.srgbWrite,
                      variant.epilogue.fogFromDepth, variant.cubeSamplers,       variant.flatColors};
  uint64_t key = hash_bytes(bytes, sizeof(bytes), shader.hash ^ 0x5053);
  auto found = stages_.find(key);
  if (found != stages_.end())
    return found->second;
  CompiledStage &stage = stages_[key];
  std::string glsl = translate_pixel_shader(shader, variant);
  if (!glsl.empty())
    stage.shader = programs.compile(GL_FRAGMENT_SHADER, glsl);
  return stage;
}

}
