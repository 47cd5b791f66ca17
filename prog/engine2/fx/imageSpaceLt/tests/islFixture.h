// The headless device with the demo's shader classes loaded, and lights made from ISL2 records.
#pragma once
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_islLightRender.h>
#include <ioSys/mvu_memIo.h>
#include <islLightWriter.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_demoShaders.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// Gives the tests a device, a renderer and lights whose lifetimes fit together. Records are turned
// into bytes and read back through the real loader, then placed by a plain translation. SetUp
// registers the spot texture, a test calls makeRender and then addLight, and TearDown undoes this
// in reverse. The fixture owns the lights, while the renderer sees their addresses.
inline IslLight load_isl2(const Isl2Record &r)
{
  const std::vector<uint8_t> bytes = isl2_bytes(r);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  IslLight light;
  EXPECT_TRUE(IslLight::load(&light, stream));
  return light;
}

inline TMatrix translation(const Point3 &p)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = p;
  return tm;
}

class IslDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("isl")) << Driver3d::get_last_error();
    // The light renderer's spot texture, white.
    TexImage32 *image = alloc_image32(1, 1, main_allocator);
    memset(image->pixels(), 0xFF, 4);
    whiteSpot = Driver3d::create_tex(image, 0, 0, 0, 1, "white_spot");
    main_allocator->free(image);
    ASSERT_TRUE(whiteSpot) << Driver3d::get_last_error();
    // Registered under the name the renderer's constructor asks for, so it must be in place before
    // makeRender.
    whiteSpotId = texmgr_add_texture("fx/white_spot.dds", whiteSpot);
  }
  void TearDown() override
  {
    // Lights go first, then the global pointer is cleared before its renderer is destroyed. The
    // renderer releases its hold on the spot texture before that is evicted.
    lights.clear();
    isl_light_render = nullptr;
    render.reset();
    texmgr_evict(whiteSpotId);
    whiteSpot->destroy();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  // psMask: the pixel-shader versions the renderer sees; 15 (up to 2.0 without 2.x) asks for a
  // separate base pass.
  void makeRender(const DataBlock &settings, uint32_t psMask = 0x1F)
  {
    // The renderer's constructor reads the mask once, so it has to be set before.
    Driver3d::get_driver_desc()->psVersionMask = psMask;
    // The new renderer starts with an empty list; lights added to the previous one are not carried
    // over.
    render.reset(create_isl_light_render(settings));
    isl_light_render = render.get();
  }
  IslLightObject *addLight(const Isl2Record &r, const Point3 &at)
  {
    // Each light has its own allocation, so the address given to the renderer stays valid when the
    // vector grows.
    lights.push_back(std::make_unique<IslLightObject>(load_isl2(r), translation(at)));
    render->addLight(lights.back().get());
    return lights.back().get();
  }
  int globalInt(const char *name)
  {
    int v = -100;
    EXPECT_TRUE(get_shader_global_int(get_shader_variable_id(name), v)) << name;
    return v;
  }
  Color4 globalColor(const char *name)
  {
    Color4 c;
    EXPECT_TRUE(get_shader_global_color4(get_shader_variable_id(name), c)) << name;
    return c;
  }
  float globalReal(const char *name)
  {
    float v = -100;
    EXPECT_TRUE(get_shader_global_real(get_shader_variable_id(name), v)) << name;
    return v;
  }

  BaseTexture *whiteSpot = nullptr;
  TextureId whiteSpotId = BAD_TEXTUREID;
  std::unique_ptr<IslLightRender> render;
  std::vector<std::unique_ptr<IslLightObject>> lights;
};
