// The demo's land and grass, made by the same writers as the demo data: flat ground under the city
// block, one hole, and the meadow drawn over the lit ground.
#include "renderFixture.h"
#include <3d/mvu_drv3dTex.h>
#include <fx/mvu_grass.h>
#include <grsLWriter.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>

#include <algorithm>
#include <cmath>

namespace
{
// Background of every frame here. A pixel that still has this colour was drawn over by nothing,
// which is how the hole is recognised.
constexpr uint32_t CLEAR = 0x2040C0;

class DemoLand : public LandRender
{
protected:
  // The grass goes before the texture whose id it was given, and the base class tears down last.
  // tex stays null in tests that load no grass, so eviction and destruction are skipped there.
  void TearDown() override
  {
    grass.reset();
    if (tex)
    {
      texmgr_evict(texId);
      tex->destroy();
    }
    LandRender::TearDown();
  }

  std::unique_ptr<Grass> grass;
  BaseTexture *tex = nullptr;
  TextureId texId = BAD_TEXTUREID;
};
} // namespace

TEST_F(DemoLand, GroundIsFlatUnderTheCityBlockWithOneHoleBeside)
{
  land = land_from(lnd1_demo_land());
  // 13 x 13 points, 10 apart, compared for exact equality: the flat height has to come back from
  // the file as 0, with no rounding left over.
  for (float z = -60; z <= 60; z += 10)
    for (float x = -60; x <= 60; x += 10)
      EXPECT_EQ(cell_height(*land, demo_land_sample(x), demo_land_sample(z)), 0.0f) << x << "," << z;
  EXPECT_GT(cell_height(*land, 0, 0), 4.0f); // hills at the edges
  int holes = 0;
  for (int z = 0; z < land->depth; z++)
    for (int x = 0; x < land->width; x++)
      holes += land->isHole(x, z);
  EXPECT_EQ(holes, 16); // one hole unit of 4 x 4 samples
  EXPECT_TRUE(land->isHole(demo_land_sample(DEMO_LAND_HOLE_X + 4), demo_land_sample(DEMO_LAND_HOLE_Z + 4)));
}

TEST_F(DemoLand, TheMeadowGrowsOnTheLitGround)
{
  const Lnd1Land source = lnd1_demo_land();
  land = land_from(source);
  renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, false));
  build(64, -16);

  TexImage32 *image = alloc_image32(2, 2, main_allocator);
  // 2 x 2 pixels of 4 bytes are 16 bytes. All white, so the texture does not tint the blades and
  // their pixels can be compared with DEMO_GRASS_COLOR.
  std::fill_n(image->pixels(), 16, uint8_t(0xFF));
  tex = Driver3d::create_tex(image, 0, 0, 0, 1, "demo_grass");
  // Freed before the assertion, which returns from the test on failure and would otherwise leak
  // the image.
  main_allocator->free(image);
  ASSERT_TRUE(tex) << Driver3d::get_last_error();
  texId = texmgr_add_texture("demo_grass", tex);
  const std::vector<uint8_t> bytes = grsl_bytes(grsl_demo_block());
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  grass.reset(Grass::loadLevelBlock(stream, &texId, 1));
  ASSERT_TRUE(grass);
  grass->cameraPos = Point3(DEMO_GRASS_X + 8, 0, 0);

  const float cx = 64, cz = -16, half = 40;
  look_down(cx, cz, half);
  const std::vector<uint32_t> px = frame(CLEAR, [&] {
    renderer->render(true);
    grass->render();
  });
  ASSERT_EQ(px.size(), size_t(width) * size_t(height));
  const uint32_t ground = lit_ground(source);
  for (Point2 p : {Point2{40, 0}, Point2{40, -40}, Point2{56, -44}, Point2{76, -44}})
    EXPECT_PRED2(near_rgb, at(px, p.x, p.y, cx, cz, half), ground) << p.x << "," << p.y;

  // Grass colours much of the meadow and nothing of the bare ground west of it.
  auto grassShare = [&](float x0, float x1, float z0, float z1) {
    // Share of grass-coloured pixels at points 0.25 apart, both ends included: x 44..56 and z
    // -30..10 give 49 x 161 = 7889 points. One green point already makes the share non-zero and
    // fails the bare ground check.
    int all = 0, green = 0;
    for (float z = z0; z <= z1; z += 0.25f)
      for (float x = x0; x <= x1; x += 0.25f)
      {
        all++;
        green += near_rgb(at(px, x, z, cx, cz, half), DEMO_GRASS_COLOR);
      }
    return float(green) / float(all);
  };
  EXPECT_GT(grassShare(DEMO_GRASS_X + 2, DEMO_GRASS_X + 14, DEMO_GRASS_Z + 2, DEMO_GRASS_Z + 30), 0.15f);
  EXPECT_EQ(grassShare(44, 56, -30, 10), 0.0f);
}

TEST_F(DemoLand, TheHoleShowsThroughTheLitGround)
{
  const Lnd1Land source = lnd1_demo_land();
  land = land_from(source);
  renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, false));
  // A close view centred on the hole. The three ground points below lie 6 off the centre on one or
  // both axes, inside the half size of 12.
  const float cx = DEMO_LAND_HOLE_X + 4, cz = DEMO_LAND_HOLE_Z + 4, half = 12;
  build(cx, cz);
  look_down(cx, cz, half);
  const std::vector<uint32_t> px = frame(CLEAR, [&] { renderer->render(true); });
  ASSERT_EQ(px.size(), size_t(width) * size_t(height));
  EXPECT_PRED2(near_rgb, at(px, cx, cz, cx, cz, half), CLEAR);
  // The flat ground beside it, towards the block.
  for (Point2 p : {Point2{cx + 6, cz}, Point2{cx, cz - 6}, Point2{cx + 6, cz - 6}})
    EXPECT_PRED2(near_rgb, at(px, p.x, p.y, cx, cz, half), lit_ground(source)) << p.x << "," << p.y;
}
