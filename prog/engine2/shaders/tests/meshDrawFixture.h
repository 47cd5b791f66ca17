// Shader meshes on the headless device: the mesh test classes loaded, quads converted from editable
// meshes, and frames read back.
#pragma once
#include "frameReadBack.h"
#include "meshTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <mesh/mvu_mesh.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <string.h>
#include <testing/mvu_headlessDriver.h>

class MeshDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("shader meshes"))
      << Driver3d::get_last_error();
    load_dump_source(dumpSource());
    // The ids are looked up by name in the dump, so this has to follow the loading of the dump
    // source.
    instancing_const_begin_vid = get_shader_variable_id("instancing_const_begin");
    instancing_const_end_vid = get_shader_variable_id("instancing_const_end");
    num_material_passes_vid = get_shader_variable_id("num_material_passes");
    shader_globals_changed = true;
  }
  void TearDown() override
  {
    // Holders go before what they hold: built meshes, then their source data, then the fixture's
    // material references. The cache, the state blocks and the declarations follow while the
    // driver is still open, and the driver is released last.
    meshes.clear();
    datas.clear();
    materials.clear();
    // A test may leave the cache switched off or with items queued, and this state is global.
    RElemCache::setEnabled(true);
    RElemCache::reset();
    shutdown_shader_state_blocks(true);
    reset_shader_snapshot_pools();
    RElemCache::releaseInstancing();
    clear_vdecl_table();
    num_material_passes_vid = -1;
    // A derived fixture may have installed a driver that is its own member; the global pointer
    // must not outlive it.
    set_shader_driver(nullptr);
    shader_dump.clear();
    Driver3d::release_driver();
  }

  virtual std::string dumpSource() { return mesh_test_source(); }

  ShaderMaterial *material(const char *cls, Color4 colour = {1, 1, 1, 1}, TextureId tex = BAD_TEXTUREID)
  {
    MaterialData data;
    data.setClassName(cls);
    data.textures[0] = tex;
    ShaderMaterial *m = new_shader_material(data);
    EXPECT_TRUE(m) << cls;
    // EXPECT_TRUE does not stop the function, hence the second test of m. The colour is set only
    // for classes that have such a variable.
    if (m && m->hasVariable(get_shader_variable_id("color")))
    {
      EXPECT_TRUE(m->setColor4Variable(get_shader_variable_id("color"), colour));
    }
    // The list keeps a reference until TearDown, so tests can use the returned plain pointer
    // without counting.
    materials.emplace_back(m);
    return m;
  }

  // One quad per rectangle {x0, y0, x1, y1} in clip space, face material ids in order.
  ShaderMesh &mesh(const std::vector<std::array<float, 4>> &quads, std::vector<ShaderMaterial *> mats,
    bool separate = false)
  {
    Mesh m;
    for (size_t q = 0; q < quads.size(); q++)
    {
      const auto &r = quads[q];
      const uint32_t b = uint32_t(m.vert.size());
      // Bit 0 of k picks the x side and bit 1 the y side: {0, 0, 1, 1} gives (0,0), (1,0), (0,1),
      // (1,1).
      for (int k = 0; k < 4; k++)
        m.vert.append(Point3(k & 1 ? r[2] : r[0], k & 2 ? r[3] : r[1], 0.5f));
      static const uint32_t QUAD[2][3] = {{0, 1, 2}, {2, 1, 3}};
      for (const uint32_t *f : QUAD)
      {
        // Quads beyond the last material reuse it: three quads with one material all get id 0. The
        // material list must not be empty, as size() - 1 would wrap.
        MeshFace face = {{b + f[0], b + f[1], b + f[2]}, 0, uint16_t(q < mats.size() ? q : mats.size() - 1), 0};
        m.face.append(face);
      }
    }
    datas.push_back(std::make_unique<ShaderMeshData>());
    datas.back()->buildFromMesh(m, mats.data(), int(mats.size()), nullptr, false, separate);
    meshes.push_back(std::make_unique<ShaderMesh>());
    meshes.back()->build(*datas.back(), "test mesh", nullptr);
    // The list holds pointers, so this reference stays valid when later calls add more meshes.
    return *meshes.back();
  }

  static TMatrix moved(float x, float y)
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(x, y, 0);
    return tm;
  }

  std::vector<DObjectRef<ShaderMaterial>> materials;
  std::vector<std::unique_ptr<ShaderMeshData>> datas;
  std::vector<std::unique_ptr<ShaderMesh>> meshes;
};
