// OpenGL shader objects and linked programs: compiled once from generated GLSL and cached.
#pragma once

#include "include/d3d9types.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace d3d9gl {

// A vertex attribute a program reads: its location and the declaration usage it stands for.
struct VertexInput {
  UINT location;
  BYTE usage;
  BYTE usageIndex;
};

struct CompiledStage {
  GLuint shader = 0;
  std::vector<VertexInput> inputs; // vertex stage only
};

struct LinkedProgram {
  GLuint program = 0;
  const std::vector<VertexInput> *inputs = nullptr;
};

// Uniform-block binding points shared by every generated program.
enum UniformBinding : GLuint { UB_COMMON = 0, UB_VS_CONSTS = 1, UB_PS_CONSTS = 2, UB_STAGES = 3 };

// A GLSL stage compiled; 0, with the log and source on standard error, when it does not compile.
GLuint compile_glsl(GLenum type, const char *source);

// Texture units: samplers s0..s15 use units 0..15.
class ProgramCache {
public:
  ~ProgramCache();
  // Null shader (0) when the source does not compile; the log goes to standard error once.
  GLuint compile(GLenum type, const std::string &source);
  const LinkedProgram *link(const CompiledStage &vs, const CompiledStage &ps);
  void clear();

private:
  std::unordered_map<uint64_t, LinkedProgram> programs_;
  std::vector<GLuint> shaders_;
};

// 64-bit FNV-1a, used for byte-code and state keys.
uint64_t hash_bytes(const void *data, size_t size, uint64_t start = 0xcbf29ce484222325ull);

}
