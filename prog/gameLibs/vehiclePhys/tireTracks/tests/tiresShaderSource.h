// The tyre tracks' shader class "tires_default" over a position, colour and texture-coordinate vertex,
// for the tests and the fuzz target on the headless device; without the class, or with its
// texture-coordinate channel missing, for the tests of those faults.
#pragma once
#include <string>

inline std::string tires_source(bool withClass = true, bool rightChannels = true)
{
  std::string s = R"(registers:i=16
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
vertexShader{ name:t="vs_tire"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_color v1"; asm:t="dcl_texcoord v2"; asm:t="mov oPos, v0"; asm:t="mov oD0, v1"; }
pixelShader{ name:t="ps_tire"; asm:t="ps_1_1"; asm:t="mov r0, v0"; }
)";
  if (!withClass)
    return s;
  s += R"(class{ name:t="tires_default"
  var{ name:t="diffuse_tex"; type:t="texture"; }
  variant{ bind:t="diffuse_tex"
    channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; } channel{ u:i=2; ui:i=0; t:i=262144; vbu:i=2; vbui:i=0; mod:i=0; } )";
  if (rightChannels)
    s += R"(channel{ u:i=3; ui:i=0; t:i=65536; vbu:i=3; vbui:i=0; mod:i=0; })";
  s += R"(
    dyn{ pass{ vs:t="vs_tire"; ps:t="ps_tire"
      block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="BLEND: s=5 d=6"; } } }
  }
}
)";
  return s;
}
