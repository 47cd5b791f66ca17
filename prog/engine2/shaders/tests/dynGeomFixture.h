// The headless device with a dump of two classes over position + colour vertices: "dyn_color"
// draws the vertex colour, "dyn_green" a constant green (fixtures may give another dump). Frames
// are read back as 0xRRGGBB pixels.
#pragma once
#include "frameReadBack.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_startupModules.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string.h>
#include <vector>
#include <testing/mvu_headlessDriver.h>

// Both classes declare the same two channels, although vs_flat never reads the colour, so one
// vertex buffer layout serves either. Depth test, depth writes and blending are off, so later
// triangles simply cover earlier ones.
inline std::string dyn_geom_test_source()
{
  return R"(registers:i=16
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
vertexShader{ name:t="vs_color"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_color v1"; asm:t="mov oPos, v0"; asm:t="mov oD0, v1"; }
vertexShader{ name:t="vs_flat"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="mov oPos, v0"; }
pixelShader{ name:t="ps_color"; asm:t="ps_1_1"; asm:t="mov r0, v0"; }
pixelShader{ name:t="ps_const"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="dyn_color"
  variant{ channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; } channel{ u:i=2; ui:i=0; t:i=262144; vbu:i=2; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs_color"; ps:t="ps_color"
      block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; } } }
  }
}
class{ name:t="dyn_green"
  variant{ channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; } channel{ u:i=2; ui:i=0; t:i=262144; vbu:i=2; vbui:i=0; mod:i=0; }
    dyn{ pass{ vs:t="vs_flat"; ps:t="ps_const"
      draw{ op:t="IMM_VEC: reg=0 val=0 1 0 1"; op:t="FSH_CONST: ind=0 ofs=0"; }
      block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; } } }
  }
}
)";
}

// The vertex layout of both classes.
struct ColorVertex
{
  // The vertex shaders copy this to oPos unchanged, so positions are given in clip space, with w
  // filled in as 1.
  float x, y, z;
  uint32_t color; // 0xAARRGGBB: the bytes B, G, R, A
};
// Must follow ColorVertex in order and type: 12 bytes of position, then 4 of colour.
inline const ShaderChannel COLOR_VERTEX_CHANNELS[2] = {
  {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_VCOLOR, 0}};

class DynGeomDevice : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("dynamic geometry"))
      << Driver3d::get_last_error();
    // The dump has to be on disk before init_shaders loads it, and the driver open before both.
    write_shader_dump(dumpSource());
    init_shaders("compiledShaders/game", 4);
    init_startup_modules(1);
  }
  // Called from SetUp, not from a constructor, so a derived fixture's override takes effect.
  virtual std::string dumpSource() { return dyn_geom_test_source(); }
  void TearDown() override
  {
    // Materials go first, while the shader modules and the driver they were made with still exist;
    // the rest is undone in reverse of SetUp.
    materials.clear();
    term_startup_modules(1);
    Driver3d::release_driver();
  }

  ShaderElement &element(const char *cls)
  {
    MaterialData data;
    data.setClassName(cls);
    // Held until TearDown because the caller gets a plain reference, which keeps nothing alive.
    materials.emplace_back(new_shader_material(data));
    return *materials.back()->makeElem();
  }

  // Two triangles over the rectangle [x0, x1] x [-1, 1] of clip space, in one colour.
  static std::vector<ColorVertex> rect(float x0, float x1, uint32_t color)
  {
    // Order: bottom left, top left, bottom right, top right. rect(-1, 0, RED) fills the left half
    // of the frame.
    return {{x0, -1, 0.5f, color}, {x0, 1, 0.5f, color}, {x1, -1, 0.5f, color}, {x1, 1, 0.5f, color}};
  }
  // The two triangles share the edge 1-2 and wind the same way.
  static constexpr int RECT_INDICES[6] = {0, 1, 2, 2, 1, 3};

  std::vector<DObjectRef<ShaderMaterial>> materials;
};

// RED and BLUE are vertex colours with alpha in the top byte; BLACK_RGB has none, like the pixels
// read back.
inline constexpr uint32_t RED = 0xFFFF0000, BLUE = 0xFF0000FF, BLACK_RGB = 0x000000;
