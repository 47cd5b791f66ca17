// Scene visibility on the headless device: a dump with the occlusion-box class, a camera at the origin looking
// along +z, and test objects with their own box, sphere and range.
#pragma once
#include "visibilityDump.h"

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_visibility.h>
#include <shaderAsm.h>
#include <shaderDump.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shStcode.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Box and sphere are separate, so a test may overwrite one to make them disagree. A range of 0
// means the object has none of its own, and the projected size test applies instead.
struct TestObject final : IVisObject
{
  BBox3 box;
  BSphere3 sphere;
  float range = 0;

  TestObject(const Point3 &c, float r, float visRange = 0) : range(visRange)
  {
    sphere.c = c, sphere.r = r, sphere.r2 = r * r;
    // The half edge is r / 2, which keeps the box inside the sphere: centre z 11 with r 2 gives z
    // 10 to 12, and x from -1 to 1 projects to -0.1 to 0.1 at the near face.
    box.lim[0] = c - Point3(r, r, r) * 0.5f;
    box.lim[1] = c + Point3(r, r, r) * 0.5f;
  }
  void getBoundingBox(BBox3 &out) override { out = box; }
  void getBoundingSphere(BSphere3 &out) override { out = sphere; }
  float getVisibilityRange() override { return range; }
};

class VisibilityTest : public ::testing::Test
{
protected:
  // The order matters: the dump is loaded with the device open, and the variable's id is looked up
  // by name once the dump is there.
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("scene visibility")) << Driver3d::get_last_error();
    loadDump(visibility_dump_source());
    num_material_passes_vid = get_shader_variable_id("num_material_passes");
    setCamera();
  }
  void TearDown() override
  {
    // Scene visibility goes first, while the dump and the device still exist; the device goes
    // last.
    vis.reset();
    RElemCache::setEnabled(true);
    RElemCache::reset();
    shutdown_shader_state_blocks(true);
    reset_shader_snapshot_pools();
    RElemCache::releaseInstancing();
    clear_vdecl_table();
    num_material_passes_vid = -1;
    set_shader_driver(nullptr);
    shader_dump.clear();
    Driver3d::release_driver();
  }

  // Replaces the current dump, so a test can load another one before building its own
  // SceneVisibility. A failed assertion leaves only this function, not the caller.
  static void loadDump(const std::string &source)
  {
    shader_dump.clear();
    const std::vector<uint8_t> bytes = compile_shader_dump(source);
    MemoryLoadStream stream(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(shader_dump.load(stream, int(bytes.size())));
    // The register count comes from the dump, so this has to follow the load.
    stcode_reserve_registers(shader_dump.registerCount);
  }

  // Identity view: the camera sits at the origin, x right, y up, looking along +z.
  static void setCamera(const Matrix44 &view = Matrix44::IDENT)
  {
    ASSERT_TRUE(Driver3d::settm(Driver3d::TM_VIEW, &view));
    // Setting the perspective again also replaces a projection matrix a test has set. With both
    // scales 1 the view's edge lies at |x| = z. A SceneVisibility sees the new camera only after
    // updateCamera or beforeRender.
    ASSERT_TRUE(Driver3d::setpersp(1, 1, 1, 100));
  }

  SceneVisibility &make(bool hw = false, bool map = false)
  {
    DataBlock settings;
    settings.addBlock("hardwareOcclusion")->setBool("enabled", hw);
    if (map)
    {
      settings.addBlock("occlusionMap")->setBool("enabled", true);
      settings.getBlockByName("occlusionMap")->setInt("size", 16);
    }
    // The new object is built before the old one is destroyed, and references from earlier calls
    // end here.
    vis = std::make_unique<SceneVisibility>(settings);
    return *vis;
  }

  std::unique_ptr<SceneVisibility> vis;
};
