// The "shaders" start-up module on the headless device: the level from the driver's caps, the dump
// loaded and its ids looked up, state code of a compiled class run on the real driver, and the
// release at termination. Each test runs in a process of its own.
#include "frameReadBack.h"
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
#include <testing/mvu_headlessDriver.h>

namespace
{
// Opens a headless driver and writes a sample dump for each test, then checks what the shader code
// does to the real device. Two tests go through the start-up module: init_shaders() registers it,
// init_startup_modules(1) loads the dump and term_startup_modules(1) lets it go. The other two
// load FLAT_SOURCE directly, pick a pass with first_pass() and execute its state code through
// run(), so they clear the dump themselves. All of them share the global shader_dump, which must
// be emptied before TearDown() releases the driver.
class ShadersModuleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    // A failure here leaves SetUp() at once and GoogleTest skips the test body, but TearDown()
    // still runs.
    ASSERT_TRUE(open_headless_driver("shaders"))
      << Driver3d::get_last_error();
    write_shader_dump(shader_dump_sample_source());
  }
  void TearDown() override { Driver3d::release_driver(); }

  // Goes through the list by exact name and answers null when the module is not listed, so
  // init_shaders() has to come first.
  static StartupModule *shaders_module()
  {
    for (int i = 0; i < startup_module_count(); i++)
      if (strcmp(get_startup_module(i)->getModuleName(), "shaders") == 0)
        return get_startup_module(i);
    return nullptr;
  }

  // Asks Direct3D itself, so a check sees the state that reached the device and not what was
  // requested.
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
  // The level of 4 expected below depends on this bit of the caps, so a device without it stops
  // the test here.
  ASSERT_EQ(Driver3d::get_driver_desc()->psVersionMask & 8, 8u);
  init_shaders("compiledShaders/game", 255);
  init_shaders("compiledShaders/game", 255); // registering again moves the listed module
  StartupModule *module = shaders_module();
  ASSERT_TRUE(module);
  EXPECT_EQ(module->priority, 100);
  EXPECT_EQ(module->flags, 0x21);
  init_startup_modules(1);
  EXPECT_EQ(module->state, 1);
  // The level is 4 although 255 was passed to init_shaders(), so that argument is not taken as the
  // level itself.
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

  // Has to run while the driver is still open, since the two shaders created above live on its
  // device.
  term_startup_modules(1);
  EXPECT_EQ(module->state, 0);
  EXPECT_EQ(num_material_passes_vid, -1);
  EXPECT_FALSE(find_shader_class("simple_lit"));
  EXPECT_FALSE(shader_dump.image);
  // Comes last because module->state is still read after termination.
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

  // The state code reads the class's variables from this block by offset: 0 to 15 stay zero for
  // the textures, 16 to 31 hold the colour and 32 to 35 the power. Changing the variables of the
  // sample class moves these offsets.
  alignas(16) uint8_t block[64] = {};
  const Color4 spec = {1, 2, 3, 4};
  const float power = 0.5f;
  memcpy(block + 16, &spec, 16); // behind two 8-byte textures
  memcpy(block + 32, &power, 4);
  // Filled by position, so the order must follow the fields of StcodeElement. It points at block
  // and at the loaded class, and both must outlive the two runs below.
  StcodeElement elem = {block, &variant, lit, &variant.dynVariants[0], nullptr, 0, nullptr, 0};
  ASSERT_TRUE(Driver3d::set_cull(0)); // start from other states than the pass sets
  ASSERT_TRUE(Driver3d::set_z_write(false));
  exec_stcode(elem, shader_dump.stcode.data[pass.blockStcode].words, shader_dump.stcode.data[pass.blockStcode].count, nullptr, nullptr);
  exec_stcode(elem, shader_dump.stcode.data[pass.drawStcode].words, shader_dump.stcode.data[pass.drawStcode].count, nullptr, nullptr);
  EXPECT_EQ(render_state(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  EXPECT_EQ(render_state(D3DRS_ZWRITEENABLE), DWORD(TRUE));
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  float c[8] = {};
  ASSERT_EQ(Driver3d::get_device()->GetPixelShaderConstantF(0, c, 2), D3D_OK);
  // The first register is spec with its fourth part multiplied by power, 4 * 0.5 = 2, and the
  // second is the fog_color set above. These values are exact in binary floating point, so the
  // loop can compare for equality.
  const float expected[8] = {1, 2, 3, 4 * 0.5f, 0.25f, 0.5f, 0.75f, 1};
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(c[i], expected[i]) << i;
  float v[4] = {};
  ASSERT_EQ(Driver3d::get_device()->GetVertexShaderConstantF(4, v, 1), D3D_OK);
  EXPECT_EQ(v[1], -1.f); // light_dir's default
  term_startup_modules(1);
}

namespace
{
// The flat class takes its colour from a global when its draw code runs, so a new value needs no
// new dump. The probe class has no shaders, as its draw code is run without drawing; IMM_VEC first
// puts 9 into registers 4 to 7, so that an op that writes nothing can be recognised.
const char *const FLAT_SOURCE = R"(registers:i=32
global{ name:t="tint_color"; type:t="color4"; value:p4=0.25, 0.5, 1, 1; }
global{ name:t="probe_tex"; type:t="texture"; }
vertexShader{ name:t="vs"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="mov oPos, v0"; }
pixelShader{ name:t="ps"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="flat"; variant{ dyn{ pass{ vs:t="vs"; ps:t="ps"
  draw{ op:t="GET_GVEC: reg=0 var_ofs=tint_color"; op:t="FSH_CONST: ind=0 ofs=0"; }
  block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; }
}}}}
class{ name:t="probe"; variant{ dyn{ pass{
  draw{ op:t="GET_GTEX: reg=0 var_ofs=probe_tex"; op:t="TEXTURE: ind=3 ofs=0"; op:t="IMM_VEC: reg=4 val=9 9 9 9";
    op:t="HALF_INV_SIZE: ind=4 ofs=0"; op:t="SAMPLE_CONSTS: ind=8 ofs=0"; }
}}}}
)";

// Refers to the class in the loaded dump, so it is for use between the load and
// shader_dump.clear().
struct Pass
{
  StcodeElement elem;
  const ShaderPassCode *code;
};

// Takes the first pass of the first dynamic variant of the first variant; className must be in the
// loaded dump. The variable block is null, which suits the classes of FLAT_SOURCE because they
// read globals only.
Pass first_pass(const char *className)
{
  const ShaderClass *cls = find_shader_class(className);
  const ShaderVariantCode &v = cls->variants[0];
  return {{nullptr, &v, cls, &v.dynVariants[0], nullptr, 0, nullptr, 0}, v.dynVariants[0].pass[0]};
}

// program is an index into shader_dump.stcode, such as the blockStcode or drawStcode of a pass.
void run(Pass &p, int program)
{
  exec_stcode(p.elem, shader_dump.stcode.data[program].words, shader_dump.stcode.data[program].count, nullptr, nullptr);
}

// Draws a quad over the whole target with the pass and answers the colour at the centre (0xRRGGBB).
uint32_t draw_flat(Pass &p, int vs, int ps)
{
  // The vertex shader copies positions unchanged, so these are clip coordinates and -1 to 1 covers
  // the target. Four corners in strip order make the two triangles, at 12 bytes a vertex.
  static const float quad[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
  const Frame f = draw_frame([&] {
    Driver3d::set_vertex_shader(vs);
    Driver3d::set_pixel_shader(ps);
    Driver3d::set_fvf_vdecl(0x002); // position only
    run(p, p.code->blockStcode);
    run(p, p.code->drawStcode);
    EXPECT_TRUE(Driver3d::draw_up(Driver3d::PRIM_TRISTRIP, 2, quad, 12)) << Driver3d::get_last_error();
  });
  // An empty frame reads as black, which matches neither colour the test expects.
  return f.px.empty() ? 0 : f.at(0.5f, 0.5f);
}
} // namespace

TEST_F(ShadersModuleTest, ACompiledClassDrawsWithTheGlobalItsStateCodeReads)
{
  load_dump_source(FLAT_SOURCE);
  Pass p = first_pass("flat");
  const int vs = Driver3d::create_vertex_shader(shader_dump.vprog.data[p.code->vprog].words);
  const int ps = Driver3d::create_pixel_shader(shader_dump.fsh.data[p.code->fsh].words);
  ASSERT_GE(vs, 0) << Driver3d::get_last_error();
  ASSERT_GE(ps, 0) << Driver3d::get_last_error();
  // The default tint 0.25, 0.5, 1 becomes 63.75, 127.5 and 255 in bytes, close to 0x40, 0x80 and
  // 0xFF; near_rgb leaves room for the rounding.
  EXPECT_PRED2(near_rgb, draw_flat(p, vs, ps), 0x4080FFu);
  ASSERT_TRUE(set_shader_global_color4(get_shader_variable_id("tint_color"), Color4{1, 0, 0, 1}));
  EXPECT_PRED2(near_rgb, draw_flat(p, vs, ps), 0xFF0000u);
  Driver3d::delete_vertex_shader(vs);
  Driver3d::delete_pixel_shader(ps);
  shader_dump.clear();
}

TEST_F(ShadersModuleTest, TextureSizesOfDeviceTextures)
{
  load_dump_source(FLAT_SOURCE);
  Pass p = first_pass("probe");
  BaseTexture *flat = Driver3d::create_tex(nullptr, 64, 32, 0, 1, "probe_2d");
  BaseTexture *cube = Driver3d::create_cubetex(16, 0, 1, "probe_cube");
  ASSERT_TRUE(flat && cube) << Driver3d::get_last_error();
  const int probe = get_shader_variable_id("probe_tex");
  const TextureId flatId = texmgr_add_texture("probe_2d", flat), cubeId = texmgr_add_texture("probe_cube", cube);

  ASSERT_TRUE(set_shader_global_texture(probe, flatId));
  run(p, p.code->drawStcode);
  IDirect3DBaseTexture9 *bound = nullptr;
  ASSERT_EQ(Driver3d::get_device()->GetTexture(3, &bound), D3D_OK);
  EXPECT_TRUE(bound);
  // GetTexture adds a reference to what it returns, which would otherwise keep the texture alive.
  if (bound)
    bound->Release();
  EXPECT_EQ(stcode_register_real(4), 0.5f / 64);
  EXPECT_EQ(stcode_register_real(5), 0.5f / 32);
  // SAMPLE_CONSTS writes from register 8 on: the inverse width and height are at offsets 0 and 5,
  // the width and height at offsets 12 and 13.
  EXPECT_EQ(stcode_register_real(8), 1.f / 64);
  EXPECT_EQ(stcode_register_real(13), 1.f / 32);
  EXPECT_EQ(stcode_register_real(20), 64.f);
  EXPECT_EQ(stcode_register_real(21), 32.f);

  ASSERT_TRUE(set_shader_global_texture(probe, cubeId));
  run(p, p.code->drawStcode);
  EXPECT_EQ(stcode_register_real(4), 9.f); // nothing for a cube texture
  // Still the width of the 2D texture, because registers keep their values from one run to the
  // next.
  EXPECT_EQ(stcode_register_real(20), 64.f);

  // The global and stage 3 let go of the textures before these are evicted and destroyed.
  release_shader_global_textures();
  Driver3d::settex(3, nullptr);
  shader_dump.clear();
  texmgr_evict(flatId);
  texmgr_evict(cubeId);
  flat->destroy();
  cube->destroy();
}
