// The "shaders" start-up module on the headless device: the level from the driver's caps, the dump
// loaded and its ids looked up, state code of a compiled class run on the real driver, and the
// release at termination. Each test runs in a process of its own.
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <d3d9.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <workCycle/mvu_startupModules.h>

#include <filesystem>
#include <fstream>
#include <string.h>

namespace
{
class ShadersModuleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    bool windowed = true;
    HWND window = nullptr;
    ASSERT_TRUE(Driver3d::init_driver() &&
                Driver3d::init_video(nullptr, nullptr, windowed, "MorvuWClass", 1, window, nullptr, nullptr, "shaders", nullptr, nullptr))
      << Driver3d::get_last_error();
    std::filesystem::create_directories("compiledShaders");
    const std::vector<uint8_t> bytes = compile_shader_dump(shader_dump_sample_source());
    std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override { Driver3d::release_driver(); }

  static StartupModule *shaders_module()
  {
    for (int i = 0; i < startup_module_count(); i++)
      if (strcmp(get_startup_module(i)->getModuleName(), "shaders") == 0)
        return get_startup_module(i);
    return nullptr;
  }

  static DWORD render_state(D3DRENDERSTATETYPE s)
  {
    DWORD v = 0;
    Driver3d::get_device()->GetRenderState(s, &v);
    return v;
  }
};
} // namespace

TEST_F(ShadersModuleTest, LoadsTheLevelOfTheDeviceAndReleasesEverythingAtTermination)
{
  ASSERT_EQ(Driver3d::get_driver_desc()->psVersionMask & 8, 8u);
  init_shaders("compiledShaders/game", 255);
  init_shaders("compiledShaders/game", 255); // registering again moves the listed module
  StartupModule *module = shaders_module();
  ASSERT_TRUE(module);
  EXPECT_EQ(module->priority, 100);
  EXPECT_EQ(module->flags, 0x21);
  init_startup_modules(1);
  EXPECT_EQ(module->state, 1);
  EXPECT_EQ(get_shaders_ps_level(), 4);
  ASSERT_TRUE(find_shader_class("simple_lit"));
  EXPECT_GE(num_material_passes_vid, 0);
  EXPECT_EQ(material_pass_no_vid, -1);
  EXPECT_EQ(stcode_register_count(), 64);

  // A created shader is deleted at termination.
  shader_dump.vprogHandles.data[0] = Driver3d::create_vertex_shader(shader_dump.vprog.data[0].words);
  shader_dump.fshHandles.data[1] = Driver3d::create_pixel_shader(shader_dump.fsh.data[1].words);
  EXPECT_GE(shader_dump.vprogHandles.data[0], 0) << Driver3d::get_last_error();
  EXPECT_GE(shader_dump.fshHandles.data[1], 0) << Driver3d::get_last_error();

  term_startup_modules(1);
  EXPECT_EQ(module->state, 0);
  EXPECT_EQ(num_material_passes_vid, -1);
  EXPECT_FALSE(find_shader_class("simple_lit"));
  EXPECT_FALSE(shader_dump.image);
  unregister_startup_module(module);
}

TEST_F(ShadersModuleTest, StateCodeOfACompiledClassSetsTheDevice)
{
  init_shaders("compiledShaders/game", 4);
  init_startup_modules(1);
  const ShaderClass *lit = find_shader_class("simple_lit");
  ASSERT_TRUE(lit);
  const ShaderVariantCode &variant = lit->variants[0];
  const ShaderPassCode &pass = *variant.dynVariants[0].pass[0];
  set_shader_global_color4(get_shader_variable_id("fog_color"), Color4{0.25f, 0.5f, 0.75f, 1});

  alignas(16) uint8_t block[64] = {};
  const Color4 spec = {1, 2, 3, 4};
  const float power = 0.5f;
  memcpy(block + 32, &spec, 16);
  memcpy(block + 48, &power, 4);
  StcodeElement elem = {block, &variant, lit, &variant.dynVariants[0], nullptr, 0};
  ASSERT_TRUE(Driver3d::set_cull(0)); // start from other states than the pass sets
  ASSERT_TRUE(Driver3d::set_z_write(false));
  exec_stcode(elem, shader_dump.stcode.data[pass.blockStcode].words, shader_dump.stcode.data[pass.blockStcode].count, nullptr, nullptr);
  exec_stcode(elem, shader_dump.stcode.data[pass.drawStcode].words, shader_dump.stcode.data[pass.drawStcode].count, nullptr, nullptr);
  EXPECT_EQ(render_state(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  EXPECT_EQ(render_state(D3DRS_ZWRITEENABLE), DWORD(TRUE));
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  float c[8] = {};
  ASSERT_EQ(Driver3d::get_device()->GetPixelShaderConstantF(0, c, 2), D3D_OK);
  const float expected[8] = {1, 2, 3, 4 * 0.5f, 0.25f, 0.5f, 0.75f, 1};
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(c[i], expected[i]) << i;
  float v[4] = {};
  ASSERT_EQ(Driver3d::get_device()->GetVertexShaderConstantF(4, v, 1), D3D_OK);
  EXPECT_EQ(v[1], -1.f); // light_dir's default
  term_startup_modules(1);
}
