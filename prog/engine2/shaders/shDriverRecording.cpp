// The recording shader driver: every call as a line of text.
#include <shaders/mvu_shDriver.h>

#include <stdarg.h>
#include <stdio.h>

// Turns shader driver calls into lines of text, appended to calls in the order they arrive,
// without touching a device. Most calls format their line through add(), while constant uploads
// build theirs in const_line(). The matrix getters add no line and answer from members that start
// as identity. State blocks and shaders get their numbers from one counter, nextHandle. The fail
// flags make a state block begin, a shader creation or a draw report failure, but the line is
// written first, so failed calls show up too.
RecordingShaderDriver::RecordingShaderDriver()
  : description{}, world(TMatrix::IDENT), view(TMatrix::IDENT), worldView(TMatrix::IDENT), view44(Matrix44::IDENT),
    proj44(Matrix44::IDENT), worldViewProj(Matrix44::IDENT)
{
  description.maxVsConsts = 256;
}

void RecordingShaderDriver::add(const char *format, ...)
{
  // vsnprintf cuts longer text to 1023 characters and the terminator. Constant uploads with values
  // can exceed that, since 256 registers of zeros already take 2048 characters, so const_line()
  // builds them in a growing string.
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  calls.emplace_back(line);
}

namespace
{
// count is in registers of four floats, so 4 * count values are read; with values false, data is
// not touched. With first 4, count 1 and data 1, 0.5, 0, 1 the line is "set_vs_const 4 1: 1 0.5 0
// 1".
std::string const_line(const char *name, int first, const float *data, int count, bool values)
{
  char head[64];
  snprintf(head, sizeof(head), "%s %d %d", name, first, count);
  std::string line = head;
  if (values)
  {
    line += ":";
    for (int i = 0; i < 4 * count; i++)
    {
      char v[32];
      // %g keeps six significant digits, so constants that differ only beyond them give the same
      // text.
      snprintf(v, sizeof(v), " %g", double(data[i]));
      line += v;
    }
  }
  return line;
}
} // namespace

void RecordingShaderDriver::setVsConst(int first, const float *data, int count)
{
  calls.push_back(const_line("set_vs_const", first, data, count, recordConstValues));
}
void RecordingShaderDriver::setPsConst(int first, const float *data, int count)
{
  calls.push_back(const_line("set_ps_const", first, data, count, recordConstValues));
}
// The address stays out of the line because it can change from run to run and would make equal
// call sequences look different.
void RecordingShaderDriver::setTex(int stage, BaseTexture *tex) { add("settex %d %s", stage, tex ? "tex" : "null"); }
void RecordingShaderDriver::setFogDensity(float d) { add("set_fog_density %g", double(d)); }
void RecordingShaderDriver::setFogColor(E3DCOLOR c) { add("set_fog_color %08X", c.u); }
void RecordingShaderDriver::setFogMode(int mode) { add("set_fog_mode %d", mode); }
void RecordingShaderDriver::setCull(int mode) { add("set_cull %d", mode); }
void RecordingShaderDriver::setWriteMask(int mask) { add("set_write_mask %d", mask); }
void RecordingShaderDriver::setDepthBias(float bias) { add("set_depth_bias %g", double(bias)); }
void RecordingShaderDriver::setSlopeDepthBias(float bias) { add("set_slope_depth_bias %g", double(bias)); }
void RecordingShaderDriver::setStageState(StageState state, int stage, int value)
{
  // Indexed by StageState like SETTERS in D3dShaderDriver; a swapped entry would record one state
  // under another's name.
  static const char *const NAMES[] = {"set_stage_color_op", "set_stage_color_arg1", "set_stage_color_arg2",
    "set_stage_alpha_op", "set_stage_alpha_arg1", "set_stage_alpha_arg2", "set_stage_transform_flags"};
  add("%s %d %d", NAMES[state], stage, value);
}
void RecordingShaderDriver::setZWrite(bool on) { add("set_z_write %d", on); }
void RecordingShaderDriver::setZEnable(bool on) { add("set_z_enable %d", on); }
void RecordingShaderDriver::setStencil(bool on) { add("set_stencil %d", on); }
void RecordingShaderDriver::setStencilFunc(int func, int ref) { add("set_stencil_func %d %d", func, ref); }
void RecordingShaderDriver::setStencilOp(int fail, int zfail, int pass) { add("set_stencil_op %d %d %d", fail, zfail, pass); }
void RecordingShaderDriver::setAlphaTest(bool on) { add("set_alpha_test %d", on); }
void RecordingShaderDriver::setAlphaTestFunc(int func, int ref) { add("set_alpha_test_func %d %d", func, ref); }
void RecordingShaderDriver::setAlphaFunc(int func) { add("set_alpha_func %d", func); }
void RecordingShaderDriver::setAlphaBlend(bool on) { add("set_alpha_blend %d", on); }
void RecordingShaderDriver::setBlend(int src, int dst) { add("set_blend %d %d", src, dst); }
void RecordingShaderDriver::setSeparateAlphaBlend(bool on) { add("set_separate_alpha_blend %d", on); }
void RecordingShaderDriver::setAlphaBlendFunc(int src, int dst) { add("set_alpha_blend_func %d %d", src, dst); }
void RecordingShaderDriver::setTextureFactor(E3DCOLOR c) { add("set_texture_factor %08X", c.u); }
void RecordingShaderDriver::getWorldViewTm(TMatrix &m) { m = worldView; }
void RecordingShaderDriver::getWorldViewProjTm(Matrix44 &m) { m = worldViewProj; }
// Kind 256 gives world; other values, 3 included, give view.
void RecordingShaderDriver::getTm43(int kind, TMatrix &m) { m = kind == 256 ? world : view; }
void RecordingShaderDriver::getTm(int kind, Matrix44 &m) { m = kind == 3 ? proj44 : view44; }
// The matrix is neither recorded nor stored, so the getters return the same members after this
// call as before it.
void RecordingShaderDriver::setTm(int kind, const Matrix44 &) { add("settm %d", kind); }
void RecordingShaderDriver::setVertexShader(int handle) { add("set_vertex_shader %d", handle); }
void RecordingShaderDriver::setPixelShader(int handle) { add("set_pixel_shader %d", handle); }
void RecordingShaderDriver::applyStateBlock(int handle) { add("apply_state_block %d", handle); }
bool RecordingShaderDriver::beginStateBlock()
{
  add("begin_state_block");
  return !failBeginStateBlock;
}
int RecordingShaderDriver::endStateBlock()
{
  // The line carries the handle about to be returned: with nextHandle at 5 it reads
  // "end_state_block 5", and the next object gets 6. The increment has to come after the line.
  add("end_state_block %d", nextHandle);
  return nextHandle++;
}
void RecordingShaderDriver::deleteStateBlock(int handle) { add("delete_state_block %d", handle); }
int RecordingShaderDriver::createVertexShader(const uint32_t *)
{
  add("create_vertex_shader");
  // A failed creation returns -1 and leaves nextHandle alone, so that number goes to the next
  // object made.
  return failShaderCreation ? -1 : nextHandle++;
}
int RecordingShaderDriver::createPixelShader(const uint32_t *)
{
  add("create_pixel_shader");
  return failShaderCreation ? -1 : nextHandle++;
}
bool RecordingShaderDriver::draw(int prim, int startVertex, int primCount)
{
  add("draw %d %d %d", prim, startVertex, primCount);
  return !failDraws;
}
bool RecordingShaderDriver::drawIndexed(int prim, int minVertex, int numVertices, int startIndex, int primCount)
{
  add("drawind %d %d %d %d %d", prim, minVertex, numVertices, startIndex, primCount);
  return !failDraws;
}
