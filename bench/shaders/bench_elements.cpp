// 10,000 element draws of 100 materials of two classes, every draw a change of state, on the
// headless Direct3D 9 driver: through prepared states and recorded blocks (the render-element
// cache's way), with fresh state code each time (the block and draw programs run for every draw),
// and as the same driver calls written out directly.
#include "benchDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shStcode.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace
{
// The two classes differ in pixel shader, culling, depth writes and blending, so going from one to
// the other changes real state. BM_ElementDrawsDirectDriverCalls repeats these values by hand; a
// change here has to be made there as well, or the two no longer draw the same thing.
const char *const SOURCE = R"(registers:i=32
global{ name:t="light_color"; type:t="color4"; value:p4=1, 0.9, 0.8, 1; }
vertexShader{ name:t="vs"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_texcoord v1"; asm:t="m4x4 oPos, v0, c0"; asm:t="mov oT0, v1"; }
pixelShader{ name:t="ps_lit"; asm:t="ps_2_0"; asm:t="dcl t0.xy"; asm:t="dcl_2d s0"; asm:t="texld r0, t0, s0"; asm:t="mul r0, r0, c0"; asm:t="mul r0, r0, c1"; asm:t="mov oC0, r0"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="lit"
  var{ name:t="tex"; type:t="texture"; flag:b=yes; }
  var{ name:t="color"; type:t="color4"; value:p4=1, 1, 1, 1; }
  variant{ bind:t="tex"; bind:t="color"; init{ ofs:i=0; code:i=11; }
    dyn{ pass{ vs:t="vs"; ps:t="ps_lit"
        draw{ op:t="GLOBTM: dest vpr_const[0]"; op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GET_GVEC: reg=4 var_ofs=light_color"; op:t="FSH_CONST: ind=1 ofs=4"; }
        block{ op:t="GET_TEX: reg=8 var_ofs=tex"; op:t="TEXTURE: ind=0 ofs=8"; op:t="CULL: val=1"; op:t="ZTEST: val=1"; op:t="ZWRITE_IMM: val=1"; op:t="NOBLEND: "; }
      }
      capture{ op:t="GET_VEC src=color target=0"; op:t="GET_GVEC src=light_color target=0"; }
    }
  }
}
class{ name:t="flat"
  var{ name:t="color"; type:t="color4"; value:p4=1, 1, 1, 1; }
  variant{ bind:t="color"
    dyn{ pass{ vs:t="vs"; ps:t="ps_flat"
        draw{ op:t="GLOBTM: dest vpr_const[0]"; op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; }
        block{ op:t="CULL: val=2"; op:t="ZTEST: val=1"; op:t="ZWRITE_IMM: val=0"; op:t="BLEND: s=5 d=6"; }
      }
      capture{ op:t="GET_VEC src=color target=0"; }
    }
  }
}
)";

constexpr int MATERIALS = 100, DRAWS = 10000;

// Materials and elements share an index. The elements are bare pointers, and the references held
// in materials keep what they belong to alive.
struct Scene
{
  std::vector<DObjectRef<ShaderMaterial>> materials;
  std::vector<ShaderElement *> elements;
  Vbuffer *vb = nullptr;
  BaseTexture *tex = nullptr;
  TextureId texId = BAD_TEXTUREID;
  int vs = -1, psLit = -1, psFlat = -1;
};

// Builds the scene once and leaves it in place for the process; a failed start isn't remembered,
// so each benchmark tries again and then skips itself.
Scene *start()
{
  static Scene *scene = nullptr;
  if (scene)
    return scene;
  if (!open_bench_dump(SOURCE))
    return nullptr;
  stcode_reserve_registers(shader_dump.registerCount);
  scene = new Scene;
  scene->tex = Driver3d::create_tex(nullptr, 4, 4, 0, 1, "bench_tex");
  // The materials refer to the texture by this id, while the direct calls bind the same texture by
  // pointer.
  scene->texId = texmgr_add_texture("bench_tex", scene->tex);
  for (int i = 0; i < MATERIALS; i++)
  {
    MaterialData data;
    // Even materials are lit and odd ones flat, so neighbouring draws never share a class.
    data.setClassName(i % 2 ? "flat" : "lit");
    data.textures[0] = scene->texId;
    ShaderMaterial *m = new_shader_material(data);
    // Red tells the materials apart: number 50 gets 50 / 100 = 0.5. The direct calls compute the
    // same colour from the draw's number.
    m->setColor4Variable(get_shader_variable_id("color"), Color4{float(i) / MATERIALS, 0.5f, 0.25f, 1});
    scene->materials.emplace_back(m);
    scene->elements.push_back(m->makeElem());
  }
  // One small triangle: the rasteriser's share stays out of the figures.
  const float tri[] = {0, 0, 0.5f, 0, 0, 0.01f, 0, 0.5f, 1, 0, 0, 0.01f, 0.5f, 0, 1};
  // Five floats a vertex, position then texture coordinates, which gives the 20-byte stride and
  // the format code that frame() sets.
  scene->vb = Driver3d::create_vb(0x102, sizeof(tri), 0);
  void *p = nullptr;
  scene->vb->lock(0, sizeof(tri), &p, 0);
  memcpy(p, tri, sizeof(tri));
  scene->vb->unlock();
  // The handles go by position in SOURCE: ps_lit is pixel shader 0 and ps_flat is 1, so reordering
  // them there would swap the two here.
  scene->vs = get_shader_vprog_handle(0, "");
  scene->psLit = get_shader_fsh_handle(0, "");
  scene->psFlat = get_shader_fsh_handle(1, "");
  Driver3d::setpersp(1.f, 1.f, 1.f, 100.f);
  return scene;
}

// The part common to all three ways: the scene bracket and the vertex source are set once a frame,
// so the figures differ only by what draw does.
template <class Draw>
void frame(Scene &s, Draw draw)
{
  Driver3d::beginscene();
  Driver3d::set_fvf_vdecl(0x102);
  Driver3d::setvsrc(0, s.vb, 20);
  draw();
  Driver3d::endscene();
}

void BM_ElementDrawsPreparedStates(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no driver");
  set_shaders_use_state_blocks(true);
  // One state for each material, kept across frames so that the storage isn't part of the timing.
  std::vector<PreparedState> prepared(MATERIALS);
  for (auto _ : state)
    frame(*s, [&] {
      shader_globals_changed = true; // a new flush: every element captures once, then reuses it
      reset_shader_transforms();
      for (int k = 0; k < DRAWS; k++)
      {
        // Material 37 comes up at draws 37, 137, 237 and so on, 100 times a frame, with the other
        // 99 between, so the state changes at every draw although each prepared state is reused.
        ShaderElement &e = *s->elements[size_t(k % MATERIALS)];
        PreparedState &ps = prepared[size_t(k % MATERIALS)];
        e.prepareState(ps, 0, 0);
        e.drawPrepared(0, 3, -1, 1, false, false, ps, 0, 0, nullptr, 0);
      }
      unbind_current_shaders();
      // The captured snapshots last for one frame only. That's why the flag at the top of the next
      // frame is needed: without it, elements could reuse snapshots whose pools have been reset.
      reset_shader_snapshot_pools();
    });
  state.SetItemsProcessed(int64_t(state.iterations()) * DRAWS);
}
BENCHMARK(BM_ElementDrawsPreparedStates)->Unit(benchmark::kMillisecond);

void BM_ElementDrawsFreshStateCode(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no driver");
  // The switch outlives this function, so it's put back on after the loop.
  set_shaders_use_state_blocks(false);
  for (auto _ : state)
    frame(*s, [&] {
      for (int k = 0; k < DRAWS; k++)
        s->elements[size_t(k % MATERIALS)]->render(0, 3, -1, 1);
    });
  set_shaders_use_state_blocks(true);
  state.SetItemsProcessed(int64_t(state.iterations()) * DRAWS);
}
BENCHMARK(BM_ElementDrawsFreshStateCode)->Unit(benchmark::kMillisecond);

// The calls both ways end in, written out: shaders, texture, render states, constants, the draw.
void BM_ElementDrawsDirectDriverCalls(benchmark::State &state)
{
  Scene *s = start();
  if (!s)
    return state.SkipWithError("no driver");
  // light_color is the only global in SOURCE, hence index 0; another one declared ahead of it
  // would move it.
  const float *light = static_cast<const float *>(shader_dump.globals.data[0].value);
  for (auto _ : state)
    frame(*s, [&] {
      for (int k = 0; k < DRAWS; k++)
      {
        // Agrees with the materials' even and odd split only because MATERIALS is even: draw 101
        // stands for material 1, and both are odd.
        const bool lit = k % 2 == 0;
        Driver3d::set_vertex_shader(s->vs);
        Driver3d::set_pixel_shader(lit ? s->psLit : s->psFlat);
        // ps_flat samples nothing, so the texture can stay bound through the flat draws.
        if (lit)
          Driver3d::settex(0, s->tex);
        Driver3d::set_cull(lit ? 1 : 2);
        Driver3d::set_z_enable(true);
        Driver3d::set_z_write(lit);
        if (lit)
          Driver3d::set_alpha_blend(false);
        else
          Driver3d::set_blend(5, 6);
        Matrix44 m;
        Driver3d::get_world_view_proj_tm(m, nullptr);
        float wvp[16];
        // Transposed on the way: each register gets a column of the matrix, because m4x4 forms
        // each output component as a dot product of the position with one register. So m[3][0],
        // the x translation, lands in wvp[3], the w of c0.
        for (int c = 0; c < 4; c++)
          for (int r = 0; r < 4; r++)
            wvp[4 * c + r] = m.m[r][c];
        Driver3d::set_vs_const(0, wvp, 4);
        // Register c0 is the material's colour and c1 the light's. Draw 150 gives 50 / 100 = 0.5
        // for red, as material 50 has. The flat shader reads c0 alone, so only one register is
        // sent for it.
        float ps[8] = {float(k % MATERIALS) / MATERIALS, 0.5f, 0.25f, 1};
        memcpy(ps + 4, light, 16);
        Driver3d::set_ps_const(0, ps, lit ? 2 : 1);
        Driver3d::draw(4, 0, 1);
      }
    });
  state.SetItemsProcessed(int64_t(state.iterations()) * DRAWS);
}
BENCHMARK(BM_ElementDrawsDirectDriverCalls)->Unit(benchmark::kMillisecond);
} // namespace
