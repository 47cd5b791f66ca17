// Classes for element tests, on the recording driver and on the headless device: a textured pass,
// a two-pass class, variants switched by a global, selections by material variables, mode 2 and 3
// maps and an instanced class with a constant array.
#pragma once
#include <string>

// Gives `n` dynamic variants without passes. They are enough for tests that check only which index
// is chosen, and they make that index a legal one: `exact` maps to variants up to 9 and therefore
// takes ten of them. Zero gives an empty string.
inline std::string empty_dyns(int n)
{
  std::string out;
  for (int i = 0; i < n; i++)
    out += "dyn{ }\n";
  return out;
}

// Tests rely on the numbers in this text, so a change here has to be carried over to them. In
// `switched` the bound variables fill the block in bind order: `level` at 0, `detail` at 8,
// `color` at 16 and `lm` at 32, with the init value at 80 ending the 96-byte block. `spare` is
// declared but not bound, so it has no place there. Three of the `bad_` classes name a variable
// that cannot be resolved, while `bad_type` resolves but holds a colour that cannot select
// anything.
inline std::string element_test_source()
{
  // State shared by the first pass of `two_pass` and both variants of `switched`. The second pass
  // of `two_pass` spells out its own block, because it blends over the first and leaves out the
  // depth write op; the expected call list in the pass-by-pass test shows both differences.
  const char *flatBlock = R"(block{ op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; })";
  // With bounds 1 to 10 the selector yields the value of `count` itself: 5 reaches five bounds and
  // gives 5. The maps of `exact` and `interval` can therefore be read directly in terms of
  // `count`.
  const std::string count = R"(dynSelect{ kind:t="global"; var:t="count"; bounds:t="1 2 3 4 5 6 7 8 9 10"; mul:i=1; })";
  // The text is cut where a shared piece is inserted, and wrapping the first literal in
  // `std::string` makes every `+` a string concatenation. A closing parenthesis directly followed
  // by a double quote would end a raw literal early, so no op may end that way. In a `dynMap` of
  // mode 2 or 3 the first half holds the keys and the second half the variants: "2 5 9 7 8 9"
  // sends 2 to 7, 5 to 8 and 9 to 9.
  return std::string(R"(registers:i=64
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
global{ name:t="mode"; type:t="real"; value:r=0; }
global{ name:t="tint"; type:t="color4"; value:p4=1, 0, 0, 1; }
global{ name:t="env"; type:t="texture"; }
global{ name:t="count"; type:t="int"; value:i=3; }
global{ name:t="tint_color"; type:t="color4"; value:p4=0, 1, 0, 1; }
vertexShader{ name:t="vs_flat"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="mov oPos, v0"; }
vertexShader{ name:t="vs_tex"; asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_texcoord v1"; asm:t="mov oPos, v0"; asm:t="mov oT0, v1"; }
pixelShader{ name:t="ps_flat"; asm:t="ps_2_0"; asm:t="mov oC0, c0"; }
pixelShader{ name:t="ps_tex"; asm:t="ps_2_0"; asm:t="dcl t0.xy"; asm:t="dcl_2d s0"; asm:t="texld r0, t0, s0"; asm:t="mul r0, r0, c0"; asm:t="mov oC0, r0"; }
class{ name:t="textured"
  var{ name:t="tex"; type:t="texture"; flag:b=yes; }
  var{ name:t="color"; type:t="color4"; value:p4=1, 1, 1, 1; }
  variant{ bind:t="tex"; bind:t="color"; init{ ofs:i=0; code:i=11; }
    dyn{ pass{ vs:t="vs_tex"; ps:t="ps_tex"
        draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="FSH_CONST: ind=0 ofs=0"; }
        block{ op:t="GET_TEX: reg=4 var_ofs=tex"; op:t="TEXTURE: ind=0 ofs=4"; op:t="ZTEST: val=0"; op:t="ZWRITE_IMM: val=0"; op:t="CULL: val=1"; op:t="NOBLEND: "; }
      }
      capture{ op:t="GET_VEC src=color target=0" }
    }
  }
}
class{ name:t="init_textured"
  variant{ blockSize:i=60; init{ ofs:i=52; code:i=11; }
    dyn{ pass{ vs:t="vs_tex"; ps:t="ps_tex"
        block{ op:t="GET_TEX: reg=4 var_ofs=52"; op:t="TEXTURE: ind=0 ofs=4"; op:t="CULL: val=1"; } } }
  }
}
class{ name:t="two_pass"
  variant{ dyn{
    pass{ vs:t="vs_flat"; ps:t="ps_flat"; draw{ op:t="IMM_VEC: reg=0 val=1 0 0 1"; op:t="FSH_CONST: ind=0 ofs=0"; } )") +
         flatBlock + R"( }
    pass{ vs:t="vs_flat"; ps:t="ps_flat"; draw{ op:t="IMM_VEC: reg=0 val=0 1 0 1"; op:t="FSH_CONST: ind=0 ofs=0"; }
      block{ op:t="ZTEST: val=0"; op:t="CULL: val=1"; op:t="BLEND: s=2 d=2"; } }
  }}
}
class{ name:t="switched"
  var{ name:t="level"; type:t="real"; value:r=1; }
  var{ name:t="detail"; type:t="texture"; }
  var{ name:t="color"; type:t="color4"; value:p4=0.5, 0.5, 0.5, 1; }
  var{ name:t="lm"; type:t="texture"; }
  var{ name:t="spare"; type:t="int"; value:i=4; }
  variant{ bind:t="level"; bind:t="detail"; bind:t="color"; bind:t="lm"; lightmap:t="lm"; blockSize:i=96; init{ ofs:i=80; code:i=59; }
    dynSelect{ kind:t="global"; var:t="mode"; bounds:t="0.5 2"; mul:i=1; }
    dynMapMode:i=1; dynMap:t="0 1 65534"
    dyn{ pass{ vs:t="vs_flat"; ps:t="ps_flat"
        draw{ op:t="GET_GVEC: reg=0 var_ofs=tint"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GET_TEX: reg=4 var_ofs=detail"; op:t="TEXTURE: ind=1 ofs=4";
          op:t="GET_TEX: reg=8 var_ofs=lm"; op:t="TEXTURE: ind=2 ofs=8"; } )" +
         flatBlock + R"( }
      capture{ op:t="GET_GVEC src=tint target=0"; op:t="GET_TEX src=detail target=0"; }
    }
    dyn{ pass{ vs:t="vs_flat"; ps:t="ps_flat"
        draw{ op:t="GET_GVEC: reg=0 var_ofs=tint_color"; op:t="FSH_CONST: ind=0 ofs=0"; op:t="GET_VEC: reg=4 var_ofs=color"; op:t="VPR_CONST: ind=21 ofs=4"; op:t="GET_GINT(real): reg=8 var_ofs=count"; op:t="VPR_CONST: ind=40 ofs=8"; } )" +
         flatBlock + R"( }
      capture{ op:t="GET_GVEC src=tint_color target=0"; op:t="GET_VEC src=color target=21"; op:t="GET_GINT(real) src=count target=40"; }
    }
  }
}
class{ name:t="by_material"
  var{ name:t="level"; type:t="real"; value:r=0; }
  var{ name:t="detail"; type:t="texture"; }
  variant{ bind:t="level"; bind:t="detail"
    dynSelect{ kind:t="material"; var:t="level"; bounds:t="0.5 2"; mul:i=3; }
    dynSelect{ kind:t="material"; var:t="detail"; bounds:t="0.5"; mul:i=1; }
)" + empty_dyns(9) +
         R"(  }
}
class{ name:t="exact"; variant{ dynMapMode:i=2; dynMap:t="2 5 9 7 8 9"; )" +
         count + empty_dyns(10) + R"( } }
class{ name:t="interval"; variant{ dynMapMode:i=3; dynMap:t="0 4 8 1 2 3"; )" +
         count + empty_dyns(4) + R"( } }
class{ name:t="no_dyn"; variant{ } }
class{ name:t="bad_var"; variant{ dynSelect{ kind:t="material"; var:t="ghost"; } dyn{ } } }
class{ name:t="bad_bind"; var{ name:t="loose"; type:t="int"; } variant{ dynSelect{ kind:t="material"; var:t="loose"; } dyn{ } } }
class{ name:t="bad_global"; variant{ dynSelect{ kind:t="global"; var:t="ghost"; } dyn{ } } }
class{ name:t="bad_type"; var{ name:t="c"; type:t="color4"; } variant{ bind:t="c"; dynSelect{ kind:t="material"; var:t="c"; } dyn{ } } }
class{ name:t="inst"
  var{ name:t="color"; type:t="color4"; value:p4=0, 0, 0, 0; }
  variant{ bind:t="color"
    dyn{ pass{ vs:t="vs_flat"; ps:t="ps_flat"
        draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="VPR_CONST: ind=21 ofs=0"; op:t="GLOBTM: dest vpr_const[22]"; op:t="VPR_ARRAY: reg=23 count=4"; op:t="VPR_CONST: ind=10 ofs=0"; }
        block{ op:t="CULL: val=1"; } }
      capture{ op:t="GET_VEC src=color target=21"; op:t="VPR_ARRAY src=23 target=23"; }
    }
  }
}
)";
}
