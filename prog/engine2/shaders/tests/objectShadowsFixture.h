// Object shadows on the headless device with the demo's classes: the shader dump compiled from the
// demo's sources, the object-shadow singleton held by the test, and a box that casts from straight
// above.
#pragma once
#include <3d/mvu_drv3d.h>
#include <fx/mvu_objectShadows.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaderDump.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaders.h>
#include <shaders/mvu_vertexChannels.h>
#include <testing/mvu_headlessDriver.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

// Lit from straight above (linear y band) over an ambient part.
inline SH3Lighting light_from_above(float ambient)
{
  SH3Lighting l;
  l.sh[0] = {ambient, ambient, ambient};
  l.sh[1] = {1, 1, 1};
  return l;
}

// A box of the "isl_lit" class, drawn white while it renders into a shadow texture; lit from above
// unless the test changes its lighting.
class BoxCaster final : public ShadowCaster
{
public:
  BoxCaster(const Point3 &c, float half, float ambient = 0.1f) : centre(c), half(half), lighting(light_from_above(ambient)) {}
  ~BoxCaster()
  {
    if (material)
      material->delRef();
  }
  void getBoundingSphere(BSphere3 &out) override
  {
    out.c = centre;
    out.r = half * 1.5f;
    out.r2 = out.r * out.r;
  }
  bool castsShadow() override { return true; }
  void getLighting(SH3Lighting &out) override { out = lighting; }
  void renderShadowCaster() override
  {
    draws++;
    if (!material)
    {
      MaterialData data;
      data.setClassName("isl_lit");
      material = new_shader_material(data);
      ASSERT_TRUE(material);
      material->addRef();
      elem = material->makeElem();
    }
    // The top face is enough seen from above; each vertex: position, normal.
    const float h = half;
    const float v[4][6] = {{centre.x - h, centre.y + h, centre.z - h, 0, 1, 0}, {centre.x + h, centre.y + h, centre.z - h, 0, 1, 0},
      {centre.x - h, centre.y + h, centre.z + h, 0, 1, 0}, {centre.x + h, centre.y + h, centre.z + h, 0, 1, 0}};
    const ShaderChannel ch[2] = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0}};
    Driver3d::setvdecl(get_vdecl_for_channels(ch, 2, 24));
    ASSERT_TRUE(elem->setStatesForPass(0, true));
    Driver3d::set_cull(1);
    Driver3d::draw_up(Driver3d::PRIM_TRISTRIP, 2, v, 24);
  }

  Point3 centre;
  float half;
  SH3Lighting lighting;
  int draws = 0;

private:
  ShaderMaterial *material = nullptr;
  ShaderElement *elem = nullptr;
};

class ObjectShadowsDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("objectShadows")) << Driver3d::get_last_error();
    const std::vector<uint8_t> bytes = compile_shader_dump(read_shader_source_folder(MVU_DEMO_SHADER_SOURCE));
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories("compiledShaders");
    std::ofstream("compiledShaders/game.ps20.shdump.bin", std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
    ShadowSettings &s = shadow_settings();
    saved = s;
    s.hasPs20 = true;
    shadows = ObjectShadows::acquire();
  }
  void TearDown() override
  {
    for (ShadowCasterGroup *g : list.groups)
      delete g;
    list.groups.clear();
    shadows->release();
    shadow_settings() = saved;
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  ShadowSettings saved;
  ObjectShadows *shadows = nullptr;
  ShadowCasterList list;
};
