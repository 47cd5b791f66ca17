/*
 * Compiles GLSL stages and links pairs of them into cached programs. Shaders made through
 * compile() are recorded so that clear() can delete them, and link() keys programs on the two
 * shader names. Both containers are emptied together because OpenGL may hand out a deleted name
 * again, which would then match a stale key. The destructor calls clear(), so a context must still
 * be current at that point.
 */
#include "programs.h"

#include <cstdio>

namespace d3d9gl {

uint64_t hash_bytes(const void *data, size_t size, uint64_t h)
{
  const uint8_t *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < size; i++) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

ProgramCache::~ProgramCache() { clear(); }

void ProgramCache::clear()
{
  for (auto &entry : programs_)
    glDeleteProgram(entry.second.program);
  for (GLuint s : shaders_)
    glDeleteShader(s);
  programs_.clear();
  shaders_.clear();
}

GLuint compile_glsl(GLenum type, const char *source)
{
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "d3d9: generated shader does not compile:\n%s\n%s\n", log, source);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint ProgramCache::compile(GLenum type, const std::string &source)
{
  GLuint shader = compile_glsl(type, source.c_str());
  if (shader)
    shaders_.push_back(shader);
  return shader;
}

const LinkedProgram *ProgramCache::link(const CompiledStage &vs, const CompiledStage &ps)
{
  if (!vs.shader || !ps.shader)
    return nullptr;
  // Vertex shader 5 with pixel shader 7 gives key 0x0000000500000007.
  uint64_t key = (uint64_t(vs.shader) << 32) | ps.shader;
  auto found = programs_.find(key);
  if (found != programs_.end())
    return found->second.program ? &found->second : nullptr;
  // Inserted before linking, so a failure leaves program 0 here and later calls return null
  // without linking again.
  LinkedProgram &lp = programs_[key];
  GLuint program = glCreateProgram();
  glAttachShader(program, vs.shader);
  glAttachShader(program, ps.shader);
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    std::fprintf(stderr, "d3d9: generated program does not link:\n%s\n", log);
    glDeleteProgram(program);
    return nullptr;
  }
  static const char *const kBlocks[] = {"D3DCommon", "D3DVsConsts", "D3DPsConsts", "D3DStages"};
  // The index b doubles as the binding point, so the order of kBlocks must match UniformBinding.
  for (GLuint b = 0; b < 4; b++) {
    GLuint index = glGetUniformBlockIndex(program, kBlocks[b]);
    if (index != GL_INVALID_INDEX)
      glUniformBlockBinding(program, index, b);
  }
  // glUniform1i writes to the current program; this one stays current on return.
  glUseProgram(program);
  for (int unit = 0; unit < 16; unit++) {
    char name[16];
    std::snprintf(name, sizeof(name), "d3d_s%d", unit);
    GLint loc = glGetUniformLocation(program, name);
    if (loc >= 0)
      glUniform1i(loc, unit);
  }
  lp.program = program;
  // Points into the caller's stage, which must therefore outlive the cached entry.
  lp.inputs = &vs.inputs;
  return &lp;
}

}
