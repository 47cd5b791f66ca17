// The headless device with the demo's shader dump loaded, and render targets filled and read back
// for full-screen pass tests. Each test runs in a process of its own.
#pragma once
#include "shaderTestDump.h"

#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_shElement.h>
#include <workCycle/mvu_startupModules.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <string.h>
#include <testing/mvu_headlessDriver.h>

class PostFxDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("postfx"))
      << Driver3d::get_last_error();
    write_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    texmgr_set_default_factory(get_stub_texture_factory()); // textures named by settings stay unbound
    ASSERT_TRUE(Driver3d::beginscene());
  }
  void TearDown() override
  {
    EXPECT_TRUE(Driver3d::endscene());
    for (int s = 0; s < 8; s++)
      Driver3d::settex(s, nullptr);
    Driver3d::set_backbuf_render_target();
    for (auto &t : textures)
    {
      texmgr_evict(t.second);
      t.first->destroy();
    }
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  struct Target
  {
    BaseTexture *tex;
    TextureId id;
  };
  // A render target of one colour (0xAARRGGBB), registered under a name of its own.
  Target target(int w, int h, uint32_t argb)
  {
    BaseTexture *tex = Driver3d::create_tex(nullptr, w, h, TEXCF_RTARGET, 1, "test target");
    EXPECT_TRUE(tex) << Driver3d::get_last_error();
    const TextureId id = texmgr_add_texture(("test@target" + std::to_string(textures.size())).c_str(), tex);
    textures.push_back({tex, id});
    RenderTarget saved;
    Driver3d::get_render_target(saved);
    Driver3d::set_render_target(0, tex, 0, false);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, argb >> 24), 1.f, 0);
    Driver3d::restore_render_target(saved);
    return {tex, id};
  }
  // A texture of 8 x 1 texels with the left half `left` and the right half `right`.
  Target halves(uint32_t left, uint32_t right, const char *name)
  {
    TexImage32 *image = alloc_image32(8, 1, main_allocator);
    const uint32_t texels[8] = {left, left, left, left, right, right, right, right};
    memcpy(image->pixels(), texels, sizeof(texels));
    BaseTexture *tex = Driver3d::create_tex(image, 0, 0, 0, 1, name);
    main_allocator->free(image);
    EXPECT_TRUE(tex) << Driver3d::get_last_error();
    const TextureId id = texmgr_add_texture(name, tex);
    textures.push_back({tex, id});
    return {tex, id};
  }
  // The 0xRRGGBB pixel at a fraction of the target's size.
  static uint32_t pixel(BaseTexture *tex, float fx, float fy)
  {
    TextureInfo info;
    EXPECT_TRUE(static_cast<Tex *>(tex)->getinfo(&info, 0));
    uint8_t bgra[4] = {};
    EXPECT_TRUE(static_cast<Tex *>(tex)->getTex32(bgra, 4, int(fx * float(info.width)), int(fy * float(info.height)), 1, 1, 0));
    return uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
  }
  static constexpr RgbMatch near_rgb{3};

  std::vector<std::pair<BaseTexture *, TextureId>> textures;
};

#define EXPECT_RGB(actual, expected) EXPECT_PRED2([](uint32_t a, uint32_t b) { return PostFxDeviceTest::near_rgb(a, b); }, actual, expected)
