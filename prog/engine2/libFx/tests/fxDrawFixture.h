// The headless device with the demo's shader classes, FxInterface started on them and a white
// texture; the camera at the origin looking along +Z with identity view and projection, so world
// x and y are clip coordinates. Frames are read back as 0xRRGGBB pixels.
#pragma once
#include <3d/mvu_drv3d.h>
#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3dTex.h>
#include <fx/mvu_fxInterface.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline constexpr RgbMatch near_rgb{6};

struct FxFrame
{
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // fx, fy from the left and top edges; clip (x, y) is at ((x + 1) / 2, (1 - y) / 2).
  uint32_t at(float fx, float fy) const { return px[size_t(int(fy * float(h))) * size_t(w) + size_t(int(fx * float(w)))]; }
  uint32_t clip(float x, float y) const { return at((x + 1) * 0.5f, (1 - y) * 0.5f); }
};

// One more class over the effect vertices, for effects with shaders of their own.
inline const char *const EXTRA_CLASS = R"(
class{ name:t="fx_test_own"
  variant{ vertexSize:i=24
    channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; } channel{ u:i=2; ui:i=0; t:i=262144; vbu:i=2; vbui:i=0; mod:i=0; }
    channel{ u:i=3; ui:i=0; t:i=65536; vbu:i=3; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs_colored"; ps:t="ps_fx"; draw{ op:t="GLOBTM: dest vpr_const[0]"; }
      block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; } } }
  }
}
)";

class FxDevice : public ::testing::Test
{
protected:
  // Shader classes of a test's own, set by its fixture's constructor.
  std::string moreClasses;

  void SetUp() override
  {
    // Once per process: texture resources stay with their factory after a test, so a device made
    // again under them would leave them pointing into the one released.
    static const bool opened = [] {
      init_case_tables();
      add_base_path("./");
      return open_headless_driver("commonFx");
    }();
    ASSERT_TRUE(opened) << Driver3d::get_last_error();
    const std::vector<uint8_t> bytes =
      compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE) + EXTRA_CLASS + moreClasses);
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories("compiledShaders");
    std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    FxInterface::term();
    FxInterface::init();

    TexImage32 *image = alloc_image32(2, 2, main_allocator);
    memset(image->pixels(), 0xFF, 16);
    tex = Driver3d::create_tex(image, 0, 0, 0, 1, "fx_white");
    main_allocator->free(image);
    ASSERT_TRUE(tex) << Driver3d::get_last_error();
    white = texmgr_add_texture("fx_white", tex);
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
    frame_camera_itm = TMatrix::IDENT;
  }
  void TearDown() override
  {
    FxInterface::term();
    term_startup_modules(1);
    Driver3d::settex(0, nullptr);
    if (tex)
    {
      texmgr_evict(white);
      tex->destroy();
    }
  }

  // Clears to black and the far plane, runs draw inside a scene and reads the frame back.
  template <class Draw>
  static FxFrame draw(Draw &&drawCalls)
  {
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    drawCalls();
    EXPECT_TRUE(Driver3d::endscene());
    FxFrame f;
    f.px = read_back_frame(f.w, f.h);
    EXPECT_FALSE(f.px.empty());
    return f;
  }

  // A square of half size h at (x, y, 0.5).
  static FxQuad quad(float x, float y, float h, uint32_t argb, float key)
  {
    FxQuad q;
    q.pos = Point3(x, y, 0.5f);
    q.axisA = Point3(h, 0, 0);
    q.axisB = Point3(0, h, 0);
    q.color = E3DCOLOR(argb);
    q.tcStepA = Point2(1, 0);
    q.tcStepB = Point2(0, 1);
    q.tcOrigin = Point2(0, 0);
    q.sortKey = key;
    return q;
  }

  BaseTexture *tex = nullptr;
  TextureId white = BAD_TEXTUREID;
};

inline constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;
