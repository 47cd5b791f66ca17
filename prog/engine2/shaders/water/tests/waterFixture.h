// The headless 800 x 480 device with the demo's shader classes and the test's own pole class that
// draws its vertex colours. The scene is a red pole standing on water at height 0 over a green floor
// at -1, seen from (0, 2, -10) looking along +z with a 90-degree projection, so that normalised
// screen coordinates are (x, y - 2) / depth.
#pragma once
#include <3d/mvu_drv3d.h>
#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3dBuffers.h>
#include <3d/mvu_drv3dTex.h>
#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_visibility.h>
#include <shaderDump.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_waterRender.h>
#include <testing/mvu_headlessDriver.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <d3d9.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline std::string water_test_classes()
{
  return R"(
vertexShader{ name:t="vs_water_test_pole"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_color v1"; asm:t="m4x4 oPos, v0, c0"; asm:t="mov oD0, v1"; }
pixelShader{ name:t="ps_water_test_pole"; asm:t="ps_2_0"; asm:t="dcl v0"; asm:t="mov oC0, v0"; }
class{ name:t="water_test_pole"; variant{ vertexSize:i=16
  channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; }
  channel{ u:i=2; ui:i=0; t:i=262144; vbu:i=2; vbui:i=0; mod:i=0; }
  dyn{ pass{ vs:t="vs_water_test_pole"; ps:t="ps_water_test_pole"; draw{ op:t="GLOBTM: dest vpr_const[0]"; }
    block{ op:t="CULL: val=1"; op:t="ZTEST: val=1"; op:t="ZWRITE_IMM: val=1"; op:t="NOBLEND: "; op:t="FOGMODE: val=0"; } } }
} }
)";
}

// Compiled under the test's own name (the tests of a program share a working folder) and loaded
// with the shaders module.
inline void load_test_shaders(const std::string &source)
{
  const std::vector<uint8_t> bytes = compile_shader_dump(source);
  ASSERT_FALSE(bytes.empty());
  const std::string base = std::string("compiledShaders/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories("compiledShaders");
  std::ofstream(base + ".ps20.shdump.bin", std::ios::binary)
    .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  init_shaders(base.c_str(), 4);
  init_startup_modules(1);
}

inline constexpr RgbMatch near_rgb{8};

class WaterFixture : public ::testing::Test
{
protected:
  static constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, MAGENTA = 0xFF00FF;

  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    settings.reset(new DataBlock);
    settings->addBlock("video")->setStr("resolution", "800x480");
    the_settings = settings.get();
    get_settings_tree = [] { return the_settings; };
    ASSERT_TRUE(open_headless_driver("water")) << Driver3d::get_last_error();
    load_test_shaders(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE) + water_test_classes());
    visibility.reset(new SceneVisibility(DataBlock()));
    set_scene_visibility(visibility.get());
    pole = makeMaterial("water_test_pole");
    water = makeMaterial("water");
    // Pole x -2 .. 2, y 0 .. 4 at z 0; floor and water surface x -50 .. 50, z -8 .. 50.
    poleVb = colouredQuad({{-2, 0, 0}, {-2, 4, 0}, {2, 0, 0}, {2, 4, 0}}, 0xFFFF0000);
    floorVb = colouredQuad({{-50, -1, -8}, {-50, -1, 50}, {50, -1, -8}, {50, -1, 50}}, 0xFF00FF00);
    const float surface[] = {-50, 0, -8, -50, 0, 50, 50, 0, -8, 50, 0, 50};
    surfaceVb = makeVb(surface, sizeof(surface));
    Matrix44 view = Matrix44::IDENT;
    view.m[3][1] = -2;
    view.m[3][2] = 10;
    Driver3d::settm(Driver3d::TM_VIEW, &view);
    Driver3d::setpersp(1, 1, 0.1f, 200);
    Driver3d::settm(Driver3d::TM_WORLD, &Matrix44::IDENT);
  }

  void TearDown() override
  {
    render.reset();
    materials.clear();
    Driver3d::settex(0, nullptr);
    Driver3d::settex(1, nullptr);
    for (int i = 0; i < 2; i++)
      if (targets[i])
      {
        texmgr_evict(targetIds[i]);
        targets[i]->destroy();
      }
    for (Vbuffer *vb : {poleVb, floorVb, surfaceVb})
      if (vb)
        vb->destroy();
    set_scene_visibility(nullptr);
    visibility.reset();
    term_startup_modules(1);
    Driver3d::release_driver();
    get_settings_tree = nullptr;
  }

  ShaderMaterial *makeMaterial(const char *cls)
  {
    MaterialData data;
    data.setClassName(cls);
    materials.emplace_back(new_shader_material(data));
    EXPECT_TRUE(materials.back().get()) << cls;
    return materials.back().get();
  }

  static Vbuffer *makeVb(const void *data, int size)
  {
    Vbuffer *vb = Driver3d::create_vb(0, size, 0);
    void *p = nullptr;
    EXPECT_TRUE(vb && vb->lock(0, uint32_t(size), &p, 0));
    memcpy(p, data, size_t(size));
    vb->unlock();
    return vb;
  }

  static Vbuffer *colouredQuad(std::initializer_list<Point3> corners, uint32_t argb)
  {
    std::vector<uint8_t> bytes;
    for (const Point3 &c : corners)
    {
      const float xyz[3] = {c.x, c.y, c.z};
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t *>(xyz), reinterpret_cast<const uint8_t *>(xyz) + 12);
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t *>(&argb), reinterpret_cast<const uint8_t *>(&argb) + 4);
    }
    return makeVb(bytes.data(), int(bytes.size()));
  }

  static void drawQuad(ShaderMaterial *m, Vbuffer *vb, uint32_t fvf, int stride)
  {
    Driver3d::set_fvf_vdecl(fvf);
    Driver3d::setvsrc(0, vb, stride);
    m->makeElem()->render(0, 4, -1, 2, Driver3d::PRIM_TRISTRIP);
  }

  // The scene without its water: what both target passes draw.
  void drawScene()
  {
    drawQuad(pole, poleVb, 0x42, 16);
    drawQuad(pole, floorVb, 0x42, 16);
  }

  // The water node as the scene renderer draws it.
  void drawWater()
  {
    render->markVisible(nullptr, 0);
    render->setShaderVars(*water);
    drawQuad(water, surfaceVb, 0x2, 12);
    render->endVisibilityQuery();
  }

  // Made and registered as the world renderer does.
  void makeRender(bool useQuery, const DataBlock *params = nullptr)
  {
    render.reset(new WaterRender(params, useQuery));
    const char *names[2] = {"water_reflect", "water_refract"};
    for (int i = 0; i < 2; i++)
    {
      targets[i] = render->createTarget(i, 0xF0);
      targetIds[i] = texmgr_add_texture(names[i], targets[i]);
      render->setTexture(i, targetIds[i]);
    }
  }

  // Both target passes around the scene; false when they did not run.
  bool renderTargets()
  {
    WaterPassState state;
    if (!render->beginTargets(state))
      return false;
    render->beginReflection(state);
    drawScene();
    render->beginRefraction(state);
    drawScene();
    render->endTargets(state);
    return true;
  }

  // The texel of target i at (u, v) in 0 .. 1, as 0xRRGGBB.
  uint32_t texel(int i, float u, float v)
  {
    TextureInfo info;
    static_cast<Tex *>(targets[i])->getinfo(&info, 0);
    uint8_t bgra[4] = {};
    EXPECT_TRUE(static_cast<Tex *>(targets[i])->getTex32(bgra, 4, int(u * info.width), int(v * info.height), 1, 1, 0));
    return uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
  }

  // The back buffer at normalised screen coordinates (x right, y up), as 0xRRGGBB.
  static uint32_t screen(const std::vector<uint32_t> &frame, float x, float y)
  {
    return frame[size_t((1 - y) / 2 * 480) * 800 + size_t((x + 1) / 2 * 800)];
  }

  static std::vector<uint32_t> captureScreen()
  {
    int w = 0, h = 0;
    std::vector<uint32_t> px = read_back_frame(w, h);
    EXPECT_TRUE(w == 800 && h == 480);
    return px;
  }

  // Until the device has run everything issued so far, so query answers are ready.
  static void waitForDevice()
  {
    IDirect3DQuery9 *event = nullptr;
    ASSERT_EQ(Driver3d::get_device()->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    event->Issue(D3DISSUE_END);
    while (event->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
    {
    }
    event->Release();
  }

  static inline DataBlock *the_settings = nullptr;
  std::unique_ptr<DataBlock> settings;
  std::unique_ptr<SceneVisibility> visibility;
  std::vector<DObjectRef<ShaderMaterial>> materials;
  ShaderMaterial *pole = nullptr, *water = nullptr;
  Vbuffer *poleVb = nullptr, *floorVb = nullptr, *surfaceVb = nullptr;
  std::unique_ptr<WaterRender> render;
  BaseTexture *targets[2] = {};
  TextureId targetIds[2] = {BAD_TEXTUREID, BAD_TEXTUREID};
};
