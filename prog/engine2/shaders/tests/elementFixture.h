// Elements of the element test classes run against the recording driver, with textures from a
// factory of their own.
#pragma once
#include "elementTestSource.h"
#include "shaderTestDump.h"

#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>

#include <gmock/gmock.h>

#include <algorithm>

// Runs each test against a driver that only records its calls as text, so a test can compare the
// exact sequence of driver work.
class ElementTest : public ::testing::Test
{
protected:
  // Makes a distinct non-null pointer per texture; nothing dereferences them on the recording driver.
  struct Factory final : TextureFactory
  {
    // A texture's address comes from its id modulo 64, so two textures stay distinct only while
    // their ids differ modulo 64.
    uint8_t slots[64] = {};
    BaseTexture *createTexture(TextureId id) override { return reinterpret_cast<BaseTexture *>(&slots[id % 64]); }
    void releaseTexture(BaseTexture *, TextureId) override {}
  };
  static Factory &factory()
  {
    // Static, because the texture manager is handed this address and the names registered with it
    // can outlast a single test.
    static Factory f;
    return f;
  }

  void SetUp() override
  {
    load_dump_source(element_test_source());
    set_shader_driver(&drv);
    set_shaders_use_state_blocks(true);
    texmgr_add_with_factory("tex/missing", &factory());
    shader_globals_changed = true;
  }
  void TearDown() override
  {
    // Elements go first, while the pools, the block table and the driver they release into still
    // exist. The driver is detached only after the state blocks are deleted, and before `drv`
    // itself is destroyed.
    materials.clear();
    shutdown_shader_material_pools();
    shutdown_shader_state_blocks(true);
    reset_shader_snapshot_pools();
    set_current_lightmap_source(nullptr);
    set_shader_driver(nullptr);
    shader_dump.clear();
  }

  static TextureId texture(const char *name) { return texmgr_add_with_factory(name, &factory()); }
  static int var(const char *name) { return get_shader_variable_id(name); }

  ShaderMaterial &material(const char *cls, TextureId slot0 = BAD_TEXTUREID)
  {
    MaterialData data;
    data.setClassName(cls);
    data.textures[0] = slot0;
    // Uneven components, so a test can recognise this colour when init code copies it into a
    // variable block.
    data.diffuse = {0.5f, 0.25f, 1, 1};
    ShaderMaterial *m = new_shader_material(data);
    EXPECT_TRUE(m) << cls;
    materials.emplace_back(m);
    return *m;
  }
  ShaderElement &element(const char *cls, TextureId slot0 = BAD_TEXTUREID) { return *material(cls, slot0).makeElem(); }

  std::vector<std::string> take_calls()
  {
    std::vector<std::string> c;
    c.swap(drv.calls);
    return c;
  }
  bool called(const std::string &prefix) const
  {
    // Matches the start of a call, so "settex 0 tex" accepts any texture whose printed name begins
    // with "tex".
    return std::any_of(drv.calls.begin(), drv.calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
  }

  RecordingShaderDriver drv;
  std::vector<DObjectRef<ShaderMaterial>> materials;
};
