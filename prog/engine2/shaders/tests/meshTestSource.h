// Classes for shader-mesh tests: flat colours from a position-only vertex, the same moved by its
// world matrix with an instancing range, a transparent one, and channel sets for mesh conversion.
#pragma once
#include <string>

// Assembles the text of a shader source at run time, so that test classes can share their common
// parts. channel() formats one channel block and writes its numbers in decimal, so 0x20000 comes
// out as t:i=131072. mesh_test_source() builds the shared position channel, colour variable and
// plain pass once and joins them with raw strings into one source. An edit to a shared piece
// therefore reaches each class that pastes it in.
inline std::string channel(int u, int ui, int t, int vbu, int vbui, int mod = 0)
{
  return "channel{ u:i=" + std::to_string(u) + "; ui:i=" + std::to_string(ui) + "; t:i=" + std::to_string(t) +
         "; vbu:i=" + std::to_string(vbu) + "; vbui:i=" + std::to_string(vbui) + "; mod:i=" + std::to_string(mod) + "; }\n";
}

// Braces have to balance across the joins: flatDyn closes its own pass and dyn, and the raw string
// after it closes the variant and the class.
inline std::string mesh_test_source()
{
  // Even trans_flat takes NOBLEND from here; apart from its name it differs from flat only by
  // flags:i=1.
  const std::string block = R"(block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; })";
  const std::string pos = channel(0, 0, 0x20000, 0, 0);
  const std::string color = R"(var{ name:t="color"; type:t="color4"; value:p4=1, 1, 1, 1; }
)";
  const std::string flatDyn = R"(dyn{ pass{ vs:t="vs_pos"; ps:t="ps_flat"; draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; } )" + block + " } }\n";
  // vs_world reads its matrix from c20 to c23, where GLOBTM puts it, and the instancing range 20
  // to 24 covers just these four registers. vs_instanced reads from c24 on: it scales v1.x by
  // 1020, adds 0.25 and lets mova round to the nearest integer. With v1.x = 2/255 that gives 8.25,
  // so a0.x is 8 and the matrix comes from c32 to c35.
  return std::string(R"(registers:i=64
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
global{ name:t="instancing"; type:t="int"; value:i=0; }
vertexShader{ name:t="vs_pos"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="mov oPos, v0"; }
vertexShader{ name:t="vs_world"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="m4x4 oPos, v0, c20"; }
vertexShader{ name:t="vs_instanced"; asm:t="vs_2_0"; asm:t="def c19, 1020, 0.25, 0, 0"; asm:t="dcl_position v0"; asm:t="dcl_texcoord15 v1";
  asm:t="mad r0.x, v1.x, c19.x, c19.y"; asm:t="mova a0.x, r0.x"; asm:t="dp4 oPos.x, v0, c[a0.x + 24]"; asm:t="dp4 oPos.y, v0, c[a0.x + 25]";
  asm:t="dp4 oPos.z, v0, c[a0.x + 26]"; asm:t="dp4 oPos.w, v0, c[a0.x + 27]"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
class{ name:t="flat"
)") + color + "variant{ bind:t=\"color\"; vertexSize:i=12\n" + pos + flatDyn + R"(} }
class{ name:t="two_pass"
)" + color + R"(var{ name:t="num_material_passes"; type:t="int"; value:i=2; }
variant{ bind:t="color"; vertexSize:i=12
)" + pos + flatDyn + R"(} }
class{ name:t="trans_flat"
)" + color + "variant{ bind:t=\"color\"; vertexSize:i=12; flags:i=1\n" + pos + flatDyn + R"(} }
class{ name:t="moved"
)" + color + R"(var{ name:t="instancing_const_begin"; type:t="int"; value:i=20; }
var{ name:t="instancing_const_end"; type:t="int"; value:i=24; }
variant{ bind:t="color"; vertexSize:i=12
)" + pos + R"(dyn{ pass{ vs:t="vs_world"; ps:t="ps_flat"; draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GLOBTM: dest vpr_const[20]"; } )" + block + R"( } }
} }
class{ name:t="instanced"
)" + color + R"(var{ name:t="instancing_const_begin"; type:t="int"; value:i=20; }
var{ name:t="instancing_const_end"; type:t="int"; value:i=24; }
variant{ bind:t="color"; vertexSize:i=12
)" + pos + R"(dyn{ pass{ vs:t="vs_instanced"; ps:t="ps_flat"; draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GLOBTM: dest vpr_const[20]"; } )" + block + R"( } }
} }
class{ name:t="every_source"; variant{ vertexSize:i=40
)" + pos + channel(1, 0, 0x20000, 1, 0) + channel(2, 0, 0x40000, 2, 0) + channel(3, 1, 0x60000, 3, 0, 5) +
         channel(3, 0, 0x60000, 3, 1) + R"(} }
class{ name:t="uv"; variant{ vertexSize:i=20
)" + pos + channel(3, 0, 0x10000, 3, 0) + R"(} }
class{ name:t="uv_swapped"; variant{ vertexSize:i=28
)" + pos + channel(3, 1, 0x10000, 3, 0) + channel(3, 0, 0x10000, 3, 1) + R"(} }
class{ name:t="encodings"; variant{ vertexSize:i=24
)" + channel(2, 0, 0x40000, 2, 0) + channel(2, 0, 0x50000, 2, 1) + channel(2, 0, 0x70000, 3, 0, 3) +
         channel(2, 0, 0x60000, 3, 1, 1) + R"(} }
class{ name:t="tangents"; variant{ vertexSize:i=24
)" + pos + channel(5, 50, 0x20000, 3, 2) + R"(} }
class{ name:t="bad_pos"; variant{ )" + channel(0, 1, 0x20000, 0, 0) + R"(} }
class{ name:t="bad_type"; variant{ )" + channel(0, 0, 0x90000, 0, 0) + R"(} }
class{ name:t="normals"; variant{ )" + channel(1, 0, 0x20000, 1, 0) + R"(} }
)";
}
