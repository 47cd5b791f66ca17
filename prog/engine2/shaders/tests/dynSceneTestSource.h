// Classes for dynamic model tests: every variable the model passes set, a world-moved class whose
// colour is the node's first-band y coefficient, its transparent and two-pass kinds, and layouts
// with the position channel after the normal and with packed normals.
#pragma once
#include "meshTestSource.h"

#include <modelWriter.h>

#include <string>

inline std::string dynscene_test_source()
{
  const std::string block = R"(block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; })";
  const std::string draw = R"(dyn{ pass{ vs:t="vs_world"; ps:t="ps_flat"; draw{ op:t="GET_GVEC: reg=0 var_ofs=light_sphharm_1m1"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GLOBTM: dest vpr_const[20]"; } )" + block +
                           R"( } capture{ op:t="GET_GVEC src=light_sphharm_1m1 target=0"; } }
)";
  const std::string pos = channel(0, 0, 0x20000, 0, 0), normal = channel(1, 0, 0x20000, 1, 0);
  auto cls = [&](const char *name, const std::string &vars, const std::string &variant) {
    return std::string("class{ name:t=\"") + name + "\"\n" + vars + "variant{ " + variant + draw + "} }\n";
  };
  return R"(registers:i=64
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
global{ name:t="material_pass_no"; type:t="int"; value:i=0; }
global{ name:t="instancing"; type:t="int"; value:i=0; }
)" + model_pass_globals_source() +
         R"(vertexShader{ name:t="vs_world"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="m4x4 oPos, v0, c20"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
)" + cls("model_lit", "", "vertexSize:i=24\n" + pos + normal) +
         cls("model_trans", "", "vertexSize:i=24; flags:i=1\n" + pos + normal) +
         cls("model_two_pass", "var{ name:t=\"num_material_passes\"; type:t=\"int\"; value:i=2; }\n", "vertexSize:i=24\n" + pos + normal) +
         cls("model_normal_first", "", "vertexSize:i=24\n" + normal + pos) +
         cls("model_packed_normal", "", "vertexSize:i=16\n" + pos + channel(1, 0, 0x40000, 1, 0)) +
         cls("model_no_normal", "", "vertexSize:i=12\n" + pos) + cls("model_bad_normal", "", "vertexSize:i=20\n" + pos + channel(1, 0, 0x10000, 1, 0));
}
