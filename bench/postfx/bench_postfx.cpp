// Each post effect once over a 1280 x 720 frame on the headless Direct3D 9 driver, with the demo's
// shader classes; every iteration reads one pixel back, so the frame is finished when it is timed.
// The Zalto pipeline is timed whole (every pass on) and pass by pass.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_colorCurveFx.h>
#include <fx/mvu_ldrGlow.h>
#include <fx/mvu_motionBlurFx.h>
#include <fx/mvu_oldTv.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_zaltoPostFx.h>
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_generalFilterShader.h>
#include <shaders/mvu_shStcode.h>

#include <benchmark/benchmark.h>

#include <iterator>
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
  for (int i = 0; i < 3; i++) // the driver links its programs on first use: untimed
  {
    draw(*f);
    finish(*f);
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

namespace
{
// The Zalto pipeline in the "fake" mode with every pass it has: afterglow, frame blend, motion blur
// through a mask, two star rays, light shafts and eye adaptation.
ZaltoPostFx *make_full_zalto()
{
  DataBlock blk, hdr;
  blk.setReal("afterGlowFadeSpeed", 10);
  DataBlock &star = *blk.addBlock("starGlow");
  star.setInt("numRays", 2);
  star.addBlock("ray02")->setReal("angle", 90);
  postfx_hdr_mode = 1;
  ZaltoPostFx *fx = new ZaltoPostFx(blk, hdr, W, H);
  postfx_hdr_mode = 0;
  fx->motionBlurFrameK = 10;
  fx->motionBlurStrength = 0.5f;
  fx->motionBlurVector = Point3(0.01f, 0, 0.02f);
  fx->blurMaskTexId = fx->glowTex.id; // any texture serves as the mask
  return fx;
}

// The full frame, and the frame without one stage each: the difference is that stage's cost with
// its target switches.
struct ZaltoConfig
{
  const char *name;
  void (*apply)(ZaltoPostFx &fx);
};
const ZaltoConfig configs[] = {
  {"every pass", [](ZaltoPostFx &) {}},
  {"without afterglow", [](ZaltoPostFx &fx) { fx.afterGlowFadeSpeed = 0; }},
  {"without frame blend", [](ZaltoPostFx &fx) { fx.motionBlurFrameK = -1; }},
  {"without motion blur", [](ZaltoPostFx &fx) { fx.motionBlurStrength = 0; }},
  {"without star rays", [](ZaltoPostFx &fx) { fx.rays.clear(); }},
  {"without light shafts", [](ZaltoPostFx &fx) { fx.volfogMaxAngleCos = 1.1f; }},
  {"without adaptation", [](ZaltoPostFx &fx) { fx.setUseAdaptation(false); }},
};
// One pass of the full frame: the renderer drawn into its target as the frame draws it.
struct Pass
{
  const char *name;
  PostFxRenderer ZaltoPostFx::*renderer;
  ZaltoPostFx::Target ZaltoPostFx::*target; // null member: the frame's destination
};
const Pass passes[] = {
  {"afterglow", &ZaltoPostFx::afterglow, nullptr},
  {"blendOver", &ZaltoPostFx::blendOver, nullptr},
  {"motionBlur1", &ZaltoPostFx::motionBlur1, &ZaltoPostFx::lowresB},
  {"glowCurve", &ZaltoPostFx::glowCurve, &ZaltoPostFx::lowresA},
  {"glowBlurU", &ZaltoPostFx::glowBlurU, &ZaltoPostFx::lowresB},
  {"starCurve", &ZaltoPostFx::starCurve, &ZaltoPostFx::skyTex},
  {"skyPlane", &ZaltoPostFx::skyPlane, nullptr},
  {"skyMask", &ZaltoPostFx::skyMask, &ZaltoPostFx::skyTex},
  {"volfogBlur1", &ZaltoPostFx::volfogBlur1, &ZaltoPostFx::lowresB},
  {"combine", &ZaltoPostFx::combine, nullptr},
  {"adaptation", &ZaltoPostFx::adaptation, &ZaltoPostFx::lastAdaptTex},
};
} // namespace

static void BM_ZaltoFrame(benchmark::State &state)
{
  const ZaltoConfig &c = configs[state.range(0)];
  state.SetLabel(c.name);
  ZaltoPostFx *fx = nullptr;
  run(state, [&](Frame &f) {
    if (!fx)
    {
      fx = make_full_zalto();
      c.apply(*fx);
      fx->render(f.src, f.srcId, f.dst, f.dstId);
    }
    fx->elapsedTime = 0.016f;
    fx->render(f.src, f.srcId, f.dst, f.dstId);
  });
  delete fx;
}
BENCHMARK(BM_ZaltoFrame)->DenseRange(0, int(std::size(configs)) - 1)->Unit(benchmark::kMillisecond);

// The simple mode: the colour matrix and the frame blend.
static void BM_ZaltoSimpleFrame(benchmark::State &state)
{
  DataBlock blk, hdr;
  ZaltoPostFx *fx = nullptr;
  run(state, [&](Frame &f) {
    if (!fx)
    {
      fx = new ZaltoPostFx(blk, hdr, W, H);
      fx->motionBlurFrameK = 10;
    }
    fx->elapsedTime = 0.016f;
    fx->render(f.src, f.srcId, f.dst, f.dstId);
  });
  delete fx;
}
BENCHMARK(BM_ZaltoSimpleFrame)->Unit(benchmark::kMillisecond);

// The read-back that ends every iteration, alone: subtract it from the passes below.
static void BM_ReadBackOnly(benchmark::State &state)
{
  run(state, [&](Frame &) {});
}
BENCHMARK(BM_ReadBackOnly)->Unit(benchmark::kMillisecond);

// Eight full-resolution copies, as the frame makes five of them.
static void BM_ZaltoFullResCopyTimes8(benchmark::State &state)
{
  run(state, [&](Frame &f) {
    for (int i = 0; i < 8; i++)
      Driver3d::stretch_rect(f.src, f.dst, nullptr, nullptr);
  });
}
BENCHMARK(BM_ZaltoFullResCopyTimes8)->Unit(benchmark::kMillisecond);

// Eight draws of one pass per iteration, so that the read-back weighs little.
static void BM_ZaltoPassTimes8(benchmark::State &state)
{
  const Pass &p = passes[state.range(0)];
  state.SetLabel(p.name);
  ZaltoPostFx *fx = nullptr;
  run(state, [&](Frame &f) {
    if (!fx)
    {
      fx = make_full_zalto();
      fx->render(f.src, f.srcId, f.dst, f.dstId); // every pass with its frame's constants
    }
    Driver3d::set_render_target(0, p.target ? (fx->*p.target).tex : f.dst, 0, false);
    for (int i = 0; i < 8; i++)
      (fx->*p.renderer).render();
  });
  delete fx;
}
BENCHMARK(BM_ZaltoPassTimes8)->DenseRange(0, int(std::size(passes)) - 1)->Unit(benchmark::kMillisecond);

// The ordinary chain with each of its effects: motion blur, LDR glow, colour curve and old TV.
static void BM_PostFxChainAllEffects(benchmark::State &state)
{
  DataBlock blk;
  for (const char *name : {"motionBlur", "postfx", "ldr_glow", "oldTv"})
    blk.addBlock(name)->setBool("enabled", true);
  blk.getBlockByNameEx("oldTv")->setReal("filmScale", 1);
  PostFx *chain = nullptr;
  run(state, [&](Frame &f) {
    if (!chain)
      chain = new PostFx(&blk, &blk, nullptr);
    frame_camera_pos.x += 0.3f;
    chain->update(0.01f);
    chain->render(f.src, f.srcId, f.dst, f.dstId, false);
  });
  delete chain;
}
BENCHMARK(BM_PostFxChainAllEffects)->Unit(benchmark::kMillisecond);
