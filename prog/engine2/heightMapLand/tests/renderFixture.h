// Renderer tests on the headless driver with the demo's shader classes: a land from the lnd1 writer,
// its renderer built around a viewer, and frames read back under a camera looking straight down.
#pragma once
#include "landFixture.h"
#include <3d/mvu_drv3d.h>
#include <testing/mvu_frameReadBack.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_headlessDriver.h>
#include <texWriters.h>
#include <workCycle/mvu_startupModules.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// A DXT texture of one colour (0xRRGGBB) with its full chain.
inline std::vector<uint8_t> solid_dds(int mode, uint32_t rgb)
{
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; i++)
    pixels.insert(pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
  return dds_dxt_bytes(mode, pixels.data(), 4, 4, 0);
}

inline constexpr RgbMatch near_rgb{8};

// The demo land's sample nearest to a world coordinate.
inline int demo_land_sample(float world)
{
  return int(std::lround((world + 0.5f * DEMO_LAND_CELL * DEMO_LAND_SAMPLES) / DEMO_LAND_CELL));
}

// The demo land's ground colour lit by the first lighting set on flat ground.
inline uint32_t lit_ground(const Lnd1Land &land)
{
  const float *set = land.lighting[0];
  const float sun = std::max(0.0f, -land.sunLightDir[1]);
  uint32_t rgb = 0;
  for (int i = 0; i < 3; i++)
  {
    const float light = std::min(1.0f, set[i] * sun + set[3 + i]);
    const int shift = 16 - 8 * i;
    rgb |= uint32_t(std::lround(float(DEMO_LAND_GROUND >> shift & 0xFF) * light)) << shift;
  }
  return rgb;
}

class LandRender : public testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("landRender")) << Driver3d::get_last_error();
    const std::vector<uint8_t> bytes = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories("compiledShaders");
    std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
  }
  void TearDown() override
  {
    renderer.reset();
    land.reset();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  // Both preparation passes with everything served: the patches built and the tiles uploaded.
  void build(float x, float z)
  {
    const float pos[2] = {x, z};
    renderer->prepareAll(pos, *land, false);
    land->finishLoading();
    renderer->prepareAll(pos, *land, false);
    land->finishLoading();
  }

  // A camera straight down on the square of side 2 half around (cx, cz): clip x follows world X,
  // clip y world Z, depth 0.5.
  static void look_down(float cx, float cz, float half)
  {
    Matrix44 proj = Matrix44::ZERO;
    proj.m[0][0] = 1 / half;
    proj.m[3][0] = -cx / half;
    proj.m[2][1] = 1 / half;
    proj.m[3][1] = -cz / half;
    proj.m[1][2] = -0.001f;
    proj.m[3][2] = 0.5f;
    proj.m[3][3] = 1;
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &proj);
  }

  // Draws after a clear to `clear` and answers the frame as 0xRRGGBB pixels, row 0 at the top.
  template <class Draw>
  std::vector<uint32_t> frame(uint32_t clear, Draw &&draw)
  {
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(clear | 0xFF000000u), 1.f, 0);
    draw();
    EXPECT_TRUE(Driver3d::endscene());
    std::vector<uint32_t> px = read_back_frame(width, height);
    EXPECT_FALSE(px.empty());
    return px;
  }

  // The pixel at world (x, z) under look_down(cx, cz, half); clip y up is row 0 at the top.
  uint32_t at(const std::vector<uint32_t> &px, float x, float z, float cx, float cz, float half) const
  {
    const float fx = 0.5f + 0.5f * (x - cx) / half, fy = 0.5f - 0.5f * (z - cz) / half;
    return px[size_t(int(fy * float(height))) * size_t(width) + size_t(int(fx * float(width)))];
  }

  std::unique_ptr<HeightmapLand> land;
  std::unique_ptr<HeightmapLandRenderer> renderer;
  int width = 0, height = 0;
};
