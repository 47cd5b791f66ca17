// Translation of decoded shader instructions to GLSL 330. Every register is a vec4; each instruction becomes
// one assignment through its write mask, with Direct3D's modifiers, and ps_1_x results clamped to [-1, 1].
#include "shaders.h"

#include <map>
#include <set>
#include <sstream>

namespace d3d9gl {

namespace {

std::string n(long v) { return std::to_string(v); }

// Scientific format with precision 9 gives ten significant digits, one more than a 32-bit float
// needs to read back exactly. The exponent also keeps GLSL from taking a whole number as an int: 1
// becomes 1.000000000e+00.
std::string float_literal(float f)
{
  std::ostringstream s;
  s.precision(9);
  s << std::scientific << f;
  return s.str();
}

const char kComponents[] = "xyzw";

// Usage and usage index of each input register in the Direct3D 8 vertex register layout.
const BYTE kRegisterUsage[32][2] = {
  {D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_BLENDWEIGHT, 0}, {D3DDECLUSAGE_BLENDINDICES, 0},
  {D3DDECLUSAGE_NORMAL, 0},   {D3DDECLUSAGE_PSIZE, 0},       {D3DDECLUSAGE_COLOR, 0},
  {D3DDECLUSAGE_COLOR, 1},    {D3DDECLUSAGE_TEXCOORD, 0},    {D3DDECLUSAGE_TEXCOORD, 1},
  {D3DDECLUSAGE_TEXCOORD, 2}, {D3DDECLUSAGE_TEXCOORD, 3},    {D3DDECLUSAGE_TEXCOORD, 4},
  {D3DDECLUSAGE_TEXCOORD, 5}, {D3DDECLUSAGE_TEXCOORD, 6},    {D3DDECLUSAGE_TEXCOORD, 7},
  {D3DDECLUSAGE_POSITION, 1}, {D3DDECLUSAGE_NORMAL, 1},      {D3DDECLUSAGE_TEXCOORD, 15},
  {D3DDECLUSAGE_TEXCOORD, 8}, {D3DDECLUSAGE_TEXCOORD, 9},    {D3DDECLUSAGE_TEXCOORD, 10},
  {D3DDECLUSAGE_TEXCOORD, 11}, {D3DDECLUSAGE_TEXCOORD, 12},  {D3DDECLUSAGE_TEXCOORD, 13},
  {D3DDECLUSAGE_TEXCOORD, 14}, {D3DDECLUSAGE_TEXCOORD, 16},  {D3DDECLUSAGE_TEXCOORD, 17},
  {D3DDECLUSAGE_TEXCOORD, 18}, {D3DDECLUSAGE_TEXCOORD, 19},  {D3DDECLUSAGE_TEXCOORD, 20},
  {D3DDECLUSAGE_TEXCOORD, 21}, {D3DDECLUSAGE_TEXCOORD, 22}};

// Bit i selects component i, lowest first: 0x5 gives xz and 0xF gives xyzw.
std::string mask_string(uint8_t mask)
{
  std::string m;
  for (int i = 0; i < 4; i++)
    if (mask & (1 << i))
      m += kComponents[i];
  return m;
}

// Reads two bits per component from the low end: 0xE4 gives xyzw, 0x1B gives wzyx and 0xFF gives
// wwww. The result has four letters, so a swizzled vec4 stays a vec4, which the expressions built
// in instruction() rely on.
std::string swizzle_string(uint8_t swizzle)
{
  std::string s;
  for (int i = 0; i < 4; i++)
    s += kComponents[(swizzle >> (2 * i)) & 3];
  return s;
}

// Turns one ParsedShader into GLSL in two steps. run() walks the instructions, fills body_ and
// functions_ and records the registers, inputs and samplers they touch; vertexSource() or
// pixelSource() then writes declarations from those records and puts the body in main(). Call
// these two only after run() has returned true. An instance serves one shader and holds a
// reference to it, so the shader must outlive it.
class Translator {
public:
  Translator(const ParsedShader &shader, uint8_t cubeSamplers)
    : sh_(shader), pixel_(shader.pixel), version_(shader.version()), cubeSamplers_(cubeSamplers)
  {}

  bool run();
  std::string vertexSource(const VertexVariant &variant, std::vector<VertexInput> &inputs);
  std::string pixelSource(const PixelVariant &variant);

private:
  // version_ is major * 256 + minor, so 0x200 is 2.0 and 0x104 is 1.4.
  bool ps1x() const { return pixel_ && version_ < 0x200; }
  std::string reg(UINT type, UINT index, const SourceParam *relative);
  std::string source(const SourceParam &s);
  std::string sourceScalar(const SourceParam &s) { return "(" + source(s) + ").x"; }
  std::string destName(const DestParam &d) { return reg(d.type, d.reg, nullptr); }
  void assign(const Instruction &ins, const std::string &expr);
  void flushPending();
  bool instruction(const Instruction &ins);
  bool textureInstruction(const Instruction &ins);
  std::string sampler(UINT stage, bool cube);
  std::string sampleStage(UINT stage, const std::string &coord, bool cube);
  std::string texCoord(UINT stage) { return "d3d_tex[" + n(stage) + "]"; }
  // Writes to the label body when current_ is set, else to main's body_. The text goes out at once
  // while assign() only queues, so an instruction that uses both must call flushPending() where
  // their order matters.
  void line(const std::string &s) { (current_ ? *current_ : body_) += std::string(indent_ * 2, ' ') + s + "\n"; }

  const ParsedShader &sh_;
  bool pixel_;
  int version_;
  uint8_t cubeSamplers_;
  std::string body_;
  std::map<UINT, std::string> functions_;
  // Points into functions_ while a label body is being written and is null for main. std::map
  // keeps its elements in place, so adding more labels leaves the pointer valid.
  std::string *current_ = nullptr;
  // Block depth of the text being written. 1 is the outermost level, so run() fails unless it ends
  // there.
  int indent_ = 1;
  // Only ever incremented, so it numbers the loops: each rep or loop gets a counter name that no
  // enclosing loop uses.
  int loopDepth_ = 0;
  std::set<UINT> temps_;
  std::set<UINT> inputsRead_;
  std::map<UINT, std::string> floatDefs_, intDefs_, boolDefs_;
  std::map<UINT, BYTE> inputUsage_, inputIndex_;
  std::map<UINT, std::pair<BYTE, BYTE>> outputs3_;
  std::map<UINT, bool> samplers_; // stage -> cube
  UINT texRegisters_ = 0;         // ps_1_x t registers used
  UINT m3Row_ = 0;                // texm3x2/texm3x3 row of the matrix being built
  std::string m3Coord_;           // coordinates collected by the pad instructions
  // Assignments that may still get a co-issued partner. flushPending() cuts them apart as text, so
  // each must keep the form "name.mask = expression;".
  std::vector<std::string> pending_;
  bool usesDepth_ = false;
};

// Gives the GLSL name of a register and records its use: temps_, inputsRead_, texRegisters_ and
// usesDepth_ decide what the source builders declare. Code that spells out a register name without
// coming through here risks leaving it undeclared. rel is the source operand, which may index a
// constant through a0 or aL; destinations and loop counts pass null.
std::string Translator::reg(UINT type, UINT index, const SourceParam *rel)
{
  switch (type) {
  case REG_TEMP: temps_.insert(index); return "r" + n(index);
  case REG_INPUT:
    if (pixel_)
      return index == 0 ? "d3d_color0" : "d3d_color1";
    inputsRead_.insert(index);
    return "d3d_v" + n(index);
  case REG_CONST: {
    const char *file = pixel_ ? "d3d_pc" : "d3d_vc";
    // The clamp keeps the computed index within the 256 entries of d3d_vc: with a0.x at 300, c5
    // relative to a0.x reads entry 255. Below version 2.0 the index is a0.x whatever component the
    // operand gives.
    if (rel && rel->relative) {
      std::string a;
      if (version_ < 0x200 || rel->relativeType == REG_ADDR)
        a = std::string("a0.") + kComponents[version_ < 0x200 ? 0 : rel->relativeComponent];
      else
        a = "aL";
      return std::string(file) + "[clamp(" + a + " + " + n(index) + ", 0, 255)]";
    }
    auto def = floatDefs_.find(index);
    std::string c = def != floatDefs_.end() ? def->second : std::string(file) + "[" + n(index) + "]";
    // ps_1_x constants live in the register range [-1, 1] too.
    return ps1x() ? "clamp(" + c + ", -1.0, 1.0)" : c;
  }
  case REG_ADDR: // REG_TEXTURE in pixel shaders
    if (pixel_) {
      // From ps_1_4 on a t register is just the incoming coordinate. Before that, texture
      // instructions write their results into it, so it needs a variable of its own, while
      // texCoord() still gives the untouched coordinate.
      if (version_ >= 0x104)
        return texCoord(index);
      if (index < 8)
        texRegisters_ |= 1u << index;
      return "t" + n(index);
    }
    return "a0";
  case REG_RASTOUT: return index == 0 ? "o_pos" : index == 1 ? "o_fog" : "o_pts";
  case REG_ATTROUT: return "o_d" + n(index);
  case REG_TEXCRDOUT: return version_ >= 0x300 ? "o_out" + n(index) : "o_t" + n(index);
  case REG_COLOROUT: return "o_c" + n(index);
  case REG_DEPTHOUT: usesDepth_ = true; return "o_depth";
  case REG_CONSTINT: {
    auto def = intDefs_.find(index);
    return def != intDefs_.end() ? def->second : "d3d_vsInt[" + n(index) + "]";
  }
  case REG_CONSTBOOL: {
    auto def = boolDefs_.find(index);
    return def != boolDefs_.end() ? def->second : "(d3d_vsBool[" + n(index) + "].x != 0)";
  }
  case REG_LOOP: return "aL";
  default: return "vec4(0.0)";
  }
}

// Applies the swizzle before the modifier. Modified forms are parenthesised or calls, so callers
// can put operators around them or a component after them.
std::string Translator::source(const SourceParam &s)
{
  std::string r = reg(s.type, s.reg, &s);
  // Bool constants stay GLSL bools for use as conditions, so they return before the swizzle and
  // the vec4 arithmetic.
  if (s.type == REG_CONSTBOOL)
    return s.modifier == SRCMOD_NOT ? "(!" + r + ")" : r;
  // These are int or ivec4 in GLSL, while the arithmetic is in floats. The vec4 also spreads the
  // single int aL over four components, so that a swizzle can follow.
  if (s.type == REG_CONSTINT || s.type == REG_LOOP || (s.type == REG_ADDR && !pixel_))
    r = "vec4(" + r + ")";
  if (s.swizzle != 0xE4)
    r = r + "." + swizzle_string(s.swizzle);
  switch (s.modifier) {
  case SRCMOD_NEG: return "(-" + r + ")";
  case SRCMOD_BIAS: return "(" + r + " - vec4(0.5))";
  case SRCMOD_BIASNEG: return "(vec4(0.5) - " + r + ")";
  case SRCMOD_SIGN: return "(2.0 * " + r + " - vec4(1.0))";
  case SRCMOD_SIGNNEG: return "(vec4(1.0) - 2.0 * " + r + ")";
  case SRCMOD_COMP: return "(vec4(1.0) - " + r + ")";
  case SRCMOD_X2: return "(2.0 * " + r + ")";
  case SRCMOD_X2NEG: return "(-2.0 * " + r + ")";
  case SRCMOD_DZ: return "(" + r + " / " + r + ".z)";
  case SRCMOD_DW: return "(" + r + " / " + r + ".w)";
  case SRCMOD_ABS: return "abs(" + r + ")";
  case SRCMOD_ABSNEG: return "(-abs(" + r + "))";
  default: return r;
  }
}

// Queues the masked assignment so that a co-issued instruction can join it. expr must be a vec4,
// because the mask is applied to both sides: mask 0x3 on r1 gives r1.xy = (expr).xy. Callers
// therefore spread scalar results with vec4().
void Translator::assign(const Instruction &ins, const std::string &expr)
{
  const DestParam &d = ins.dest;
  std::string value = expr;
  if (d.shift > 0)
    value = "(" + value + " * " + n(1 << d.shift) + ".0)";
  else if (d.shift < 0)
    value = "(" + value + " / " + n(1 << -d.shift) + ".0)";
  // One clamp is enough, as the saturated range [0, 1] already lies within [-1, 1].
  if (d.saturate)
    value = "clamp(" + value + ", 0.0, 1.0)";
  else if (ps1x())
    value = "clamp(" + value + ", -1.0, 1.0)"; // the ps_1_x register range
  std::string name = destName(d);
  std::string mask = mask_string(d.mask);
  std::string statement;
  // a0 is an ivec4 because it indexes arrays, so the value is converted here. 2.7 becomes 3 with
  // the added 0.5 and 2 without it; floor takes -0.2 to -1, where a plain conversion to int would
  // give 0.
  if (d.type == REG_ADDR && !pixel_) {
    // mova rounds to the nearest integer; vs_1_1 moves into a0 round down.
    std::string conv = version_ >= 0x200 ? "ivec4(floor(" + value + " + vec4(0.5)))" : "ivec4(floor(" + value + "))";
    statement = name + "." + mask + " = " + conv + "." + mask + ";";
  } else {
    statement = name + "." + mask + " = (" + value + ")." + mask + ";";
  }
  pending_.push_back(statement);
}

// Writes out the queued assignments and empties the queue. run() calls it before each instruction
// that is not co-issued and once at the end, without which the last assignment would be lost.
void Translator::flushPending()
{
  if (pending_.size() == 1) {
    line(pending_[0]);
  } else if (pending_.size() > 1) {
    // Co-issued instructions read their sources before either writes.
    line("{");
    std::vector<std::string> temps;
    // Every right side is evaluated into its own ci# before anything is copied out. For r0.xyz =
    // (r1).xyz paired with r1.w = (r0.zzzz).w, ci0 and ci1 are both set first, so the second still
    // reads the old r0.z.
    for (size_t i = 0; i < pending_.size(); i++) {
      const std::string &s = pending_[i];
      // The first " = " is the assignment itself, since the name and mask before it contain none.
      size_t eq = s.find(" = ");
      std::string lhs = s.substr(0, eq), rhs = s.substr(eq + 3);
      rhs.pop_back();
      line("  vec4 ci" + n(long(i)) + " = vec4(0.0); ci" + n(long(i)) + lhs.substr(lhs.find('.')) + " = " + rhs + ";");
      temps.push_back(lhs + " = ci" + n(long(i)) + lhs.substr(lhs.find('.')) + ";");
    }
    for (const std::string &t : temps)
      line("  " + t);
    line("}");
  }
  pending_.clear();
}

// The first registration of a stage fixes its type, be it a dcl seen by run() or an earlier
// sample; cube counts only when there is none. A sampler uniform has a single GLSL type, so later
// uses have to follow it.
std::string Translator::sampler(UINT stage, bool cube)
{
  auto found = samplers_.find(stage);
  if (found == samplers_.end())
    samplers_[stage] = cube;
  return "d3d_s" + n(stage);
}

std::string Translator::sampleStage(UINT stage, const std::string &coord, bool cube)
{
  std::string s = sampler(stage, cube);
  // Uses the recorded type, not the argument: samplerCube takes three coordinate components and
  // sampler2D two, and a mismatch would not compile.
  bool isCube = samplers_[stage];
  return "texture(" + s + ", (" + coord + ")." + (isCube ? "xyz" : "xy") + ")";
}

// Handles the texture opcodes of pixel shaders; false for an unknown one makes run() fail. Below
// ps_1_4 the destination number also names the stage and the coordinate set, so tex t2 samples
// d3d_s2 at d3d_tex[2].
bool Translator::textureInstruction(const Instruction &ins)
{
  const DestParam &d = ins.dest;
  // One bit per stage for stages 0 to 7: 0x05 marks stages 0 and 2 as cube maps.
  auto stageCube = [&](UINT stage) { return stage < 8 && ((cubeSamplers_ >> stage) & 1); };
  switch (ins.opcode) {
  case OP_TEX:
    if (version_ >= 0x200) { // texld dst, coord, sampler
      const SourceParam &coord = ins.sources[0];
      UINT stage = ins.sources[1].reg;
      std::string c = source(coord);
      std::string s = "d3d_s" + n(stage);
      // emplace keeps a type already recorded from a dcl and otherwise falls back to 2D.
      samplers_.emplace(stage, false);
      bool cube = samplers_[stage];
      // Bit 0 of control divides the coordinate by its w; bit 1 passes w as the bias argument of
      // texture().
      if (ins.control & 1)
        c = "(" + c + " / (" + c + ").w)";
      std::string sw = cube ? ".xyz" : ".xy";
      if (ins.control & 2)
        assign(ins, "texture(" + s + ", (" + c + ")" + sw + ", (" + c + ").w)");
      else
        assign(ins, "texture(" + s + ", (" + c + ")" + sw + ")");
    } else if (version_ >= 0x104) { // texld r#, t#|r#
      // The destination names the stage and the source only the coordinate: texld r2, t0 samples
      // stage 2 with coordinate set 0.
      UINT stage = d.reg;
      assign(ins, sampleStage(stage, source(ins.sources[0]), stageCube(stage)));
    } else {
      UINT stage = d.reg;
      assign(ins, sampleStage(stage, texCoord(stage), stageCube(stage)));
    }
    return true;
  case OP_TEXCOORD:
    if (version_ >= 0x104)
      assign(ins, "vec4((" + source(ins.sources[0]) + ").xyz, 1.0)");
    else
      assign(ins, "vec4(clamp(" + texCoord(d.reg) + ".xyz, 0.0, 1.0), 1.0)");
    return true;
  case OP_TEXKILL: {
    // The register is encoded as a destination; ps_1_1..1_3 t registers name texture coordinates here.
    std::string v = d.type == REG_TEXTURE && version_ < 0x104 ? texCoord(d.reg) : destName(d);
    line("if (any(lessThan((" + v + ").xyz, vec3(0.0)))) discard;");
    return true;
  }
  case OP_TEXBEM:
  case OP_TEXBEML: {
    UINT stage = d.reg;
    std::string src = source(ins.sources[0]);
    std::string m = "d3d_bumpMat[" + n(stage) + "]";
    // Moves the stage's own coordinate by the 2x2 matrix times the source's x and y. With a matrix
    // of (0.1, 0, 0, 0.1) and a source of (0.5, -0.5) the shift is (0.05, -0.05).
    std::string coord = "vec4(" + texCoord(stage) + ".x + " + m + ".x * " + src + ".x + " + m + ".z * " + src +
                        ".y, " + texCoord(stage) + ".y + " + m + ".y * " + src + ".x + " + m + ".w * " + src +
                        ".y, 0.0, 1.0)";
    std::string sample = sampleStage(stage, coord, false);
    if (ins.opcode == OP_TEXBEML) {
      // The luminance form scales the colour by the bump map's third channel.
      std::string lum = "d3d_bumpLum[" + n(stage) + "]";
      sample = "(" + sample + " * vec4(vec3(clamp(" + src + ".z * " + lum + ".x + " + lum + ".y, 0.0, 1.0)), 1.0))";
    }
    assign(ins, sample);
    return true;
  }
  case OP_TEXREG2AR:
    assign(ins, sampleStage(d.reg, "vec4(" + source(ins.sources[0]) + ".wx, 0.0, 1.0)", false));
    return true;
  case OP_TEXREG2GB:
    assign(ins, sampleStage(d.reg, "vec4(" + source(ins.sources[0]) + ".yz, 0.0, 1.0)", false));
    return true;
  case OP_TEXREG2RGB:
    assign(ins, sampleStage(d.reg, "vec4(" + source(ins.sources[0]) + ".xyz, 1.0)", stageCube(d.reg)));
    return true;
  case OP_TEXDP3TEX:
    assign(ins, sampleStage(d.reg,
                            "vec4(dot(" + texCoord(d.reg) + ".xyz, " + source(ins.sources[0]) + ".xyz), 0.0, 0.0, 1.0)",
                            false));
    return true;
  case OP_TEXDP3:
    assign(ins, "vec4(dot(" + texCoord(d.reg) + ".xyz, " + source(ins.sources[0]) + ".xyz))");
    return true;
  // A pad writes no statement. It adds one matrix row, the dot product of its stage's coordinate
  // and the source, to m3Coord_ as text. The closing texm3x2 or texm3x3 instruction appends the
  // last row and resets m3Row_, so that the next first pad starts afresh.
  case OP_TEXM3x2PAD:
  case OP_TEXM3x3PAD:
    if (m3Row_ == 0)
      m3Coord_.clear();
    m3Coord_ += (m3Row_ ? ", " : "") + std::string("dot(") + texCoord(d.reg) + ".xyz, " + source(ins.sources[0]) +
                ".xyz)";
    m3Row_++;
    return true;
  case OP_TEXM3x2TEX:
  case OP_TEXM3x2DEPTH: {
    std::string c = m3Coord_ + ", dot(" + texCoord(d.reg) + ".xyz, " + source(ins.sources[0]) + ".xyz)";
    m3Row_ = 0;
    if (ins.opcode == OP_TEXM3x2DEPTH) {
      usesDepth_ = true;
      line("o_depth.x = clamp(" + c.substr(0, c.find(',')) + " / max(" + c.substr(c.rfind(',') + 1) +
           ", 1e-20), 0.0, 1.0);");
      assign(ins, "vec4(0.0)");
    } else {
      assign(ins, sampleStage(d.reg, "vec4(" + c + ", 0.0, 1.0)", false));
    }
    return true;
  }
  case OP_TEXM3x3TEX:
  case OP_TEXM3x3:
  case OP_TEXM3x3SPEC:
  case OP_TEXM3x3VSPEC: {
    // The constructor needs three scalars, so two pads must have come before: they supply x and y,
    // and this instruction's own row is z.
    std::string nrm = "vec3(" + m3Coord_ + ", dot(" + texCoord(d.reg) + ".xyz, " + source(ins.sources[0]) + ".xyz))";
    m3Row_ = 0;
    if (ins.opcode == OP_TEXM3x3) {
      assign(ins, "vec4(" + nrm + ", 1.0)");
      return true;
    }
    std::string coord = nrm;
    if (ins.opcode != OP_TEXM3x3TEX) {
      // Reflect the eye vector about the normal: 2 N (N.E) / (N.N) - E.
      std::string eye = ins.opcode == OP_TEXM3x3SPEC
                          ? "(" + source(ins.sources[1]) + ").xyz"
                          : "vec3(" + texCoord(d.reg - 2) + ".w, " + texCoord(d.reg - 1) + ".w, " + texCoord(d.reg) +
                              ".w)";
      // The block lets a later instruction of this kind declare nn and ee again. line() writes at
      // once but assign() queues, so the flush must come before the closing brace, or the sample
      // would land where nn and ee are out of scope.
      line("{ vec3 nn = " + nrm + "; vec3 ee = " + eye + ";");
      coord = "(2.0 * nn * dot(nn, ee) / dot(nn, nn) - ee)";
      assign(ins, sampleStage(d.reg, "vec4(" + coord + ", 1.0)", true));
      flushPending();
      line("}");
      return true;
    }
    assign(ins, sampleStage(d.reg, "vec4(" + coord + ", 1.0)", true));
    return true;
  }
  // Depth is the register's x over its y, so (0.5, 2.0) gives 0.25. The lower bound on y avoids a
  // division by zero.
  case OP_TEXDEPTH:
    usesDepth_ = true;
    line("o_depth.x = clamp(" + destName(d) + ".x / max(" + destName(d) + ".y, 1e-20), 0.0, 1.0);");
    return true;
  default: return false;
  }
}

// Sources an opcode reads, and whether it writes a destination; byte code with fewer is refused.
struct Operands {
  size_t sources;
  bool dest;
};

// Gives the fewest operands instruction() needs before it may index them. The count for texld and
// texcoord varies because the coordinate operand is present from ps_1_4 on and the sampler operand
// from 2.0 on. An opcode with no case here counts as two sources and a destination, which does not
// mean that it can be translated.
Operands operands(UINT op, bool pixel, int version)
{
  switch (op) {
  case OP_NOP: case OP_ELSE: case OP_ENDIF: case OP_ENDREP: case OP_ENDLOOP: case OP_BREAK: case OP_RET:
    return {0, false};
  case OP_IF: case OP_REP: case OP_CALL: case OP_LABEL: return {1, false};
  case OP_IFC: case OP_BREAKC: case OP_LOOP: case OP_CALLNZ: return {2, false};
  case OP_MOV: case OP_MOVA: case OP_RCP: case OP_RSQ: case OP_EXP: case OP_LOG: case OP_EXPP: case OP_LOGP:
  case OP_LIT: case OP_FRC: case OP_SGN: case OP_ABS: case OP_NRM: case OP_SINCOS: case OP_DSX: case OP_DSY:
  case OP_TEXBEM: case OP_TEXBEML: case OP_TEXREG2AR: case OP_TEXREG2GB: case OP_TEXREG2RGB: case OP_TEXDP3TEX:
  case OP_TEXDP3: case OP_TEXM3x2PAD: case OP_TEXM3x2TEX: case OP_TEXM3x2DEPTH: case OP_TEXM3x3PAD:
  case OP_TEXM3x3TEX: case OP_TEXM3x3: case OP_TEXM3x3VSPEC:
    return {1, true};
  case OP_MAD: case OP_LRP: case OP_CND: case OP_CMP: case OP_DP2ADD: return {3, true};
  case OP_TEX: return {size_t(!pixel ? 0 : version >= 0x200 ? 2 : version >= 0x104 ? 1 : 0), true};
  case OP_TEXCOORD: return {size_t(version >= 0x104 ? 1 : 0), true};
  case OP_TEXKILL: case OP_TEXDEPTH: return {0, true};
  default: return {2, true}; // the two-source arithmetic and matrix operations, texm3x3spec
  }
}

// Emits the GLSL for one instruction, results through assign() and control flow through line().
// False means it cannot be expressed and ends the translation.
bool Translator::instruction(const Instruction &ins)
{
  const std::vector<SourceParam> &src = ins.sources;
  Operands need = operands(ins.opcode, pixel_, version_);
  // This must stay ahead of the switch, as many cases index src and use ins.dest with no check of
  // their own.
  if (src.size() < need.sources || (need.dest && !ins.hasDest))
    return false;
  auto s = [&](size_t i) { return i < src.size() ? source(src[i]) : std::string("vec4(0.0)"); };
  // A matrix operand names its first row and the others sit in the registers after it, so row 2 of
  // c4 is c6. Swizzle, modifier and relative index apply to every row.
  auto rowSource = [&](size_t i, UINT row) {
    SourceParam p = src[i];
    p.reg += row;
    return source(p);
  };
  switch (ins.opcode) {
  case OP_NOP: return true;
  case OP_MOV: assign(ins, s(0)); return true;
  case OP_MOVA: assign(ins, s(0)); return true;
  case OP_ADD: assign(ins, s(0) + " + " + s(1)); return true;
  case OP_SUB: assign(ins, s(0) + " - " + s(1)); return true;
  case OP_MUL: assign(ins, s(0) + " * " + s(1)); return true;
  case OP_MAD: assign(ins, s(0) + " * " + s(1) + " + " + s(2)); return true;
  // Scalar operations read the first component after the swizzle, so swizzle 0xFF reads w, and
  // spread the result for the mask to choose from.
  case OP_RCP: assign(ins, "vec4(1.0 / " + sourceScalar(src[0]) + ")"); return true;
  case OP_RSQ: assign(ins, "vec4(inversesqrt(abs(" + sourceScalar(src[0]) + ")))"); return true;
  case OP_DP3: assign(ins, "vec4(dot((" + s(0) + ").xyz, (" + s(1) + ").xyz))"); return true;
  case OP_DP4: assign(ins, "vec4(dot(" + s(0) + ", " + s(1) + "))"); return true;
  case OP_MIN: assign(ins, "min(" + s(0) + ", " + s(1) + ")"); return true;
  case OP_MAX: assign(ins, "max(" + s(0) + ", " + s(1) + ")"); return true;
  case OP_SLT: assign(ins, "vec4(lessThan(" + s(0) + ", " + s(1) + "))"); return true;
  case OP_SGE: assign(ins, "vec4(greaterThanEqual(" + s(0) + ", " + s(1) + "))"); return true;
  case OP_EXP: assign(ins, "vec4(exp2(" + sourceScalar(src[0]) + "))"); return true;
  case OP_LOG: assign(ins, "vec4(log2(abs(" + sourceScalar(src[0]) + ")))"); return true;
  // For x = 2.5 this gives (4, 0.5, 5.657, 1).
  case OP_EXPP: {
    std::string x = sourceScalar(src[0]);
    assign(ins, "vec4(exp2(floor(" + x + ")), fract(" + x + "), exp2(" + x + "), 1.0)");
    return true;
  }
  // For x = 10 this gives (3, 1.25, 3.322, 1), exponent and mantissa first, as 10 = 1.25 * 2^3.
  case OP_LOGP: {
    std::string x = "abs(" + sourceScalar(src[0]) + ")";
    assign(ins, "vec4(floor(log2(" + x + ")), " + x + " / exp2(floor(log2(" + x + "))), log2(" + x + "), 1.0)");
    return true;
  }
  // A source of (0.5, 0.5, 0, 2) gives (1, 0.5, 0.25, 1). With x at or below 0, both y and z are
  // 0.
  case OP_LIT: {
    std::string v = s(0);
    assign(ins, "vec4(1.0, max(" + v + ".x, 0.0), " + v + ".x > 0.0 ? pow(max(" + v + ".y, 0.0), clamp(" + v +
                  ".w, -128.0, 128.0)) : 0.0, 1.0)");
    return true;
  }
  case OP_DST: assign(ins, "vec4(1.0, " + s(0) + ".y * " + s(1) + ".y, " + s(0) + ".z, " + s(1) + ".w)"); return true;
  // mix() returns its first argument at weight 0, so the operands go in reverse: source 0 is the
  // weight and source 1 the value at weight 1.
  case OP_LRP: assign(ins, "mix(" + s(2) + ", " + s(1) + ", " + s(0) + ")"); return true;
  case OP_FRC: assign(ins, "fract(" + s(0) + ")"); return true;
  case OP_M4x4: case OP_M4x3: case OP_M3x4: case OP_M3x3: case OP_M3x2: {
    static const std::map<UINT, std::pair<int, int>> kShape = {{OP_M4x4, {4, 4}}, {OP_M4x3, {4, 3}},
                                                               {OP_M3x4, {3, 4}}, {OP_M3x3, {3, 3}},
                                                               {OP_M3x2, {3, 2}}};
    // size is the number of components in each dot product and rows the number of results. M4x3
    // makes three four-component products and fills w with 0.0, because assign() needs a full
    // vec4.
    auto [size, rows] = kShape.at(ins.opcode);
    std::string v = s(0), parts;
    for (int r = 0; r < 4; r++) {
      if (r)
        parts += ", ";
      if (r < rows)
        parts += size == 4 ? "dot(" + v + ", " + rowSource(1, UINT(r)) + ")"
                           : "dot((" + v + ").xyz, (" + rowSource(1, UINT(r)) + ").xyz)";
      else
        parts += "0.0";
    }
    assign(ins, "vec4(" + parts + ")");
    return true;
  }
  case OP_POW: assign(ins, "vec4(pow(abs(" + sourceScalar(src[0]) + "), " + sourceScalar(src[1]) + "))"); return true;
  case OP_CRS: assign(ins, "vec4(cross((" + s(0) + ").xyz, (" + s(1) + ").xyz), 0.0)"); return true;
  case OP_SGN: assign(ins, "sign(" + s(0) + ")"); return true;
  case OP_ABS: assign(ins, "abs(" + s(0) + ")"); return true;
  // The length comes from xyz alone, but w is scaled by the same factor.
  case OP_NRM: assign(ins, s(0) + " * inversesqrt(dot((" + s(0) + ").xyz, (" + s(0) + ").xyz))"); return true;
  case OP_SINCOS: {
    std::string x = sourceScalar(src[0]);
    assign(ins, "vec4(cos(" + x + "), sin(" + x + "), 0.0, 0.0)");
    return true;
  }
  case OP_CND:
    // ps_1_1..1_3 compare r0.a (given replicated); ps_1_4 each component.
    assign(ins, "mix(" + s(2) + ", " + s(1) + ", greaterThan(" + s(0) + ", vec4(0.5)))");
    return true;
  // With a bool vector, mix() picks its second argument where the test is true, so each component
  // takes source 1 where source 0 is at least 0 and source 2 elsewhere.
  case OP_CMP: assign(ins, "mix(" + s(2) + ", " + s(1) + ", greaterThanEqual(" + s(0) + ", vec4(0.0)))"); return true;
  case OP_DP2ADD:
    assign(ins, "vec4(dot((" + s(0) + ").xy, (" + s(1) + ").xy) + " + sourceScalar(src[2]) + ")");
    return true;
  case OP_BEM: {
    std::string m = "d3d_bumpMat[" + n(ins.dest.reg) + "]";
    std::string a = s(0), b = s(1);
    assign(ins, "vec4(" + a + ".x + " + m + ".x * " + b + ".x + " + m + ".z * " + b + ".y, " + a + ".y + " + m +
                  ".y * " + b + ".x + " + m + ".w * " + b + ".y, 0.0, 0.0)");
    return true;
  }
  case OP_DSX: assign(ins, "dFdx(" + s(0) + ")"); return true;
  case OP_DSY: assign(ins, "(dFdy(" + s(0) + ") * d3d_posFix.z)"); return true;
  case OP_IF: line("if (" + s(0) + ") {"); indent_++; return true;
  case OP_IFC: case OP_BREAKC: {
    static const char *const kOps[] = {"", ">", "==", ">=", "<", "!=", "<="};
    // control indexes kOps, so its range is checked first; 3 selects >=.
    if (ins.control < 1 || ins.control > 6)
      return false;
    std::string cond = sourceScalar(src[0]) + " " + kOps[ins.control] + " " + sourceScalar(src[1]);
    if (ins.opcode == OP_IFC) {
      line("if (" + cond + ") {");
      indent_++;
    } else {
      line("if (" + cond + ") break;");
    }
    return true;
  }
  case OP_ELSE:
    if (indent_ <= 1)
      return false;
    indent_--;
    line("} else {");
    indent_++;
    return true;
  case OP_ENDIF: case OP_ENDREP: case OP_ENDLOOP:
    if (indent_ <= 1)
      return false;
    indent_--;
    line("}");
    return true;
  case OP_REP: {
    // The count is read with reg(), because source() would turn the integer constant into a float
    // vec4. A count of 4 runs the body with the counter at 0 to 3.
    std::string v = "rep" + n(loopDepth_++);
    line("for (int " + v + " = 0; " + v + " < " + reg(src[0].type, src[0].reg, nullptr) + ".x; " + v + "++) {");
    indent_++;
    return true;
  }
  case OP_LOOP: {
    // Source 0 is the loop register and source 1 the integer constant: x is the count, y the start
    // and z the step. (3, 10, 2, 0) sets aL to 10, 12 and 14 in turn.
    std::string i = reg(src[1].type, src[1].reg, nullptr);
    std::string v = "loop" + n(loopDepth_++);
    line("for (int " + v + " = 0; " + v + " < " + i + ".x; " + v + "++) {");
    indent_++;
    line("aL = " + i + ".y + " + v + " * " + i + ".z;");
    return true;
  }
  case OP_BREAK: line("break;"); return true;
  case OP_CALL: line("l" + n(src[0].reg) + "();"); return true;
  case OP_CALLNZ: line("if (" + s(1) + ") l" + n(src[0].reg) + "();"); return true;
  // Sends the text that follows into this label's function. run() has flushed the queue before a
  // label that is not co-issued, so earlier assignments still land in the old target.
  case OP_LABEL:
    current_ = &functions_[src[0].reg];
    indent_ = 1;
    return true;
  // Ends a label body and goes back to writing main; in main itself it emits nothing.
  case OP_RET:
    if (current_) {
      current_ = nullptr;
      indent_ = 1;
    }
    return true;
  default: return pixel_ && textureInstruction(ins);
  }
}

// Fails on a predicated instruction, on one that cannot be translated and on a block left open at
// the end. The first pass also records sampler types and vertex semantics, so a dcl holds wherever
// it stands in the code.
bool Translator::run()
{
  // Declarations and definitions first: def constants replace the uniform ones they name.
  for (const Instruction &ins : sh_.instructions) {
    if (ins.opcode == OP_DEF) {
      const float *v = ins.values;
      floatDefs_[ins.dest.reg] = "vec4(" + float_literal(v[0]) + ", " + float_literal(v[1]) + ", " +
                                 float_literal(v[2]) + ", " + float_literal(v[3]) + ")";
    } else if (ins.opcode == OP_DEFI) {
      const int *v = ins.intValues;
      intDefs_[ins.dest.reg] = "ivec4(" + n(v[0]) + ", " + n(v[1]) + ", " + n(v[2]) + ", " + n(v[3]) + ")";
    } else if (ins.opcode == OP_DEFB) {
      boolDefs_[ins.dest.reg] = ins.intValues[0] ? "true" : "false";
    } else if (ins.opcode == OP_DCL) {
      if (ins.dest.type == REG_SAMPLER)
        samplers_[ins.dest.reg] = ins.textureType == 3;
      else if (!pixel_ && ins.dest.type == REG_INPUT) {
        inputUsage_[ins.dest.reg] = BYTE(ins.usage);
        inputIndex_[ins.dest.reg] = BYTE(ins.usageIndex);
      } else if (!pixel_ && ins.dest.type == REG_TEXCRDOUT && version_ >= 0x300) {
        outputs3_[ins.dest.reg] = {BYTE(ins.usage), BYTE(ins.usageIndex)};
      }
    }
  }
  for (size_t i = 0; i < sh_.instructions.size(); i++) {
    const Instruction &ins = sh_.instructions[i];
    if (ins.opcode == OP_DEF || ins.opcode == OP_DEFI || ins.opcode == OP_DEFB || ins.opcode == OP_DCL ||
        ins.opcode == OP_PHASE)
      continue;
    // A co-issued instruction joins the queue of the one before it. Any other closes that group
    // first, so it reads the values the group wrote.
    if (!ins.coissue)
      flushPending();
    if (ins.predicated || !instruction(ins))
      return false;
  }
  flushPending();
  return indent_ == 1;
}

// Builds the vertex shader from what run() recorded and appends one entry per input register to
// inputs; the register number is also its attribute location. Registers are globals here, unlike
// in pixelSource(), because the label functions share them with main().
std::string Translator::vertexSource(const VertexVariant &variant, std::vector<VertexInput> &inputs)
{
  std::string s = glsl_vertex_header(variant.flatColors != 0);
  s += "layout(std140) uniform D3DVsConsts { vec4 d3d_vc[256]; };\n";
  // Byte code without dcl (Direct3D 8 style) names its inputs by register, in that register layout.
  for (UINT r : inputsRead_)
    if (!inputUsage_.count(r) && r < 16) {
      // A dcl takes precedence, as count() skips registers that have one. Undeclared register 7,
      // for instance, becomes texture coordinate 0.
      inputUsage_[r] = kRegisterUsage[r][0];
      inputIndex_[r] = kRegisterUsage[r][1];
    }
  for (auto &in : inputUsage_) {
    s += "layout(location = " + n(in.first) + ") in vec4 d3d_v" + n(in.first) + ";\n";
    inputs.push_back({in.first, in.second, inputIndex_[in.first]});
  }
  for (UINT t : temps_)
    s += "vec4 r" + n(t) + " = vec4(0.0);\n";
  s += "ivec4 a0 = ivec4(0);\nint aL = 0;\n";
  s += "vec4 o_pos = vec4(0.0, 0.0, 0.0, 1.0);\nvec4 o_fog = vec4(1.0);\nvec4 o_pts = vec4(1.0);\n";
  s += "vec4 o_d0 = vec4(0.0);\nvec4 o_d1 = vec4(0.0);\n";
  for (int i = 0; i < 8; i++)
    s += "vec4 o_t" + n(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (int i = 0; i < 12; i++)
    s += "vec4 o_out" + n(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
  // Prototypes come first because a label function may call one that is defined after it.
  for (auto &f : functions_)
    s += "void l" + n(f.first) + "();\n";
  for (auto &f : functions_)
    s += "void l" + n(f.first) + "() {\n" + f.second + "}\n";
  s += "void main() {\n" + body_;
  // vs_3_0 results sit in o_out# and get their meaning from dcl, so they are copied to the named
  // outputs before the shared code below reads those. The masks keep the index within o_d0..o_d1
  // and o_t0..o_t7.
  if (version_ >= 0x300) {
    for (auto &o : outputs3_) {
      std::string v = "o_out" + n(o.first);
      switch (o.second.first) {
      case D3DDECLUSAGE_POSITION: s += "  o_pos = " + v + ";\n"; break;
      case D3DDECLUSAGE_COLOR: s += "  o_d" + n(o.second.second & 1) + " = " + v + ";\n"; break;
      case D3DDECLUSAGE_TEXCOORD: s += "  o_t" + n(o.second.second & 7) + " = " + v + ";\n"; break;
      case D3DDECLUSAGE_FOG: s += "  o_fog = " + v + ";\n"; break;
      default: break;
      }
    }
  }
  // The o_ variables have starting values, so a component the shader does not write still leaves
  // main() defined.
  s += "  d3d_color0 = o_d0;\n  d3d_color1 = o_d1;\n  d3d_fog = o_fog.x;\n";
  for (int i = 0; i < 8; i++)
    s += "  d3d_tex[" + n(i) + "] = o_t" + n(i) + ";\n";
  s += glsl_vertex_epilogue("o_pos", "o_pos", variant.clipMask);
  s += "}\n";
  return s;
}

std::string Translator::pixelSource(const PixelVariant &variant)
{
  std::string s = glsl_fragment_header(variant.flatColors != 0);
  s += "layout(std140) uniform D3DPsConsts { vec4 d3d_pc[32]; };\n";
  for (auto &smp : samplers_)
    s += std::string("uniform ") + (smp.second ? "samplerCube" : "sampler2D") + " d3d_s" + n(smp.first) + ";\n";
  s += "void main() {\n";
  for (UINT t : temps_)
    s += "  vec4 r" + n(t) + " = vec4(0.0);\n";
  // These t registers start as their stage's coordinate, which is what code reading one before any
  // texture instruction gets.
  for (UINT t = 0; t < 8; t++)
    if (texRegisters_ & (1u << t))
      s += "  vec4 t" + n(t) + " = " + texCoord(t) + ";\n";
  s += "  vec4 o_c0 = vec4(0.0);\n  vec4 o_depth = vec4(gl_FragCoord.z);\n";
  s += body_;
  std::string color = version_ < 0x200 ? "r0" : "o_c0";
  // The epilogue is given r0 even if no instruction names it. If one does, the loop over temps_
  // has declared it already, and a second declaration would not compile.
  if (version_ < 0x200 && !temps_.count(0))
    s += "  vec4 r0 = vec4(0.0);\n";
  // Writing gl_FragDepth generally costs the early depth test, so shaders that do not touch depth
  // leave it out.
  if (usesDepth_)
    s += "  gl_FragDepth = o_depth.x;\n";
  s += glsl_pixel_epilogue(variant.epilogue, color.c_str());
  s += "}\n";
  return s;
}

}

// Empty text means failure, and ShaderCache then skips the compile; inputs is filled only on
// success. The 0 for cube samplers has no effect, as vertex shaders do not reach
// textureInstruction().
std::string translate_vertex_shader(const ParsedShader &shader, const VertexVariant &variant,
                                    std::vector<VertexInput> &inputs)
{
  Translator t(shader, 0);
  if (!t.run())
    return {};
  return t.vertexSource(variant, inputs);
}

// cubeSamplers goes in before run() because it decides how many coordinate components a sample
// takes. The epilogue and flatColors matter only to pixelSource().
std::string translate_pixel_shader(const ParsedShader &shader, const PixelVariant &variant)
{
  Translator t(shader, variant.cubeSamplers);
  if (!t.run())
    return {};
  return t.pixelSource(variant);
}

}
