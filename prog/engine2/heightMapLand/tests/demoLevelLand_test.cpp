// The whole demo level as the build writes it (levels/city.bin): the render scene through the scene
// dump reader, the land and the grass through their loaders from the level's "hmap" and "grsL"
// sections, drawn together from a camera above the block's east lots that sees the block, the land
// east of it, the land's hole and the meadow.
#include "renderFixture.h"

#include <fx/mvu_grass.h>
#include <grsLWriter.h>
#include <osApiWrappers/mvu_timer.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_rayTracerSection.h>
#include <shaders/mvu_frameCamera.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shaderMesh.h>
#include <3d/mvu_texMgr.h>

#include <levelWriter.h>

namespace
{
constexpr uint32_t CLEAR = 0x2040C0;
constexpr uint32_t HMAP_TAG = level_tag('h', 'm', 'a', 'p'), GRSL_TAG = level_tag('g', 'r', 's', 'L');

// The land from its section: the level file read again from the section's first byte, as the land
// reads it lazily; the grass from the section's stream.
class LandSections final : public IBinDumpSectionHandler
{
public:
  LandSections(const char *level, std::unique_ptr<HeightmapLand> &land) : levelPath(level), land(land) {}

  bool loadSection(int, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids) override
  {
    if (tag == HMAP_TAG)
    {
      land = std::make_unique<HeightmapLand>();
      return land->loadFile(levelPath, stream.tell());
    }
    firstTexture = ids.size() ? ids[0] : BAD_TEXTUREID;
    grass.reset(Grass::loadLevelBlock(stream, ids.begin(), ids.size()));
    return grass != nullptr;
  }
  void unloadDump(int) override { unloadAll(); }
  void unloadAll() override { grass.reset(); }

  const char *levelPath;
  std::unique_ptr<HeightmapLand> &land;
  std::unique_ptr<Grass> grass;
  TextureId firstTexture = BAD_TEXTUREID;
};

class LevelClient final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *s) override { scenes.push_back(s); }
  std::vector<RenderScene *> scenes;
};

// View rows right, up, forward of a camera at pos looking at target, y up.
TMatrix look_at(const Point3 &pos, const Point3 &target)
{
  const Point3 f = (target - pos).normalized(), right = (Point3(0, 1, 0) % f).normalized(), up = f % right;
  camera_world_tm.col[0] = right, camera_world_tm.col[1] = up, camera_world_tm.col[2] = f, camera_world_tm.col[3] = pos;
  camera_world_pos = pos;
  TMatrix v;
  for (int k = 0; k < 3; k++)
    v.col[k] = Point3(right[k], up[k], f[k]);
  v.col[3] = Point3(-(right * pos), -(up * pos), -(f * pos));
  return v;
}

class DemoLevelLand : public LandRender
{
protected:
  void SetUp() override
  {
    LandRender::SetUp();
    if (HasFatalFailure())
      return;
    init_cpu_timer();
    install_render_scene_dump_reader(true);
    RElemCache::setEnabled(false);
    client.handlers.add(uint32_t(RAYTRACER_SECTION_TAG), &rtHandler);
    client.handlers.add(HMAP_TAG, &sections);
    client.handlers.add(GRSL_TAG, &sections);
    dump = load_binary_dump(MVU_DEMO_LEVEL, client, -1, nullptr);
  }
  void TearDown() override
  {
    renderer.reset();
    client.unloadAll();
    unload_binary_dump(dump, true);
    install_render_scene_dump_reader(false);
    RElemCache::setEnabled(true);
    RElemCache::reset();
    LandRender::TearDown();
  }

  // The world point's pixel under the view set by lookAt.
  uint32_t pixel(const std::vector<uint32_t> &px, const Point3 &world) const
  {
    const Point3 v = view * world;
    const float fx = 0.5f + 0.5f * v.x * wk / v.z, fy = 0.5f - 0.5f * v.y * hk / v.z;
    EXPECT_TRUE(v.z > 0 && fx > 0 && fx < 1 && fy > 0 && fy < 1) << world.x << "," << world.y << "," << world.z;
    return px[size_t(std::clamp(int(fy * float(height)), 0, height - 1)) * size_t(width) +
              size_t(std::clamp(int(fx * float(width)), 0, width - 1))];
  }

  // The level's scene, the land and the grass from eye looking at target; the view is kept for pixel.
  std::vector<uint32_t> drawFrom(const Point3 &eye, const Point3 &target)
  {
    RenderScene &scene = *client.scenes[0];
    view = look_at(eye, target);
    int w = 0, h = 0;
    EXPECT_TRUE(Driver3d::get_target_size(w, h));
    hk = wk * float(w) / float(h);
    Driver3d::settm43(Driver3d::TM_VIEW, view);
    Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
    Driver3d::setpersp(wk, hk, 1.f, 500.f);
    shader_globals_changed = true;

    renderer.reset(land->createRenderer(1, 4, 3, 1000, 1000, false));
    build(eye.x, eye.z);
    sections.grass->cameraPos = eye;
    return frame(CLEAR, [&] {
      shadermesh_reset_state();
      scene.renderOpaque();
      shadermesh_end_render();
      Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
      renderer->render(true);
      sections.grass->render();
      shadermesh_reset_state();
      scene.renderTrans();
      shadermesh_end_render();
    });
  }

  LevelClient client;
  SceneRayTracers tracers;
  RayTracerSectionHandler rtHandler{tracers};
  LandSections sections{MVU_DEMO_LEVEL, land};
  BinaryDump *dump = nullptr;
  TMatrix view;
  float wk = 1, hk = 1;
};
} // namespace

TEST_F(DemoLevelLand, TheLevelCarriesTheLandUnderTheBlockAndTheMeadowOnIt)
{
  ASSERT_TRUE(dump);
  ASSERT_EQ(client.scenes.size(), 1u);
  ASSERT_TRUE(land);
  ASSERT_TRUE(sections.grass);
  EXPECT_EQ(land->width, DEMO_LAND_SAMPLES);
  EXPECT_EQ(sections.firstTexture, texmgr_find("demo/grassBlade")); // the grass block's texture 0

  // The car keeps the block's ground at 0; the land lies a little under it there.
  float t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(0, 50, -50), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 50, 1e-3);
  for (Point2 p : {Point2{0, -50}, Point2{-58, 58}, Point2{58, -58}})
  {
    const float ground = land->origin.y + cell_height(*land, demo_land_sample(p.x), demo_land_sample(p.y));
    EXPECT_LT(ground, -0.01f) << p.x << "," << p.y;
    EXPECT_GT(ground, -0.2f) << p.x << "," << p.y;
  }
  // Beyond the block the grass stands on the land.
  TMatrix tm;
  uint32_t color = 0, random = 0;
  float keep = 0;
  const int cx = DEMO_GRASS_X + 5, cz = DEMO_GRASS_Z + 7;
  ASSERT_TRUE(sections.grass->data.getInstance(cx, cz, tm, color, random, keep));
  EXPECT_FLOAT_EQ(tm.col[3].y, land->origin.y + cell_height(*land, demo_land_sample(float(cx)), demo_land_sample(float(cz))));
}

TEST_F(DemoLevelLand, OneFrameShowsTheBlockTheLandAndTheMeadow)
{
  ASSERT_TRUE(dump && land && sections.grass);
  const std::vector<uint32_t> px = drawFrom(Point3(44, 28, -30), Point3(68, 0, -26));
  ASSERT_EQ(px.size(), size_t(width) * size_t(height));

  // The block's own ground wins over the land under it everywhere, up to its edge: its grass (green
  // over red and blue, in the baked sun or in the south-east building's shadow), never the land's
  // flat colour.
  const uint32_t ground = lit_ground(lnd1_demo_land());
  for (float z = -44; z <= -10; z += 2)
    for (float x = 50; x <= 59.5f; x += 1.5f)
    {
      const uint32_t c = pixel(px, Point3(x, 0, z));
      EXPECT_GT(c >> 8 & 0xFF, c >> 16 & 0xFF) << x << "," << z << " " << std::hex << c;
      EXPECT_GT(c >> 8 & 0xFF, c & 0xFF) << x << "," << z << " " << std::hex << c;
      EXPECT_FALSE(near_rgb(c, ground)) << x << "," << z << " " << std::hex << c << " " << ground;
    }
  // The bare land east of the block and the meadow on it.
  for (Point2 p : {Point2{63, -30}, Point2{76, -54}, Point2{76, -36}, Point2{62, -56}, Point2{68, -44}})
    EXPECT_PRED2(near_rgb, pixel(px, Point3(p.x, DEMO_LAND_Y, p.y)), ground) << p.x << "," << p.y;
  int all = 0, green = 0;
  for (float z = DEMO_GRASS_Z + 1.f; z <= DEMO_GRASS_Z + 8.f; z += 0.5f)
    for (float x = DEMO_GRASS_X + 1.f; x <= DEMO_GRASS_X + 8.f; x += 0.5f)
    {
      all++;
      green += near_rgb(pixel(px, Point3(x, DEMO_GRASS_Y, z)), DEMO_GRASS_COLOR); // a white blade texture
    }
  EXPECT_GT(float(green) / float(all), 0.15f);
}

// The land's hole, beyond the block's north-west corner, shows the level's dark pit under it: neither
// the land's colour nor the clear colour, and much darker than the land around it.
TEST_F(DemoLevelLand, TheLandsHoleShowsThePitUnderIt)
{
  ASSERT_TRUE(dump && land && sections.grass);
  const Point3 hole(DEMO_LAND_HOLE_X + 4, DEMO_LAND_Y, DEMO_LAND_HOLE_Z + 4);
  const std::vector<uint32_t> px = drawFrom(hole + Point3(12, 10, -12), hole);
  ASSERT_EQ(px.size(), size_t(width) * size_t(height));
  const uint32_t ground = lit_ground(lnd1_demo_land()), pit = pixel(px, hole), beside = pixel(px, hole + Point3(6, 0, -6));
  auto sum = [](uint32_t c) { return int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF); };
  EXPECT_PRED2(near_rgb, beside, ground);
  EXPECT_FALSE(near_rgb(pit, ground)) << std::hex << pit;
  EXPECT_FALSE(near_rgb(pit, CLEAR)) << std::hex << pit;
  EXPECT_LT(sum(pit) * 2, sum(beside)) << std::hex << pit << " " << beside;
}
