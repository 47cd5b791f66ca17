// The demo level on the headless device: levels/city.bin (written at build time from its text
// source) loaded through the level loader with the demo's shader classes, a look-at camera and the
// colour match of lit level pixels.
#pragma once
#include "frameReadBack.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <shaders/mvu_vertexChannels.h>
#include <testing/mvu_headlessDriver.h>

#include <shaderDump.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// A camera at pos looking at target, y up: view rows right, up, forward.
inline TMatrix demo_look_at(const Point3 &pos, const Point3 &target, TMatrix &cameraTm)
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
inline bool near4(uint32_t a, uint32_t b)
{
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 4)
      return false;
  return true;
}

class DemoLevelDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("demo level")) << Driver3d::get_last_error();
    load_dump_source(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    install_render_scene_dump_reader(true);
    RElemCache::setEnabled(false);
    shader_globals_changed = true;
  }
  void TearDown() override
  {
    unload_binary_dump(dump, true);
    client.unloadAll();
    beforeShadersGo();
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
  // After the level's scenes are gone, before the shader system is taken down.
  virtual void beforeShadersGo() {}

  // The level's one scene; null when the load fails.
  RenderScene *loadLevel()
  {
    dump = load_binary_dump(MVU_DEMO_LEVEL, client, -1, nullptr);
    return dump && client.scenes.size() == 1 ? client.scenes[0] : nullptr;
  }

  // Sets the view and a perspective of horizontal scale wk for the target's aspect, near 1, far 500.
  TMatrix setCamera(const Point3 &eye, const Point3 &target, float wk)
  {
    const TMatrix view = demo_look_at(eye, target, camera_world_tm);
    camera_world_pos = eye;
    int w = 0, h = 0;
    EXPECT_TRUE(Driver3d::get_target_size(w, h));
    hk = wk * float(w) / float(h);
    this->wk = wk;
    Driver3d::settm43(Driver3d::TM_VIEW, view);
    Driver3d::settm43(Driver3d::TM_WORLD, TMatrix::IDENT);
    Driver3d::setpersp(wk, hk, 1.f, 500.f);
    return view;
  }
  // Where a world point lands in the frame, for a view set by setCamera; a point outside the frame
  // fails the test (and reads its nearest edge).
  uint32_t pixelOf(const Frame &f, const TMatrix &view, const Point3 &world) const
  {
    const Point3 v = view * world;
    const float fx = 0.5f + 0.5f * v.x * wk / v.z, fy = 0.5f - 0.5f * v.y * hk / v.z;
    EXPECT_TRUE(v.z > 0 && fx >= 0 && fx < 1 && fy >= 0 && fy < 1) << world.x << "," << world.y << "," << world.z;
    return f.at(std::clamp(fx, 0.f, 0.999f), std::clamp(fy, 0.f, 0.999f));
  }

  RenderScene *sky = nullptr; // the environment scene, the dump's
  class LevelClient final : public BinDumpLoadClientBase
  {
  public:
    explicit LevelClient(RenderScene *&sky) : sky(sky) {}
    void addEnviScene(int, RenderScene *s) override { sky = s; }
    void addScene(int, RenderScene *s) override { scenes.push_back(s); }
    std::vector<RenderScene *> scenes;
    RenderScene *&sky;
  } client{sky};
  BinaryDump *dump = nullptr;
  float wk = 1, hk = 1;
};
