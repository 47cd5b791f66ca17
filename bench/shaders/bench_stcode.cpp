// The per-draw state code of a typical lit material (world-view-projection, a light direction, a
// material colour scaled by a real, the fog colour and the lightmap) run by the interpreter for one
// element, against the same driver calls made directly. Both on the headless Direct3D 9 driver.
#include "benchDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <shaders/mvu_shStcode.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdlib.h>

namespace
{
bool start()
{
  static bool started = false;
  if (started)
    return true;
  if (!open_bench_dump(shader_dump_sample_source()))
    return false;
  stcode_reserve_registers(shader_dump.registerCount);
  Driver3d::setpersp(1.f, 1.f, 1.f, 100.f);
  started = true;
  return true;
}

void BM_LitMaterialStateCode(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no driver");
  const ShaderClass *lit = find_shader_class("simple_lit");
  const ShaderVariantCode &variant = lit->variants[0];
  const ShaderStcode &draw = shader_dump.stcode.data[variant.dynVariants[0].pass[0]->drawStcode];
  alignas(16) uint8_t block[64] = {};
  StcodeElement elem = {block, &variant, lit, &variant.dynVariants[0], nullptr, 0, nullptr, 0};
  for (auto _ : state)
    exec_stcode(elem, draw.words, draw.count, nullptr, nullptr);
}
BENCHMARK(BM_LitMaterialStateCode);

// What that program sends, written out: the transposed product, one vertex constant, two pixel
// constants in one call and the lightmap stage.
void BM_LitMaterialDirectCalls(benchmark::State &state)
{
  if (!start())
    return state.SkipWithError("no driver");
  alignas(16) uint8_t block[64] = {};
  const float *lightDir = static_cast<const float *>(shader_dump.globals.data[1].value);
  const float *fog = static_cast<const float *>(shader_dump.globals.data[0].value);
  for (auto _ : state)
  {
    Matrix44 m;
    Driver3d::get_world_view_proj_tm(m, nullptr);
    float consts[20];
    for (int k = 0; k < 4; k++)
      for (int r = 0; r < 4; r++)
        consts[4 * k + r] = m.m[r][k];
    memcpy(consts + 16, lightDir, 16);
    float ps[8];
    memcpy(ps, block + 32, 16);
    float power;
    memcpy(&power, block + 48, 4);
    ps[3] *= power;
    memcpy(ps + 4, fog, 16);
    Driver3d::settex(1, get_current_lightmap(0));
    Driver3d::set_ps_const(0, ps, 2);
    Driver3d::set_vs_const(0, consts, 5);
  }
}
BENCHMARK(BM_LitMaterialDirectCalls);
} // namespace
