// A small grass patch drawn on the headless device with the demo's "dynamic_grass" class, read back:
// blades carry their cell's colour, faded ones are blended towards the background, and the floor
// around stays clear.
#include <3d/mvu_drv3d.h>
#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3dTex.h>
#include <fx/mvu_grass.h>
#include <grsLWriter.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <shaders/mvu_rElemCache.h>
#include <testing/mvu_demoShaders.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
class GrassDraw : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("grassDraw")) << Driver3d::get_last_error();

    TexImage32 *image = alloc_image32(2, 2, main_allocator);
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    memcpy(image->pixels(), white, sizeof(white));
    tex = Driver3d::create_tex(image, 0, 0, 0, 1, "grass_tex");
    main_allocator->free(image);
    ASSERT_TRUE(tex) << Driver3d::get_last_error();
    texId = texmgr_add_texture("grass_tex", tex);
    Driver3d::settm(Driver3d::TM_VIEW, &Matrix44::IDENT);
    Driver3d::settm(Driver3d::TM_PROJ, &Matrix44::IDENT);
  }
  void TearDown() override
  {
    grass.reset();
    term_startup_modules(1);
    Driver3d::settex(0, nullptr);
    if (tex)
    {
      texmgr_evict(texId);
      tex->destroy();
    }
    Driver3d::release_driver();
  }

  // Draws the layer over black and answers the frame as 0xRRGGBB pixels.
  std::vector<uint32_t> draw(int &w, int &h)
  {
    EXPECT_TRUE(Driver3d::beginscene());
    Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    grass->render();
    EXPECT_TRUE(Driver3d::endscene());
    std::vector<uint32_t> px = read_back_frame(w, h);
    EXPECT_FALSE(px.empty());
    return px;
  }

  BaseTexture *tex = nullptr;
  TextureId texId = BAD_TEXTUREID;
  std::unique_ptr<Grass> grass;
};

constexpr RgbMatch near_rgb{6};

// A square blade of 0.4 x 0.4 in x and y at depth 0.5.
GrsLMesh square_blade()
{
  GrsLMesh m;
  const float s = 0.2f;
  m.vertices = {{-s, -s, 0.5f, {}, 0, 0, 0}, {s, -s, 0.5f, {}, 1, 0, 0}, {s, s, 0.5f, {}, 1, 1, 0}, {-s, s, 0.5f, {}, 0, 1, 0}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}
} // namespace

TEST_F(GrassDraw, APatchOfBladesInItsCellColours)
{
  // Two cells of 0.5 along X, at x = -0.25 and 0.25 (blade centres), in colours red and green; the
  // right one thinned into the fade band.
  GrsLBlock b = grsl_filled_block(2, 1, 1, 0xFFFF0000, 0);
  b.meshes = {square_blade()};
  b.cellSize = 0.5f;
  b.originBX = -1;
  b.tableSize = 1;
  b.table = {{TMatrix::IDENT, 0, 1}};
  b.table[0].tm.col[3] = Point3(0.25f, 0, 0);
  b.grid[1][0].color = 0xFF00FF00;
  b.fadeStart = 0.3f;
  b.visRange = 0.9f;
  const std::vector<uint8_t> bytes = grsl_bytes(b);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  grass.reset(Grass::loadLevelBlock(stream, &texId, 1));
  grass->cameraPos = Point3(0, 0, 0);

  int w = 0, h = 0;
  std::vector<uint32_t> px = draw(w, h);
  ASSERT_EQ(px.size(), size_t(w) * size_t(h));
  auto at = [&](float fx, float fy) { return px[size_t(int(fy * float(h))) * size_t(w) + size_t(int(fx * float(w)))]; };
  // Clip x -0.25 is a quarter along the target, 0.25 three quarters; y 0 is the middle.
  EXPECT_PRED2(near_rgb, at(0.375f, 0.5f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, at(0.625f, 0.5f), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(0.5f, 0.1f), 0x000000u);
  EXPECT_PRED2(near_rgb, at(0.05f, 0.5f), 0x000000u);

  // The right cell at distance 0.25 plus thinning moves into the fade band: D = 0.3^2 + 0.25^2,
  // fade (0.81 - D) / (0.81 - 0.09) = 0.8819: blended over black.
  grass->thinning = 1;
  grass->data.table[0].keep = 0;
  px = draw(w, h);
  const float d = 0.09f + 0.0625f, fade = (0.81f - d) / (0.81f - 0.09f);
  const uint32_t g = uint32_t(std::lround(255 * fade));
  EXPECT_PRED2(near_rgb, at(0.625f, 0.5f), g << 8);
  EXPECT_PRED2(near_rgb, at(0.375f, 0.5f), g << 16);
}

TEST_F(GrassDraw, DrawsPastTheRenderElementCacheAndKeepsItsSetting)
{
  GrsLBlock b = grsl_filled_block(1, 1, 1, 0xFF0000FF, 0);
  b.meshes = {square_blade()};
  b.cellSize = 0.5f;
  b.tableSize = 1;
  b.table = {{TMatrix::IDENT, 0, 1}};
  b.fadeStart = 0.5f;
  b.visRange = 0.9f;
  const std::vector<uint8_t> bytes = grsl_bytes(b);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  grass.reset(Grass::loadLevelBlock(stream, &texId, 1));
  for (bool cacheOn : {true, false})
  {
    RElemCache::setEnabled(cacheOn);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = draw(w, h);
    ASSERT_EQ(px.size(), size_t(w) * size_t(h));
    EXPECT_PRED2(near_rgb, px[size_t(h / 2) * size_t(w) + size_t(w / 2)], 0x0000FFu) << cacheOn;
    EXPECT_EQ(RElemCache::isEnabled(), cacheOn);
  }
  RElemCache::setEnabled(true);
}
