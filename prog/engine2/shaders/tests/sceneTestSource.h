// Classes of the render-scene tests: an opaque and a transparent flat class, an alpha-tested one, a
// water one and a decal one, with the variables the scene looks up by name; and drawing classes:
// solid colours scaled by "global_transp_r" (written, added or alpha-blended) and one that shows
// its lightmap.
#pragma once
#include <string>

// Drawing classes, by the colour they draw.
struct SceneDrawClass
{
  // Also the stem of two more class names: draw_red yields draw_red_add and draw_red_trans as
  // well.
  const char *name;
  float r, g, b;
};
// Each row becomes three classes, so these three rows give nine. A new row needs a name whose
// suffixed forms clash with no other class in the source.
inline constexpr SceneDrawClass SCENE_DRAW_CLASSES[] = {
  {"draw_red", 1, 0, 0}, {"draw_green", 0, 1, 0}, {"draw_blue", 0, 0, 1}};

// Joins the pieces in a fixed order: registers, globals, shaders, draw_lightmap, the flat classes,
// then the drawing classes. Classes and globals are looked up by name, so a rename here must also
// be made in the tests that use it.
inline std::string scene_test_source()
{
  // Shared by all the classes, so they agree on where the position lies. A class with this channel
  // alone has vertexSize 12; draw_lightmap adds a second channel for texture coordinates and has
  // 20.
  const std::string pos = R"(channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; })";
  // These classes get no dyn block, hence no pass and no shaders: they serve to be found by name
  // and to hold flags and variables.
  auto cls = [&](const char *name, const std::string &vars, int flags) {
    return std::string("class{ name:t=\"") + name + "\"\n" + vars + "variant{ vertexSize:i=12; flags:i=" +
           std::to_string(flags) + "\n" + pos + " } }\n";
  };
  // colour x global_transp_r into c0; blend: the block's blend statement.
  auto draw = [&](const std::string &name, const SceneDrawClass &c, int flags, const std::string &blend) {
    // to_string writes six decimals, so draw_red becomes 1.000000, 0.000000, 0.000000, 1. The last
    // 1 is the alpha, which the pass scales too.
    const std::string colour = std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", 1";
    // The colour goes to registers 0 to 3 and global_transp_r to register 4; the four products are
    // sent to c0, which ps_flat outputs unchanged. With global_transp_r at 0.5, draw_red gives
    // (0.5, 0, 0, 0.5).
    return "class{ name:t=\"" + name + "\"\nvar{ name:t=\"color\"; type:t=\"color4\"; value:p4=" + colour +
           "; }\nvariant{ bind:t=\"color\"; vertexSize:i=12; flags:i=" + std::to_string(flags) + "\n" + pos +
           R"(
dyn{ pass{ vs:t="vs_pos"; ps:t="ps_flat"; draw{ op:t="GLOBTM: dest vpr_const[0]"; op:t="GET_VEC: reg=0 var_ofs=color"
  op:t="GET_GREAL: reg=4 var_ofs=global_transp_r"; op:t="MUL_REAL: dest=0 left=0 right=4"; op:t="MUL_REAL: dest=1 left=1 right=4"
  op:t="MUL_REAL: dest=2 left=2 right=4"; op:t="MUL_REAL: dest=3 left=3 right=4"; op:t="FSH_CONST: ind=0 ofs=0"; }
  block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; )" +
           blend + R"( } } }
} }
)";
  };
  std::string drawClasses;
  for (const SceneDrawClass &c : SCENE_DRAW_CLASSES)
  {
    drawClasses += draw(c.name, c, 0, "op:t=\"NOBLEND: \"");
    drawClasses += draw(std::string(c.name) + "_add", c, 0, "op:t=\"BLEND: s=2 d=2\"");
    // The one form with flags 1, as scene_trans has; the other two share 0 with scene_flat.
    drawClasses += draw(std::string(c.name) + "_trans", c, 1, "op:t=\"BLEND: s=5 d=6\"");
  }
  // This string breaks off inside draw_lightmap's variant so that pos can go in as its first
  // channel. GET_TEX fills register 4 and TEXTURE reads it there, so the two numbers must change
  // together.
  return std::string(R"(registers:i=16
global{ name:t="global_transp_r"; type:t="real"; value:r=1; }
global{ name:t="lightmap_scale"; type:t="real"; value:r=1; }
global{ name:t="directional_lightmap_scale"; type:t="real"; value:r=1; }
global{ name:t="lightmap_type"; type:t="int"; value:i=0; }
global{ name:t="world_view_pos"; type:t="color4"; value:p4=0, 0, 0, 1; }
global{ name:t="ambient_color_tex"; type:t="texture"; }
global{ name:t="directional_color_tex"; type:t="texture"; }
global{ name:t="direction_and_size_tex"; type:t="texture"; }
global{ name:t="direction_z_tex"; type:t="texture"; }
vertexShader{ name:t="vs_pos"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="m4x4 oPos, v0, c0"; }
vertexShader{ name:t="vs_uv"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_texcoord v1"; asm:t="m4x4 oPos, v0, c0"; asm:t="mov oT0, v1"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
pixelShader{ name:t="ps_tex"; asm:t="ps_2_0"; asm:t="dcl t0.xy"; asm:t="dcl_2d s0"; asm:t="texld r0, t0, s0"; asm:t="mov oC0, r0"; }
class{ name:t="draw_lightmap"
var{ name:t="lightmap"; type:t="texture"; }
variant{ bind:t="lightmap"; lightmap:t="lightmap"; vertexSize:i=20
)") + pos + R"(
channel{ u:i=3; ui:i=0; t:i=65536; vbu:i=3; vbui:i=0; mod:i=0; }
dyn{ pass{ vs:t="vs_uv"; ps:t="ps_tex"; draw{ op:t="GLOBTM: dest vpr_const[0]"; op:t="GET_TEX: reg=4 var_ofs=lightmap"; op:t="TEXTURE: ind=0 ofs=4"; }
  block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; } } }
} }
)" + cls("scene_flat", "", 0) + cls("scene_trans", "", 1) +
         cls("scene_atest", "var{ name:t=\"atest\"; type:t=\"int\"; value:i=1; }\n", 0) +
         cls("scene_water", "var{ name:t=\"reflectionTex\"; type:t=\"texture\"; }\n"
                            "var{ name:t=\"refractionTex\"; type:t=\"texture\"; }\n", 0) +
         cls("scene_decal", "var{ name:t=\"decal\"; type:t=\"int\"; value:i=1; }\n", 0) + drawClasses;
}
