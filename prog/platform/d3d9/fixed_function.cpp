/*
 * Writes the GLSL that stands in for Direct3D's fixed vertex and texture-stage pipeline. Each
 * generator builds its text from the key it is given plus the shared header and epilogue helpers,
 * so anything that changes the text must be part of the key. The two shaders meet in d3d_color0,
 * d3d_color1 and d3d_tex: the vertex side puts the coordinate for stage st in d3d_tex[st], and the
 * pixel side samples with that entry. Small helpers return GLSL expressions as strings, which the
 * generators nest into full statements.
 */
#include "fixed_function.h"

#include "include/d3d9types.h"

namespace d3d9gl {

namespace {

std::string n(int v) { return std::to_string(v); }

// Writes the declaration and records the same location with its Direct3D usage, so the shader and
// the list used to feed it can't drift apart.
void add_input(std::string &s, std::vector<VertexInput> &inputs, UINT location, BYTE usage, BYTE index,
               const char *name)
{
  s += "layout(location = " + n(location) + ") in vec4 " + name + ";\n";
  inputs.push_back({location, usage, index});
}

std::string arg_source(uint8_t arg, int stage)
{
  std::string v;
  switch (arg & D3DTA_SELECTMASK) {
  case D3DTA_DIFFUSE: v = "d3d_color0"; break;
  case D3DTA_CURRENT: v = "cur"; break;
  case D3DTA_TEXTURE: v = "tex" + n(stage); break;
  case D3DTA_TFACTOR: v = "d3d_tfactor"; break;
  case D3DTA_SPECULAR: v = "d3d_color1"; break;
  case D3DTA_TEMP: v = "temp"; break;
  case D3DTA_CONSTANT: v = "d3d_stageConst[" + n(stage) + "]"; break;
  default: v = "vec4(0.0)"; break;
  }
  // Replication comes before the complement, so both flags together give one minus alpha: for the
  // texture of stage 1, (vec4(1.0) - vec4(tex1.a)). The outer brackets keep the result whole when
  // stage_op puts it inside a larger expression.
  if (arg & D3DTA_ALPHAREPLICATE)
    v = "vec4(" + v + ".a)";
  if (arg & D3DTA_COMPLEMENT)
    v = "(vec4(1.0) - " + v + ")";
  return v;
}

// One stage operation on arguments a0, a1, a2 (vec4 expressions); the caller takes .rgb or .a.
std::string stage_op(uint8_t op, const std::string &a0, const std::string &a1, const std::string &a2, int stage)
{
  std::string tex = "tex" + n(stage);
  // Results aren't clamped here, since the caller clamps once after joining colour and alpha. In
  // the blends mix takes a2 first, so a factor of 1 gives a1 and a factor of 0 gives a2.
  switch (op) {
  case D3DTOP_SELECTARG1: return a1;
  case D3DTOP_SELECTARG2: return a2;
  case D3DTOP_MODULATE: return "(" + a1 + " * " + a2 + ")";
  case D3DTOP_MODULATE2X: return "(" + a1 + " * " + a2 + " * 2.0)";
  case D3DTOP_MODULATE4X: return "(" + a1 + " * " + a2 + " * 4.0)";
  case D3DTOP_ADD: return "(" + a1 + " + " + a2 + ")";
  case D3DTOP_ADDSIGNED: return "(" + a1 + " + " + a2 + " - vec4(0.5))";
  case D3DTOP_ADDSIGNED2X: return "((" + a1 + " + " + a2 + " - vec4(0.5)) * 2.0)";
  case D3DTOP_SUBTRACT: return "(" + a1 + " - " + a2 + ")";
  case D3DTOP_ADDSMOOTH: return "(" + a1 + " + " + a2 + " - " + a1 + " * " + a2 + ")";
  case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", d3d_color0.a)";
  case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
  case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", d3d_tfactor.a)";
  // a1 is taken as already multiplied by the texture's alpha, so only a2 is scaled.
  case D3DTOP_BLENDTEXTUREALPHAPM: return "(" + a1 + " + " + a2 + " * (1.0 - " + tex + ".a))";
  case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", cur.a)";
  case D3DTOP_MODULATEALPHA_ADDCOLOR: return "(" + a1 + " + " + a1 + ".a * " + a2 + ")";
  case D3DTOP_MODULATECOLOR_ADDALPHA: return "(" + a1 + " * " + a2 + " + vec4(" + a1 + ".a))";
  case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "((1.0 - " + a1 + ".a) * " + a2 + " + " + a1 + ")";
  case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "((vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a))";
  case D3DTOP_DOTPRODUCT3:
    // Colours from 0 to 1 stand for vector parts from -1 to 1. Subtracting 0.5 halves both
    // vectors, and the factor 4 makes up for it: (1.0, 0.5, 0.5) with itself gives 4 * 0.25 = 1.
    return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
  case D3DTOP_MULTIPLYADD: return "(" + a0 + " + " + a1 + " * " + a2 + ")";
  case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
  default: return "cur"; // premodulate and bump mapping pass the colour on
  }
}

bool uses_texture(uint8_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

}

// Returns the vertex shader for a key and appends its attributes to inputs, which isn't emptied
// first. Attributes are declared only where the key says the vertex has them, so the code in main
// must test the same key fields before naming one.
std::string fixed_vertex_glsl(const FixedVertexKey &key, std::vector<VertexInput> &inputs)
{
  std::string s = glsl_vertex_header(key.flatColors != 0);
  if (key.pretransformed)
    add_input(s, inputs, FL_POSITION, D3DDECLUSAGE_POSITIONT, 0, "in_pos");
  else
    add_input(s, inputs, FL_POSITION, D3DDECLUSAGE_POSITION, 0, "in_pos");
  if (key.hasNormal)
    add_input(s, inputs, FL_NORMAL, D3DDECLUSAGE_NORMAL, 0, "in_normal");
  if (key.hasDiffuse)
    add_input(s, inputs, FL_COLOR0, D3DDECLUSAGE_COLOR, 0, "in_color0");
  if (key.hasSpecular)
    add_input(s, inputs, FL_COLOR1, D3DDECLUSAGE_COLOR, 1, "in_color1");
  for (int i = 0; i < 8; i++)
    if (key.texCoordSize[i])
      add_input(s, inputs, FL_TEXCOORD0 + i, D3DDECLUSAGE_TEXCOORD, BYTE(i), ("in_tex" + n(i)).c_str());

  s += "void main() {\n";
  // A vertex without colours gets white diffuse and black specular, which leave modulation and the
  // specular sum unchanged.
  s += key.hasDiffuse ? "  d3d_color0 = in_color0;\n" : "  d3d_color0 = vec4(1.0);\n";
  s += key.hasSpecular ? "  d3d_color1 = in_color1;\n" : "  d3d_color1 = vec4(0.0);\n";
  s += "  d3d_fog = 1.0;\n";
  // All eight outputs get a value even when fewer stages are active, because an output left
  // unwritten is undefined in the pixel shader.
  for (int i = 0; i < 8; i++)
    s += "  d3d_tex[" + n(i) + "] = vec4(0.0, 0.0, 0.0, 1.0);\n";

  // For a viewport 800 wide at 0, x = 400 gives 400 / 800 * 2 - 1 = 0, before d3d_posFix shifts
  // it. Multiplying by w cancels the later division by w while keeping perspective-correct
  // interpolation, and a zero rhw is treated as w = 1. eye is still declared because coordinate
  // generation below may name it.
  if (key.pretransformed) {
    // Screen-space positions: pixel centres are at whole coordinates, moved as clip-space ones are; z is the
    // depth, w the reciprocal of rhw.
    s += "  float w = in_pos.w == 0.0 ? 1.0 : 1.0 / in_pos.w;\n"
         "  vec2 ndc = (in_pos.xy - d3d_viewport.xy) / d3d_viewport.zw * 2.0 - vec2(1.0) + d3d_posFix.xy;\n"
         "  gl_Position = vec4(ndc.x * w, ndc.y * w * d3d_posFix.z, (2.0 * in_pos.z - 1.0) * w, w);\n"
         "  vec4 eye = vec4(0.0);\n";
    // Such vertices bring their fog factor in the specular alpha; without a specular colour it
    // stays at 1.0.
    if (key.hasSpecular)
      s += "  d3d_fog = in_color1.a;\n";
  } else {
    s += "  vec4 pos = vec4(in_pos.xyz, 1.0);\n"
         "  vec4 eye = d3d_worldView * pos;\n";
    // The linear form with y = 100, w = 0.02 and distance 75 gives (100 - 75) * 0.02 = 0.5. With
    // density z = 0.01 and distance 100 both exponential forms give exp(-1), about 0.37; they part
    // at other distances because the last one squares the product.
    if (key.fogFormula) {
      s += key.rangeFog ? "  float fogDist = length(eye.xyz);\n" : "  float fogDist = abs(eye.z);\n";
      if (key.fogFormula == D3DFOG_LINEAR)
        s += "  d3d_fog = (d3d_fogParams.y - fogDist) * d3d_fogParams.w;\n";
      else if (key.fogFormula == D3DFOG_EXP)
        s += "  d3d_fog = exp(-d3d_fogParams.z * fogDist);\n";
      else
        s += "  d3d_fog = exp(-(d3d_fogParams.z * fogDist) * (d3d_fogParams.z * fogDist));\n";
    }
  }
  // Declared under exactly the condition that coordinate modes 1 and 3 test below; if the two
  // differed, the shader would name an undeclared variable.
  if (key.hasNormal && !key.pretransformed)
    s += "  vec3 eyeNormal = normalize(mat3(d3d_worldView) * in_normal.xyz);\n";

  for (int st = 0; st < key.stageCount; st++) {
    std::string coord;
    switch (key.stageCoordGen[st]) {
    case 1: coord = key.hasNormal && !key.pretransformed ? "vec4(eyeNormal, 1.0)" : "vec4(0.0, 0.0, 0.0, 1.0)"; break;
    case 2: coord = "vec4(eye.xyz, 1.0)"; break;
    case 3:
      coord = key.hasNormal && !key.pretransformed ? "vec4(reflect(normalize(eye.xyz), eyeNormal), 1.0)"
                                                   : "vec4(0.0, 0.0, 0.0, 1.0)";
      break;
    default: {
      // The mask keeps the set within the eight entries of texCoordSize. The size then picks a
      // template, so it must lie between 0 and 4.
      int set = key.stageCoordIndex[st] & 7;
      int size = key.texCoordSize[set];
      static const char *const kPad[] = {"vec4(0.0, 0.0, 0.0, 1.0)", "vec4(in_tex%.x, 1.0, 0.0, 0.0)",
                                         "vec4(in_tex%.xy, 1.0, 0.0)", "vec4(in_tex%.xyz, 1.0)", "in_tex%"};
      // The 1.0 follows the last component given, so a two-component set 1 becomes
      // vec4(in_tex1.xy, 1.0, 0.0) and the matrix's third column can move it, as Direct3D expects.
      // Each template holds at most one %, so one replacement is enough; size 0 has none and names
      // no attribute.
      coord = kPad[size];
      size_t at = coord.find('%');
      if (at != std::string::npos)
        coord.replace(at, 1, n(set));
    }
    }
    if (key.stageTransform[st])
      coord = "(d3d_texMatrix[" + n(st) + "] * " + coord + ")";
    s += "  d3d_tex[" + n(st) + "] = " + coord + ";\n";
  }

  // Pretransformed vertices have already written gl_Position and skip the epilogue, and with it
  // the clip planes in clipMask.
  if (!key.pretransformed)
    s += glsl_vertex_epilogue("(d3d_worldViewProj * pos)", "(d3d_world * pos)", key.clipMask);
  s += "}\n";
  return s;
}

// Builds one block per stage, each reading and updating cur, then adds specular and the shared
// epilogue. The stages run in order because D3DTA_CURRENT in one means the result of those before
// it.
std::string fixed_pixel_glsl(const FixedPixelKey &key)
{
  std::string s = glsl_fragment_header(key.flatColors != 0);
  // GLSL allows uniforms only outside functions, so samplers are declared in a pass of their own
  // before main. Texture type 0 declares none, and its stage must not sample.
  for (int st = 0; st < key.stageCount; st++) {
    const FixedStageKey &k = key.stages[st];
    if (k.textureType == 1)
      s += "uniform sampler2D d3d_s" + n(st) + ";\n";
    else if (k.textureType == 2)
      s += "uniform samplerCube d3d_s" + n(st) + ";\n";
  }
  s += "void main() {\n  vec4 cur = d3d_color0;\n  vec4 temp = vec4(0.0);\n";
  for (int st = 0; st < key.stageCount; st++) {
    const FixedStageKey &k = key.stages[st];
    // Four operations read the texture's alpha without any argument naming it, so they are tested
    // too. texN is declared even when nothing samples it, as opaque black, which also covers a
    // stage with no texture bound.
    bool needTex = uses_texture(k.colorArg0) || uses_texture(k.colorArg1) || uses_texture(k.colorArg2) ||
                   uses_texture(k.alphaArg0) || uses_texture(k.alphaArg1) || uses_texture(k.alphaArg2) ||
                   k.colorOp == D3DTOP_BLENDTEXTUREALPHA || k.colorOp == D3DTOP_BLENDTEXTUREALPHAPM ||
                   k.alphaOp == D3DTOP_BLENDTEXTUREALPHA || k.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM;
    std::string tex = "tex" + n(st);
    std::string coord = "d3d_tex[" + n(st) + "]";
    if (!needTex || k.textureType == 0)
      s += "  vec4 " + tex + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    else if (k.textureType == 1) {
      // projected counts components from 1: 3 divides .xy by d3d_tex[st][2], 4 divides by [3], and
      // 0 means no division.
      std::string uv = k.projected ? coord + ".xy / " + coord + "[" + n(k.projected - 1) + "]" : coord + ".xy";
      s += "  vec4 " + tex + " = texture(d3d_s" + n(st) + ", " + uv + ");\n";
    } else
      s += "  vec4 " + tex + " = texture(d3d_s" + n(st) + ", " + coord + ".xyz);\n";

    std::string color = stage_op(k.colorOp, arg_source(k.colorArg0, st), arg_source(k.colorArg1, st),
                                 arg_source(k.colorArg2, st), st);
    // A disabled alpha operation carries the previous alpha through while colour still changes.
    std::string alpha = k.alphaOp == D3DTOP_DISABLE
                          ? std::string("cur")
                          : stage_op(k.alphaOp, arg_source(k.alphaArg0, st), arg_source(k.alphaArg1, st),
                                     arg_source(k.alphaArg2, st), st);
    std::string target = (k.resultArg & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "cur";
    // Colour and alpha go into one assignment, so the alpha expression still sees the old cur.
    // Clamping after each stage matters: 0.8 * 0.9 * 2 = 1.44 reaches the next stage as 1.0. When
    // the result goes to temp, cur stays as it was for the next stage.
    s += "  " + target + " = clamp(vec4((" + color + ").rgb, (" + alpha + ").a), 0.0, 1.0);\n";
  }
  // Added after the last stage and to the colour alone, so the alpha handed to the epilogue is
  // unaffected.
  if (key.specular)
    s += "  cur.rgb = clamp(cur.rgb + d3d_color1.rgb, 0.0, 1.0);\n";
  s += glsl_pixel_epilogue(key.epilogue, "cur");
  s += "}\n";
  return s;
}

}
