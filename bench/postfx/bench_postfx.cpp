// Each post effect once over a 1280 x 720 frame on the headless Direct3D 9 driver, with the demo's
// shader classes; every iteration reads one pixel back, so the frame is finished when it is timed.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_colorCurveFx.h>
#include <fx/mvu_ldrGlow.h>
#include <fx/mvu_motionBlurFx.h>
#include <fx/mvu_oldTv.h>
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_generalFilterShader.h>
#include <shaders/mvu_shStcode.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
constexpr int W = 1280, H = 720;

struct Frame
{
  BaseTexture *src, *dst;
  TextureId srcId, dstId;
};

Frame *start()
{
  static Frame *frame = nullptr;
  if (frame)
    return frame;
  if (!open_headless_driver("bench"))
    return nullptr;
  const std::vector<uint8_t> bytes = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  if (!shader_dump.load(stream, int(bytes.size())))
    return nullptr;
  stcode_reserve_registers(shader_dump.registerCount);
  texmgr_set_default_factory(get_stub_texture_factory());
  frame = new Frame;
  frame->src = Driver3d::create_tex(nullptr, W, H, TEXCF_RTARGET, 1, nullptr);
  frame->dst = Driver3d::create_tex(nullptr, W, H, TEXCF_RTARGET, 1, nullptr);
  frame->srcId = texmgr_add_texture("bench@src", frame->src);
  frame->dstId = texmgr_add_texture("bench@dst", frame->dst);
  Driver3d::set_render_target(0, frame->src, 0, false);
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(200, 120, 60, 255), 1, 0);
  Driver3d::beginscene();
  return frame;
}

void finish(const Frame &f)
{
  uint8_t px[4];
  static_cast<Tex *>(f.dst)->getTex32(px, 4, W / 2, H / 2, 1, 1, 0);
  benchmark::DoNotOptimize(px);
}

template <class Draw>
void run(benchmark::State &state, Draw draw)
{
  Frame *f = start();
  if (!f)
  {
    state.SkipWithError("no headless device");
    return;
  }
  for (auto _ : state)
  {
    draw(*f);
    finish(*f);
  }
}
} // namespace

static void BM_ColorCurve(benchmark::State &state)
{
  DataBlock blk;
  ColorCurveFx *fx = nullptr;
  run(state, [&](Frame &f) {
    if (!fx)
      fx = new ColorCurveFx(blk);
    fx->update(0.01f);
    fx->render(f.src, f.srcId, f.dst, f.dstId);
  });
  delete fx;
}
BENCHMARK(BM_ColorCurve)->Unit(benchmark::kMillisecond);

static void BM_OldTv(benchmark::State &state)
{
  DataBlock blk;
  blk.setReal("filmScale", 1);
  OldTv *fx = nullptr;
  run(state, [&](Frame &f) {
    if (!fx)
      fx = new OldTv(blk);
    fx->update(0.01f);
    fx->render(f.src, f.srcId, f.dst, f.dstId);
  });
  delete fx;
}
BENCHMARK(BM_OldTv)->Unit(benchmark::kMillisecond);

static void BM_LdrGlow(benchmark::State &state)
{
  DataBlock blk;
  bool ready = false;
  run(state, [&](Frame &f) {
    if (!ready)
      LdrGlow::init(blk), ready = true;
    LdrGlow::render(f.src, f.srcId, f.dst);
  });
  if (ready)
    LdrGlow::term();
}
BENCHMARK(BM_LdrGlow)->Unit(benchmark::kMillisecond);

static void BM_MotionBlur(benchmark::State &state)
{
  DataBlock blk;
  blk.setBool("enabled", true);
  MotionBlurFx *fx = nullptr;
  run(state, [&](Frame &f) {
    if (!fx)
      fx = new MotionBlurFx(blk);
    frame_camera_pos.x += 0.3f; // 30 m/s
    fx->update(0.01f);
    fx->render(f.src, f.srcId, f.dst, f.dstId);
  });
  delete fx;
}
BENCHMARK(BM_MotionBlur)->Unit(benchmark::kMillisecond);

// Nine taps: three passes of run-time filter shaders over the whole frame.
static void BM_GeneralFilterNineTaps(benchmark::State &state)
{
  GeneralFilterShader filter;
  const Point2 offsets[9] = {};
  Color4 weights[9];
  for (Color4 &w : weights)
    w = {1.f / 9, 1.f / 9, 1.f / 9, 1.f / 9};
  bool built = false;
  run(state, [&](Frame &f) {
    if (!built)
      filter.build(9, false, 1, 1), built = true;
    filter.render(f.src, f.dst, offsets, weights);
  });
  filter.release();
}
BENCHMARK(BM_GeneralFilterNineTaps)->Unit(benchmark::kMillisecond);
