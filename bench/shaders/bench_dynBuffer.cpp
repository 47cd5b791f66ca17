// 2000 small quads of CPU-built geometry per frame (tyre-track sized batches, 8000 vertices) on the
// headless Direct3D 9 driver: through DynamicShadersBuffer (the buffers locked once per batch, one
// draw), against the plain way of locking, copying and unlocking both buffers for every quad and
// drawing each quad on its own.
#include "benchDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shStcode.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

namespace
{
// The vertex shader hands positions on unchanged, so the quads have to be in clip space already.
const char *const SOURCE = R"(registers:i=16
vertexShader{ name:t="vs"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_color v1"; asm:t="mov oPos, v0"; asm:t="mov oD0, v1"; }
pixelShader{ name:t="ps"; asm:t="ps_1_1"; asm:t="mov r0, v0"; }
class{ name:t="colored"
  variant{ channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; } channel{ u:i=2; ui:i=0; t:i=262144; vbu:i=2; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs"; ps:t="ps"; block{ op:t="ZTEST: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; } } }
  }
}
)";
// Four vertices a quad make 8000, so the highest index, 7999, fits the 16-bit indices
// BM_LockPerQuad writes.
constexpr int QUADS = 2000;
const ShaderChannel CHANNELS[2] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}};

// Has to match CHANNELS in order and size: three floats and a packed colour, 16 bytes.
struct Vertex
{
  float x, y, z;
  uint32_t color;
};
// Counted from the quad's own first vertex. The two triangles share the edge 1-2 and wind the same
// way, so culling treats them alike.
const int QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};

struct Scene
{
  ShaderElement *elem = nullptr;
  Vertex quads[QUADS][4];
};

// Only success is remembered: after a failure the pointer is still null, so the next benchmark
// tries again and skips itself too.
Scene *start()
{
  static Scene *scene = nullptr;
  if (scene)
    return scene;
  if (!open_bench_dump(SOURCE))
    return nullptr;
  stcode_reserve_registers(shader_dump.registerCount);
  scene = new Scene;
  MaterialData data;
  data.setClassName("colored");
  ShaderMaterial *m = new_shader_material(data);
  // This reference is never given back, which keeps the material alive for the element used
  // through a bare pointer.
  m->addRef();
  scene->elem = m->makeElem();
  for (int q = 0; q < QUADS; q++)
  {
    // 50 columns by 40 rows: quad 51 is in column 1, row 1, at x = 1/25 - 1 = -0.96, y = 1/20 - 1
    // = -0.95. The steps of 0.04 and 0.05 exceed the quad's 0.01, so none overlap.
    const float x = float(q % 50) / 25 - 1, y = float(q / 50) / 20 - 1;
    const float c[4][2] = {{x, y}, {x, y + 0.01f}, {x + 0.01f, y}, {x + 0.01f, y + 0.01f}};
    for (int v = 0; v < 4; v++)
      scene->quads[q][v] = {c[v][0], c[v][1], 0.5f, 0xFF808080};
  }
  return scene;
}

void BM_DynamicShadersBuffer(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no headless device");
  // Room for a whole frame, 8000 vertices and 4000 triangles, so the quads can gather until the
  // flush.
  DynamicShadersBuffer buf(CHANNELS, 2, QUADS * 4, QUADS * 2);
  buf.setCurrentShader(s->elem);
  for (auto _ : state)
  {
    Driver3d::beginscene();
    for (int q = 0; q < QUADS; q++)
      buf.addFaces(s->quads[q], 4, QUAD_INDICES, 2);
    // Has to come before endscene, as the gathered quads are drawn here and Direct3D 9 wants draws
    // inside the scene.
    buf.flush();
    Driver3d::endscene();
  }
  state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_DynamicShadersBuffer)->Unit(benchmark::kMillisecond);

void BM_LockPerQuad(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no headless device");
  Vbuffer *vb = Driver3d::create_vb(0, QUADS * 4 * int(sizeof(Vertex)), VBCF_DYNAMIC);
  Ibuffer *ib = Driver3d::create_ib(QUADS * 6 * 2, VBCF_DYNAMIC);
  const int vdecl = get_vdecl_for_channels(CHANNELS, 2, -1);
  for (auto _ : state)
  {
    Driver3d::beginscene();
    for (int q = 0; q < QUADS; q++)
    {
      void *pv = nullptr;
      uint16_t *pi = nullptr;
      // The first quad of a frame discards the old contents, so the driver needn't wait for the
      // last frame's draws; the rest promise to leave ranges already written alone, which holds as
      // each quad has its own.
      const int flags = 4 | VBLOCK_NOSYSLOCK | (q ? VBLOCK_NOOVERWRITE : VBLOCK_DISCARD);
      vb->lock(uint32_t(q * 4 * sizeof(Vertex)), 4 * sizeof(Vertex), &pv, flags);
      memcpy(pv, s->quads[q], 4 * sizeof(Vertex));
      vb->unlock();
      ib->lock(uint32_t(q * 12), 12, &pi, flags);
      // Rebased onto the shared vertex buffer, since the base vertex set below is 0: quad 3 gets
      // 12, 13, 14, 14, 13, 15.
      for (int i = 0; i < 6; i++)
        pi[i] = uint16_t(QUAD_INDICES[i] + q * 4);
      ib->unlock();
      Driver3d::setind(ib, 0);
      Driver3d::setvdecl(vdecl);
      Driver3d::setvsrc(0, vb, sizeof(Vertex));
      s->elem->render(0, QUADS * 4, q * 6, 2);
    }
    Driver3d::endscene();
  }
  vb->destroy();
  ib->destroy();
  state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_LockPerQuad)->Unit(benchmark::kMillisecond);
} // namespace
