// Quads drawn through materials of compiled classes on the headless device, read back pixel by
// pixel: a textured pass, a two-pass class, a dynamic variant switched by a global and a draw from
// a prepared snapshot, all through recorded state blocks; the "shaders" module releases what they
// made. Each test runs in a process of its own.
#include "elementTestSource.h"
#include "frameReadBack.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_shElement.h>
#include <workCycle/mvu_startupModules.h>

#include <filesystem>
#include <fstream>
#include <string.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
class ElementDrawTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("draw"))
      << Driver3d::get_last_error();
    write_shader_dump(element_test_source());
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    ASSERT_TRUE(find_shader_class("textured"));

    // x, y, z, u, v of a quad over the whole target, as a strip.
    const float quad[] = {-1, -1, 0.5f, 0, 1, -1, 1, 0.5f, 0, 0, 1, -1, 0.5f, 1, 1, 1, 1, 0.5f, 1, 0};
    vb = Driver3d::create_vb(0x102, sizeof(quad), 0);
    ASSERT_TRUE(vb);
    void *p = nullptr;
    ASSERT_TRUE(vb->lock(0, sizeof(quad), &p, 0));
    memcpy(p, quad, sizeof(quad));
    vb->unlock();
  }
  void TearDown() override
  {
    materials.clear();
    term_startup_modules(1); // pools, state blocks and shaders go with the module
    EXPECT_EQ(shader_state_block_count(), 0);
    EXPECT_EQ(shader_material_pool_count(), 0);
    if (vb)
      vb->destroy();
    Driver3d::release_driver();
  }

  ShaderMaterial &material(const char *cls, TextureId slot0 = BAD_TEXTUREID)
  {
    MaterialData data;
    data.setClassName(cls);
    data.textures[0] = slot0;
    materials.emplace_back(new_shader_material(data));
    return *materials.back();
  }

  // Draws over a black target with the quad's buffer bound and answers the frame.
  template <class Draw>
  Frame frame(Draw draw)
  {
    return draw_frame([&] {
      Driver3d::set_fvf_vdecl(0x102);
      Driver3d::setvsrc(0, vb, 20);
      draw();
    });
  }
  Frame render(ShaderElement &e)
  {
    return frame([&] { e.render(0, 4, -1, 2, Driver3d::PRIM_TRISTRIP); });
  }

  Vbuffer *vb = nullptr;
  std::vector<DObjectRef<ShaderMaterial>> materials;
};
} // namespace

TEST_F(ElementDrawTest, ATexturedPassDrawsTheMaterialsTexture)
{
  TexImage32 *image = alloc_image32(2, 2, main_allocator);
  const uint32_t texels[4] = {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}; // red left, blue right
  memcpy(image->pixels(), texels, sizeof(texels));
  BaseTexture *tex = Driver3d::create_tex(image, 0, 0, 0, 1, "quad_tex");
  main_allocator->free(image);
  ASSERT_TRUE(tex) << Driver3d::get_last_error();
  const TextureId id = texmgr_add_texture("quad_tex", tex);

  ShaderMaterial &m = material("textured", id);
  ShaderElement &e = *m.makeElem();
  for (int round = 0; round < 2; round++) // recorded, then replayed from the block
  {
    const Frame f = render(e);
    EXPECT_PRED2(near_rgb, f.at(0.25f, 0.5f), 0xFF0000u) << round;
    EXPECT_PRED2(near_rgb, f.at(0.75f, 0.5f), 0x0000FFu) << round;
  }
  ASSERT_TRUE(m.setColor4Variable(get_shader_variable_id("color"), Color4{0.5f, 1, 1, 1}));
  EXPECT_PRED2(near_rgb, render(e).at(0.25f, 0.75f), 0x800000u); // the per-draw program reads the material's colour

  materials.clear();
  Driver3d::settex(0, nullptr);
  texmgr_evict(id);
  tex->destroy();
}

TEST_F(ElementDrawTest, TwoPassesAddUp)
{
  ShaderElement &e = *material("two_pass").makeElem();
  for (bool blocks : {true, false})
  {
    set_shaders_use_state_blocks(blocks);
    const Frame f = render(e);
    EXPECT_PRED2(near_rgb, f.at(0.5f, 0.5f), 0xFFFF00u) << blocks; // red, then green added
    EXPECT_PRED2(near_rgb, f.at(0.1f, 0.9f), 0xFFFF00u) << blocks;
  }
  set_shaders_use_state_blocks(true);
}

TEST_F(ElementDrawTest, AGlobalSwitchesTheDynamicVariant)
{
  ShaderElement &e = *material("switched").makeElem();
  const int mode = get_shader_variable_id("mode");
  const struct
  {
    float mode;
    uint32_t colour;
  } cases[] = {{0, 0xFF0000}, {1, 0x00FF00}, {3, 0x000000}, {0.2f, 0xFF0000}};
  for (const auto &c : cases)
  {
    ASSERT_TRUE(set_shader_global_real(mode, c.mode));
    EXPECT_PRED2(near_rgb, render(e).at(0.5f, 0.5f), c.colour) << c.mode;
  }
  ASSERT_TRUE(set_shader_global_color4(get_shader_variable_id("tint"), Color4{0, 0, 1, 1}));
  EXPECT_PRED2(near_rgb, render(e).at(0.3f, 0.3f), 0x0000FFu);
}

TEST_F(ElementDrawTest, APreparedDrawUsesTheValuesOfItsSnapshot)
{
  ShaderElement &e = *material("switched").makeElem();
  const int tint = get_shader_variable_id("tint");
  ASSERT_TRUE(set_shader_global_color4(tint, Color4{0, 1, 1, 1}));
  PreparedState ps;
  ASSERT_TRUE(e.prepareState(ps, 0, 0));
  ASSERT_TRUE(set_shader_global_color4(tint, Color4{1, 0, 1, 1}));
  const Frame queued = frame([&] {
    reset_shader_transforms();
    e.drawPrepared(0, 3, -1, 1, true, false, ps, 0, 0, nullptr, 0);
  });
  // drawPrepared draws triangle lists: the strip's first triangle is the lower left half.
  EXPECT_PRED2(near_rgb, queued.at(0.1f, 0.8f), 0x00FFFFu);
  EXPECT_PRED2(near_rgb, render(e).at(0.5f, 0.5f), 0xFF00FFu);
  reset_shader_snapshot_pools();
}
