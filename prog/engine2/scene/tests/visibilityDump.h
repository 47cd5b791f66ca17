// Shader source with the occlusion-box class that scene visibility needs, for its tests and benchmark.
#pragma once
#include <string>

inline const char *const BOX_GLOBALS[4] = {"box_matrix_line0", "box_matrix_line1", "box_matrix_line2", "box_matrix_line3"};

// The box class draws the unit cube through the four matrix lines, depth-tested, writing no depth; its pixel
// shader writes black, so only the box pass itself keeps the boxes off the frame.
inline std::string visibility_dump_source(bool withBoxClass = true, int missingLine = -1)
{
  std::string s = "registers:i=64\nglobal{ name:t=\"num_material_passes\"; type:t=\"int\"; value:i=1; }\n";
  for (int k = 0; k < 4; k++)
    if (k != missingLine)
      s += std::string("global{ name:t=\"") + BOX_GLOBALS[k] + "\"; type:t=\"color4\"; value:p4=0, 0, 0, 0; }\n";
  s += R"(vertexShader{ name:t="vs_box"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dp4 oPos.x, v0, c0"; asm:t="dp4 oPos.y, v0, c1"; asm:t="dp4 oPos.z, v0, c2"; asm:t="dp4 oPos.w, v0, c3"; }
pixelShader{ name:t="ps_black"; asm:t="ps_2_0"; asm:t="def c0, 0, 0, 0, 1"; asm:t="mov oC0, c0"; }
)";
  if (withBoxClass)
  {
    s += "class{ name:t=\"occlusion_box\"; variant{ vertexSize:i=12\n"
         "channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; }\n"
         "dyn{ pass{ vs:t=\"vs_box\"; ps:t=\"ps_black\"; draw{ ";
    if (missingLine < 0)
      for (int k = 0; k < 4; k++)
        s += "op:t=\"GET_GVEC: reg=" + std::to_string(4 * k) + " var_ofs=" + BOX_GLOBALS[k] + "\"; op:t=\"VPR_CONST: ind=" +
             std::to_string(k) + " ofs=" + std::to_string(4 * k) + "\"; ";
    s += "} block{ op:t=\"ZTEST: val=1\"; op:t=\"ZWRITE_IMM: val=0\"; op:t=\"CULL: val=1\"; op:t=\"NOBLEND: \"; } } }\n} }\n";
  }
  return s;
}
