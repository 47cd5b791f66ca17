// The shader system's driver calls on the Direct3D 9 driver, and the one place that chooses the driver.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <shaders/mvu_shDriver.h>

namespace
{
// Forwards the shader system's calls to the static functions of Driver3d, so that code working
// through ShaderDriver need not name the device. The class keeps no data of its own: render state,
// constants, shaders and state blocks live in Driver3d, and handles and success flags come back
// unchanged. Callers reach an implementation through shader_driver(), which reads current_driver.
// That pointer starts at the Direct3D object, and set_shader_driver() can aim it at another
// ShaderDriver, which then receives the calls.
class D3dShaderDriver final : public ShaderDriver
{
public:
  // Hands out Driver3d's own descriptor by reference, so get_driver_desc() has to give a non-null
  // pointer by the time this is called.
  const DriverDesc &desc() override { return *Driver3d::get_driver_desc(); }
  const char *lastError() override { return Driver3d::get_last_error(); }
  void setVsConst(int first, const float *data, int count) override { Driver3d::set_vs_const(first, data, count); }
  void setPsConst(int first, const float *data, int count) override { Driver3d::set_ps_const(first, data, count); }
  void setTex(int stage, BaseTexture *tex) override { Driver3d::settex(stage, tex); }
  void setFogDensity(float d) override { Driver3d::set_fog_density(d); }
  void setFogColor(E3DCOLOR c) override { Driver3d::set_fog_color(c); }
  void setFogMode(int mode) override { Driver3d::set_fog_mode(mode); }
  void setCull(int mode) override { Driver3d::set_cull(mode); }
  void setWriteMask(int mask) override { Driver3d::set_write_mask(mask); }
  void setDepthBias(float bias) override { Driver3d::set_depth_bias(bias); }
  void setSlopeDepthBias(float bias) override { Driver3d::set_slope_depth_bias(bias); }
  void setStageState(StageState state, int stage, int value) override
  {
    // Indexed directly by the StageState value, so the order has to match the enum, from the
    // colour operation at 0 to the transform flags at 6. NAMES in
    // RecordingShaderDriver::setStageState() keeps the same order, and a new state needs an entry
    // in both.
    static bool (*const SETTERS[])(int, int) = {Driver3d::set_stage_color_op, Driver3d::set_stage_color_arg1,
      Driver3d::set_stage_color_arg2, Driver3d::set_stage_alpha_op, Driver3d::set_stage_alpha_arg1,
      Driver3d::set_stage_alpha_arg2, Driver3d::set_stage_transform_flags};
    SETTERS[state](stage, value);
  }
  void setZWrite(bool on) override { Driver3d::set_z_write(on); }
  void setZEnable(bool on) override { Driver3d::set_z_enable(on); }
  void setStencil(bool on) override { Driver3d::set_stencil(on); }
  void setStencilFunc(int func, int ref) override { Driver3d::set_stencil_func(func, ref); }
  void setStencilOp(int fail, int zfail, int pass) override { Driver3d::set_stencil_op(fail, zfail, pass); }
  void setAlphaTest(bool on) override { Driver3d::set_alpha_test(on); }
  void setAlphaTestFunc(int func, int ref) override { Driver3d::set_alpha_test_func(func, ref); }
  void setAlphaFunc(int func) override { Driver3d::set_alpha_func(func); }
  void setAlphaBlend(bool on) override { Driver3d::set_alpha_blend(on); }
  void setBlend(int src, int dst) override { Driver3d::set_blend(src, dst); }
  void setSeparateAlphaBlend(bool on) override { Driver3d::set_separate_alpha_blend(on); }
  void setAlphaBlendFunc(int src, int dst) override { Driver3d::set_alpha_blend_func(src, dst); }
  void setTextureFactor(E3DCOLOR c) override { Driver3d::set_texture_factor(c); }
  void getWorldViewTm(TMatrix &m) override { Driver3d::get_world_view_tm(m); }
  void getWorldViewProjTm(Matrix44 &m) override { Driver3d::get_world_view_proj_tm(m, nullptr); }
  void getTm43(int kind, TMatrix &m) override { Driver3d::gettm43(kind, m); }
  void getTm(int kind, Matrix44 &m) override { Driver3d::gettm(kind, &m); }
  void setTm(int kind, const Matrix44 &m) override { Driver3d::settm(kind, &m); }
  void setVertexShader(int handle) override { Driver3d::set_vertex_shader(handle); }
  void setPixelShader(int handle) override { Driver3d::set_pixel_shader(handle); }
  void applyStateBlock(int handle) override { Driver3d::apply_state_block(handle); }
  bool beginStateBlock() override { return Driver3d::begin_state_block(); }
  int endStateBlock() override { return Driver3d::end_state_block(); }
  void deleteStateBlock(int handle) override { Driver3d::delete_state_block(handle); }
  int createVertexShader(const uint32_t *byteCode) override { return Driver3d::create_vertex_shader(byteCode); }
  int createPixelShader(const uint32_t *byteCode) override { return Driver3d::create_pixel_shader(byteCode); }
  bool draw(int prim, int startVertex, int primCount) override { return Driver3d::draw(prim, startVertex, primCount); }
  bool drawIndexed(int prim, int minVertex, int numVertices, int startIndex, int primCount) override
  {
    return Driver3d::drawind(prim, minVertex, numVertices, startIndex, primCount);
  }
};

D3dShaderDriver d3d_driver;
// Stays non-null because set_shader_driver() replaces null, which is what lets shader_driver()
// dereference it without a test.
ShaderDriver *current_driver = &d3d_driver;
} // namespace

ShaderDriver &shader_driver() { return *current_driver; }
// Passing null brings the Direct3D driver back. The object is neither copied nor owned, so a
// caller's driver must stay alive until another one is set. A reference taken earlier from
// shader_driver() still names the old driver.
void set_shader_driver(ShaderDriver *driver) { current_driver = driver ? driver : &d3d_driver; }
