// The demo level as the game gets it: levels/city.bin, written at build time from its text source,
// loaded through the level loader with the demo's shader classes, drawn from a fixed camera down the
// north-south street; and its collision section traced.
#include "frameReadBack.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_rayTracerSection.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_vertexChannels.h>
#include <testing/mvu_headlessDriver.h>

#include <shaderDump.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class LevelClient final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *) override {}
  void addScene(int, RenderScene *s) override { scenes.push_back(s); }
  std::vector<RenderScene *> scenes;
};

// A camera at pos looking at target, y up: view rows right, up, forward.
TMatrix look_at(const Point3 &pos, const Point3 &target, TMatrix &cameraTm)
{
  const Point3 f = (target - pos).normalized(), right = (Point3(0, 1, 0) % f).normalized(), up = f % right;
  cameraTm.col[0] = right, cameraTm.col[1] = up, cameraTm.col[2] = f, cameraTm.col[3] = pos;
  TMatrix v;
  for (int k = 0; k < 3; k++)
    v.col[k] = Point3(right[k], up[k], f[k]);
  v.col[3] = Point3(-(right * pos), -(up * pos), -(f * pos));
  return v;
}

// Within 4 of each channel: texture, lightmap and colour products round on the way.
bool near4(uint32_t a, uint32_t b)
{
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 4)
      return false;
  return true;
}
} // namespace

class DemoLevel : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("demo level")) << Driver3d::get_last_error();
    load_dump_source(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    install_render_scene_dump_reader(true);
    client.handlers.add(uint32_t(RAYTRACER_SECTION_TAG), &rtHandler);
    RElemCache::setEnabled(false);
    shader_globals_changed = true;
  }
  void TearDown() override
  {
    unload_binary_dump(dump, true);
    client.unloadAll();
    install_render_scene_dump_reader(false);
    RElemCache::setEnabled(true);
    RElemCache::reset();
    shutdown_shader_state_blocks(true);
    reset_shader_snapshot_pools();
    shutdown_shader_material_pools();
    clear_vdecl_table();
    shader_dump.clear();
    Driver3d::release_driver();
  }

  LevelClient client;
  SceneRayTracers tracers;
  RayTracerSectionHandler rtHandler{tracers};
  BinaryDump *dump = nullptr;
};

TEST_F(DemoLevel, FixedCameraSeesGroundRoadAndBuilding)
{
  dump = load_binary_dump(MVU_DEMO_LEVEL, client, -1, nullptr);
  ASSERT_TRUE(dump);
  ASSERT_EQ(client.scenes.size(), 1u);
  RenderScene &scene = *client.scenes[0];
  EXPECT_EQ(scene.nodes.size(), 11);
  EXPECT_EQ(scene.lightmaps.size(), 3);

  const Point3 eye(0, 25, -75);
  const TMatrix view = look_at(eye, Point3(0, 0, 10), camera_world_tm);
  camera_world_pos = eye;
  int w = 0, h = 0;
  ASSERT_TRUE(Driver3d::get_target_size(w, h));
  const float wk = 1.f, hk = wk * float(w) / float(h), znear = 1.f, zfar = 500.f;
  Driver3d::settm43(Driver3d::TM_VIEW, view);
  Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
  Driver3d::setpersp(wk, hk, znear, zfar);
  const Frame f = draw_frame([&] {
    Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    shadermesh_reset_state();
    scene.renderOpaque();
    scene.renderTrans();
    shadermesh_end_render();
  });
  auto pixel = [&](const Point3 &world) {
    const Point3 v = view * world;
    return f.at(0.5f + 0.5f * v.x * wk / v.z, 0.5f - 0.5f * v.y * hk / v.z);
  };
  // Texture x lightmap x diffuse colour of the text source (levels/city.level.blk).
  EXPECT_PRED2(near4, pixel(Point3(0, 0, -40)), 0x3D3D44u);        // road: asphalt x 216
  EXPECT_PRED2(near4, pixel(Point3(-30, 0, -53)), 0x57873Fu);      // south-west lot: grass x sunlit
  EXPECT_PRED2(near4, pixel(Point3(-27.5f, 13.1f, -45)), 0x9A7E5Eu); // south-west building, its 4th lightmap row
  EXPECT_PRED2(near4, f.at(0.5f, 0.02f), 0u);                      // sky: nothing drawn

  // The collision section: the ground and the building's roof.
  float t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(0, 50, -50), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 50, 1e-3);
  t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(-30, 50, -30), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 20, 1e-3);
}
