// The land's rings drawn per frame for a 1024 x 1024 land of rolling hills (default rings: base step 1,
// inner size 4, ring width 3, five levels) under a camera 30 m up looking ahead and down, on the
// headless Direct3D 9 driver. The frame is timed with the real shader driver, with one that drops the
// draws only, and with one that drops every state, constant, texture and draw call (the CPU work alone:
// culling, tile lookups, material updates, state code); the differences are the driver calls' time.
#include <3d/mvu_drv3d.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <ioSys/mvu_memIo.h>
#include <lnd1Writer.h>
#include <shaderDump.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <texWriters.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// Builds a synthetic land in memory, loads it through the normal land code and times one repeated
// frame of its renderer. hills makes the data and start turns it into a Scene that all benchmarks
// share, with the camera set once. frame then prepares and renders the rings around the land's
// centre, so every iteration sees the same view. For the reduced modes a NoDrawDriver is put in
// front of the real shader driver, after one full frame has gone through the real one.
constexpr int SIZE = 1024;

// One DXT block covers 4 x 4 pixels, so 16 equal pixels make the smallest whole texture. Bytes go
// in lowest first: 0x6E7A3C becomes 3C 7A 6E, followed by an alpha of FF.
std::vector<uint8_t> solid_dxt(int mode, uint32_t rgb)
{
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; i++)
    pixels.insert(pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
  return dds_dxt_bytes(mode, pixels.data(), 4, 4, 0);
}

Lnd1Land hills()
{
  Lnd1Land land;
  land.width = land.depth = SIZE;
  land.maxLevel = 4;
  land.detailLevel = 2;
  land.holeShift = 2;
  const float set[10] = {0.7f, 0.7f, 0.6f, 0.3f, 0.3f, 0.4f, 0, 0, 0, 16};
  std::copy(set, set + 10, land.lighting[0]);
  land.heights.resize(size_t(SIZE) * SIZE);
  for (int z = 0; z < SIZE; z++)
    for (int x = 0; x < SIZE; x++)
      land.heights[size_t(x) + size_t(z) * SIZE] =
        20 * std::sin(0.01f * float(x)) * std::cos(0.013f * float(z)) + 5 * std::sin(0.05f * float(x) + 0.03f * float(z));
  // A tile spans 8 << level samples. Colour tiles are 8 << 4 = 128 wide, giving 8 per side, and
  // detail tiles are 8 << 2 = 32 wide, giving 32 per side. The tile arrays below must hold the
  // squares of these counts, 64 and 1024.
  const int colorTiles = SIZE / (8 << land.maxLevel), detailTiles = SIZE / (8 << land.detailLevel);
  land.colorTilesX = land.colorTilesZ = colorTiles;
  land.colorTiles.assign(size_t(colorTiles * colorTiles), {solid_dxt(DXT_MODE_DXT1, 0x6E7A3C), solid_dxt(DXT_MODE_DXT5, 0xFFFFFF)});
  land.detailTextures = {solid_dxt(DXT_MODE_DXT1, 0x808080)};
  land.detailTilesX = land.detailTilesZ = detailTiles;
  land.detailTiles.assign(size_t(detailTiles * detailTiles), {0, solid_dxt(DXT_MODE_DXT1, 0xFF0000)});
  return land;
}

// Answers the transform queries and makes shaders and state blocks on the real driver; the draws are
// dropped, and with keepStates false every state, constant and texture call as well.
class NoDrawDriver final : public ShaderDriver
{
public:
  // Only a reference to the real driver is kept, so that driver must outlive this object. In the
  // setters below, void() gives the conditional a second branch of the same type that does
  // nothing.
  NoDrawDriver(ShaderDriver &real, bool keepStates) : real(real), keep(keepStates) {}
  const DriverDesc &desc() override { return real.desc(); }
  const char *lastError() override { return real.lastError(); }
  void setVsConst(int first, const float *data, int count) override { keep ? real.setVsConst(first, data, count) : void(); }
  void setPsConst(int first, const float *data, int count) override { keep ? real.setPsConst(first, data, count) : void(); }
  void setTex(int stage, BaseTexture *tex) override { keep ? real.setTex(stage, tex) : void(); }
  void setFogDensity(float d) override { keep ? real.setFogDensity(d) : void(); }
  void setFogColor(E3DCOLOR c) override { keep ? real.setFogColor(c) : void(); }
  void setFogMode(int mode) override { keep ? real.setFogMode(mode) : void(); }
  void setCull(int mode) override { keep ? real.setCull(mode) : void(); }
  void setWriteMask(int mask) override { keep ? real.setWriteMask(mask) : void(); }
  void setDepthBias(float bias) override { keep ? real.setDepthBias(bias) : void(); }
  void setSlopeDepthBias(float bias) override { keep ? real.setSlopeDepthBias(bias) : void(); }
  void setStageState(StageState st, int stage, int value) override { keep ? real.setStageState(st, stage, value) : void(); }
  void setZWrite(bool on) override { keep ? real.setZWrite(on) : void(); }
  void setZEnable(bool on) override { keep ? real.setZEnable(on) : void(); }
  void setStencil(bool on) override { keep ? real.setStencil(on) : void(); }
  void setStencilFunc(int func, int ref) override { keep ? real.setStencilFunc(func, ref) : void(); }
  void setStencilOp(int fail, int zfail, int pass) override { keep ? real.setStencilOp(fail, zfail, pass) : void(); }
  void setAlphaTest(bool on) override { keep ? real.setAlphaTest(on) : void(); }
  void setAlphaTestFunc(int func, int ref) override { keep ? real.setAlphaTestFunc(func, ref) : void(); }
  void setAlphaFunc(int func) override { keep ? real.setAlphaFunc(func) : void(); }
  void setAlphaBlend(bool on) override { keep ? real.setAlphaBlend(on) : void(); }
  void setBlend(int src, int dst) override { keep ? real.setBlend(src, dst) : void(); }
  void setSeparateAlphaBlend(bool on) override { keep ? real.setSeparateAlphaBlend(on) : void(); }
  void setAlphaBlendFunc(int src, int dst) override { keep ? real.setAlphaBlendFunc(src, dst) : void(); }
  void setTextureFactor(E3DCOLOR c) override { keep ? real.setTextureFactor(c) : void(); }
  void getWorldViewTm(TMatrix &m) override { real.getWorldViewTm(m); }
  void getWorldViewProjTm(Matrix44 &m) override { real.getWorldViewProjTm(m); }
  void getTm43(int kind, TMatrix &m) override { real.getTm43(kind, m); }
  void getTm(int kind, Matrix44 &m) override { real.getTm(kind, m); }
  // Transforms are forwarded even when states are dropped, because the getters above read them
  // back from the real driver and culling or constants would otherwise work from stale matrices.
  void setTm(int kind, const Matrix44 &m) override { real.setTm(kind, m); }
  void setVertexShader(int handle) override { keep ? real.setVertexShader(handle) : void(); }
  void setPixelShader(int handle) override { keep ? real.setPixelShader(handle) : void(); }
  void applyStateBlock(int handle) override { keep ? real.applyStateBlock(handle) : void(); }
  // Recording is always forwarded, but with keep false the setters in between are not, so a block
  // first recorded in that mode would miss its states. BM_LandRingsFrame therefore draws one frame
  // on the real driver first.
  bool beginStateBlock() override { return real.beginStateBlock(); }
  int endStateBlock() override { return real.endStateBlock(); }
  void deleteStateBlock(int handle) override { real.deleteStateBlock(handle); }
  int createVertexShader(const uint32_t *code) override { return real.createVertexShader(code); }
  int createPixelShader(const uint32_t *code) override { return real.createPixelShader(code); }
  // Returns true so that callers carry on as after a successful draw. Only drawIndexed adds to the
  // count.
  bool draw(int, int, int) override { return true; }
  bool drawIndexed(int, int, int, int, int) override
  {
    draws++;
    return true;
  }
  int draws = 0;

private:
  ShaderDriver &real;
  bool keep;
};

// Members are destroyed in reverse order, so the renderer goes before the land it was created
// from, and the bytes go last.
struct Scene
{
  std::vector<uint8_t> bytes;
  std::unique_ptr<HeightmapLand> land;
  std::unique_ptr<HeightmapLandRenderer> renderer;
};

// down is the tangent of the pitch: 0.35 tilts the view about 19 degrees downwards, with c near
// 0.944 and s near 0.330. Since c * c + s * s is 1, the axes stay unit length and at right angles.
// The matrix places the camera in the world, so its inverse is the view.
void look_ahead(float x, float z)
{
  const float down = 0.35f, c = 1 / std::sqrt(1 + down * down), s = down * c;
  const TMatrix camera = {{Point3(1, 0, 0), Point3(0, c, s), Point3(0, -s, c), Point3(x, 30, z)}};
  const TMatrix view = inverse(camera);
  Driver3d::settm43(Driver3d::TM_VIEW, view);
  Driver3d::setpersp(1.0f, 1.333f, 0.5f, 3000.0f);
}

// Only success is remembered. After a failure scene is still null, and the next caller goes
// through the whole setup again.
Scene *start()
{
  static Scene *scene = nullptr;
  if (scene)
    return scene;
  if (!open_headless_driver("benchLand"))
    return nullptr;
  const std::vector<uint8_t> dump = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
  MemoryLoadStream dumpStream(dump.data(), int(dump.size()));
  if (!shader_dump.load(dumpStream, int(dump.size())))
    return nullptr;
  // The register count comes from the dump, so this has to follow a successful load.
  stcode_reserve_registers(shader_dump.registerCount);
  scene = new Scene;
  scene->bytes = lnd1_bytes(hills());
  scene->land = std::make_unique<HeightmapLand>();
  // The stream gets a pointer into scene->bytes, so the vector lives in the scene and must not be
  // resized while the land may still read from it.
  scene->land->loadHeader(new MemoryLoadStream(scene->bytes.data(), int(scene->bytes.size())));
  scene->renderer.reset(scene->land->createRenderer(1, 4, 3, 1000, 1000, false));
  const float pos[2] = {SIZE / 2, SIZE / 2};
  // The second pass prepares again with the first pass's loading finished, which keeps that work
  // out of the timed frames.
  for (int i = 0; i < 2; i++)
  {
    scene->renderer->prepareAll(pos, *scene->land, false);
    scene->land->finishLoading();
  }
  look_ahead(SIZE / 2, SIZE / 2);
  return scene;
}

void frame(Scene &s)
{
  const float pos[2] = {SIZE / 2, SIZE / 2};
  Driver3d::beginscene();
  s.renderer->prepare(pos, *s.land, false, false);
  s.renderer->render(true);
  Driver3d::endscene();
}

void BM_LandRingsFrame(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no headless device");
  // 0: everything; 1: the driver's state, constant and texture calls but no draws; 2: no driver calls.
  const int mode = int(state.range(0));
  frame(*s); // records the state blocks on the real driver
  // The current driver is captured here, before the switch below; taken afterwards, the wrapper
  // would refer to itself.
  NoDrawDriver noDraw(shader_driver(), mode == 1);
  if (mode)
    set_shader_driver(&noDraw);
  // Taken after the untimed frame, so its draws are left out of the difference.
  const int calls = Driver3d::get_draw_stats().calls;
  for (auto _ : state)
    frame(*s);
  // noDraw is a local, so it must be uninstalled before the function returns, or later frames
  // would call through a dead object.
  set_shader_driver(nullptr);
  // With the wrapper in place draws never reach the real driver, so the wrapper's own count is
  // used instead.
  const int draws = mode ? noDraw.draws : Driver3d::get_draw_stats().calls - calls;
  state.counters["draws/frame"] = benchmark::Counter(double(draws) / double(state.iterations()));
  const char *const labels[3] = {"CPU work and driver calls", "draws dropped", "CPU work only (driver calls dropped)"};
  state.SetLabel(labels[mode]);
}
// Both ends are included, giving modes 0, 1 and 2; a further mode needs another entry in labels.
BENCHMARK(BM_LandRingsFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The frame's bracket alone, for the share of beginscene and endscene in the frames above.
void BM_EmptyFrame(benchmark::State &state)
{
  // Called for the device alone, so that this row also works when it is run without the others.
  if (!start())
    return state.SkipWithError("no headless device");
  for (auto _ : state)
  {
    Driver3d::beginscene();
    Driver3d::endscene();
  }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
} // namespace
