// The driver calls of the shader system's state code and transform state, as one interface: the
// Direct3D 9 driver (the default) or a recording one for tests and fuzzing. Main thread only.
#pragma once
#include <3d/mvu_driverDesc.h>
#include <math/mvu_math3d.h>
#include <stdint.h>
#include <string>
#include <vector>

// Puts render state, shader constants, transforms, state blocks, shaders and draws behind one
// abstract object that shader_driver() hands out, so callers need not know which implementation
// receives them. set_shader_driver swaps that object. The recorder answers queries from its public
// fields, so a test fills those first, runs the code under test and then compares the recorded
// lines. Shaders and state blocks are named by int handles, which mean something only to the
// driver that issued them.
class BaseTexture;

class ShaderDriver
{
public:
  virtual const DriverDesc &desc() = 0;
  virtual const char *lastError() = 0;
  // Counted in registers of four floats, as in Direct3D 9: first 3 with count 2 fills registers 3
  // and 4 and reads eight floats from data.
  virtual void setVsConst(int first, const float *data, int count) = 0;
  virtual void setPsConst(int first, const float *data, int count) = 0;
  virtual void setTex(int stage, BaseTexture *tex) = 0;
  virtual void setFogDensity(float d) = 0;
  virtual void setFogColor(E3DCOLOR c) = 0;
  virtual void setFogMode(int mode) = 0;
  virtual void setCull(int mode) = 0;
  virtual void setWriteMask(int mask) = 0;
  virtual void setDepthBias(float bias) = 0;
  virtual void setSlopeDepthBias(float bias) = 0;
  // Texture-stage states: COLOROP, COLORARG1, COLORARG2, ALPHAOP, ALPHAARG1, ALPHAARG2, TEXTURETRANSFORMFLAGS.
  enum StageState
  {
    // These run from 0 to 6 and are not the D3DTSS_ numbers (COLOROP is 1 there,
    // TEXTURETRANSFORMFLAGS 24), so a Direct3D driver has to translate them, not cast.
    COLOR_OP, COLOR_ARG1, COLOR_ARG2, ALPHA_OP, ALPHA_ARG1, ALPHA_ARG2, TRANSFORM_FLAGS,
  };
  virtual void setStageState(StageState state, int stage, int value) = 0;
  virtual void setZWrite(bool on) = 0;
  virtual void setZEnable(bool on) = 0;
  virtual void setStencil(bool on) = 0;
  virtual void setStencilFunc(int func, int ref) = 0;
  virtual void setStencilOp(int fail, int zfail, int pass) = 0;
  virtual void setAlphaTest(bool on) = 0;
  virtual void setAlphaTestFunc(int func, int ref) = 0;
  virtual void setAlphaFunc(int func) = 0;
  virtual void setAlphaBlend(bool on) = 0;
  virtual void setBlend(int src, int dst) = 0;
  virtual void setSeparateAlphaBlend(bool on) = 0;
  // In Direct3D 9 these factors count only while separate alpha blending is on; otherwise
  // setBlend's factors serve alpha too.
  virtual void setAlphaBlendFunc(int src, int dst) = 0;
  virtual void setTextureFactor(E3DCOLOR c) = 0;
  virtual void getWorldViewTm(TMatrix &m) = 0;
  virtual void getWorldViewProjTm(Matrix44 &m) = 0;
  virtual void getTm43(int kind, TMatrix &m) = 0;
  virtual void getTm(int kind, Matrix44 &m) = 0;
  virtual void setTm(int kind, const Matrix44 &m) = 0;
  virtual void setVertexShader(int handle) = 0;
  virtual void setPixelShader(int handle) = 0;
  virtual void applyStateBlock(int handle) = 0;
  // In Direct3D 9, state calls from here to endStateBlock go into the block instead of taking
  // effect, and blocks cannot nest.
  virtual bool beginStateBlock() = 0;
  virtual int endStateBlock() = 0; // -1 on failure
  virtual void deleteStateBlock(int handle) = 0;
  // No length is passed, so the byte code must carry its own end token.
  virtual int createVertexShader(const uint32_t *byteCode) = 0; // -1 on failure
  virtual int createPixelShader(const uint32_t *byteCode) = 0;
  virtual bool draw(int prim, int startVertex, int primCount) = 0;
  // minVertex and numVertices bound what the indices may reach: 100 and 50 allow 100 to 149.
  virtual bool drawIndexed(int prim, int minVertex, int numVertices, int startIndex, int primCount) = 0;

protected:
  // Protected and non-virtual: nobody can delete a driver through this interface, so whoever made
  // it keeps ownership.
  ~ShaderDriver() = default;
};

ShaderDriver &shader_driver();
// Null: the Direct3D 9 driver.
void set_shader_driver(ShaderDriver *driver);

// Keeps every call as a line of text ("set_cull 2", "set_vs_const 3 2: 1 2 3 4 ..."); the matrices it
// answers and its description are set by the test.
class RecordingShaderDriver final : public ShaderDriver
{
public:
  RecordingShaderDriver();
  std::vector<std::string> calls;
  DriverDesc description;
  // Assigning world or view leaves worldView and worldViewProj unchanged; a test that needs them
  // to agree sets each.
  TMatrix world, view, worldView;
  Matrix44 view44, proj44, worldViewProj;
  bool recordConstValues = true;
  bool failDraws = false, failBeginStateBlock = false, failShaderCreation = false;
  // Starts at 0, so 0 is a valid handle and failure must be tested as -1.
  int nextHandle = 0; // state blocks and shaders are numbered from here

  const DriverDesc &desc() override { return description; }
  const char *lastError() override { return "recorded driver error"; }
  void setVsConst(int first, const float *data, int count) override;
  void setPsConst(int first, const float *data, int count) override;
  void setTex(int stage, BaseTexture *tex) override;
  void setFogDensity(float d) override;
  void setFogColor(E3DCOLOR c) override;
  void setFogMode(int mode) override;
  void setCull(int mode) override;
  void setWriteMask(int mask) override;
  void setDepthBias(float bias) override;
  void setSlopeDepthBias(float bias) override;
  void setStageState(StageState state, int stage, int value) override;
  void setZWrite(bool on) override;
  void setZEnable(bool on) override;
  void setStencil(bool on) override;
  void setStencilFunc(int func, int ref) override;
  void setStencilOp(int fail, int zfail, int pass) override;
  void setAlphaTest(bool on) override;
  void setAlphaTestFunc(int func, int ref) override;
  void setAlphaFunc(int func) override;
  void setAlphaBlend(bool on) override;
  void setBlend(int src, int dst) override;
  void setSeparateAlphaBlend(bool on) override;
  void setAlphaBlendFunc(int src, int dst) override;
  void setTextureFactor(E3DCOLOR c) override;
  void getWorldViewTm(TMatrix &m) override;
  void getWorldViewProjTm(Matrix44 &m) override;
  void getTm43(int kind, TMatrix &m) override;
  void getTm(int kind, Matrix44 &m) override;
  void setTm(int kind, const Matrix44 &m) override;
  void setVertexShader(int handle) override;
  void setPixelShader(int handle) override;
  void applyStateBlock(int handle) override;
  bool beginStateBlock() override;
  int endStateBlock() override;
  void deleteStateBlock(int handle) override;
  int createVertexShader(const uint32_t *byteCode) override;
  int createPixelShader(const uint32_t *byteCode) override;
  bool draw(int prim, int startVertex, int primCount) override;
  bool drawIndexed(int prim, int minVertex, int numVertices, int startIndex, int primCount) override;

private:
  // The implicit this is argument 1, hence format is 2 and the checked values start at 3.
  void add(const char *format, ...) __attribute__((format(printf, 2, 3)));
};
