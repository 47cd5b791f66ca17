/*
 * Applies the ramp as a full-screen pass over a copy of the image. set reduces the ramp to an
 * 8-bit table without touching OpenGL; apply calls build, which creates the objects on first need
 * and uploads a changed table, then copies the image and draws it back through the table. destroy
 * drops the OpenGL objects but keeps the table, so a later apply can rebuild them.
 */
#include "gamma_ramp.h"
#include "programs.h"

namespace d3d9gl {

namespace {

// Vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3): one triangle that covers the viewport
// without a vertex buffer.
const char *const kVertex = R"(#version 330 core
void main()
{
  vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// texelFetch reads past any sampler object bound to the units.
const char *const kFragment = R"(#version 330 core
uniform sampler2D image;
uniform sampler2D ramp;
out vec4 colour;
void main()
{
  vec4 c = texelFetch(image, ivec2(gl_FragCoord.xy), 0);
  ivec3 i = ivec3(c.rgb * 255.0 + 0.5);
  colour = vec4(texelFetch(ramp, ivec2(i.r, 0), 0).r, texelFetch(ramp, ivec2(i.g, 1), 0).r,
                texelFetch(ramp, ivec2(i.b, 2), 0).r, c.a);
}
)";

GLuint link_gamma_program()
{
  GLuint vs = compile_glsl(GL_VERTEX_SHADER, kVertex), fs = compile_glsl(GL_FRAGMENT_SHADER, kFragment);
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(program);
      program = 0;
    } else {
      // glUniform1i writes to the program in use, so it is bound first; the sampler units then
      // stay with the program.
      glUseProgram(program);
      glUniform1i(glGetUniformLocation(program, "image"), 0);
      glUniform1i(glGetUniformLocation(program, "ramp"), 1);
    }
  }
  // Zero names are ignored, so this also serves the failure path.
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

}

void GammaRamp::set(const D3DGAMMARAMP &ramp)
{
  const WORD *channels[3] = {ramp.red, ramp.green, ramp.blue};
  identity_ = true;
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) {
      table_[c][i] = uint8_t(channels[c][i] >> 8);
      // Compared after the reduction: entry 128 holding 0x80FF becomes 128 and still counts as
      // unchanged.
      identity_ = identity_ && table_[c][i] == i;
    }
  tableChanged_ = true;
}

bool GammaRamp::build()
{
  if (!program_) {
    program_ = link_gamma_program();
    if (!program_)
      return false;
    glGenVertexArrays(1, &vertexArray_);
    glGenTextures(1, &lookup_);
    glGenTextures(1, &copy_);
    // A new lookup_ has no storage, so the table must go up even if set was not called since
    // destroy.
    tableChanged_ = true;
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, lookup_);
  if (tableChanged_) {
    // A row length left by another upload would misplace the second and third channel rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 256, 3, 0, GL_RED, GL_UNSIGNED_BYTE, table_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    tableChanged_ = false;
  }
  return true;
}

void GammaRamp::apply(GLsizei width, GLsizei height)
{
  if (identity_ || width < 1 || height < 1 || !build())
    return;
  // build leaves unit 1 active.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, copy_);
  if (width != copyWidth_ || height != copyHeight_) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    copyWidth_ = width;
    copyHeight_ = height;
  }
  // Sampling the image while drawing into it would be undefined, hence the copy.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  for (int i = 0; i < 8; i++)
    glDisable(GL_CLIP_DISTANCE0 + i);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, width, height);
  glUseProgram(program_);
  // The core profile needs a vertex array bound even though no attributes are read.
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GammaRamp::destroy()
{
  if (!program_)
    return;
  glDeleteProgram(program_);
  glDeleteVertexArrays(1, &vertexArray_);
  GLuint textures[2] = {lookup_, copy_};
  glDeleteTextures(2, textures);
  program_ = lookup_ = copy_ = vertexArray_ = 0;
  copyWidth_ = copyHeight_ = 0;
}

}
