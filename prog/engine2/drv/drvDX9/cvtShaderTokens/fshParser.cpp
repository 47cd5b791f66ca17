// The fsh converter: one pass over the pixel-shader tokens, one instruction at a time, into ps_1_1, ps_1_3,
// ps_1_4 or ps_2_0 byte code.
#include "tokenStream.h"

#include <generic/mvu_dynArray.h>

#include <drv/mvu_cvtShaderTokens.h>
#include <drv/mvu_shaderTokens.h>

using namespace d3dsh;

namespace
{
using WordArray = Tab<uint32_t, 256>;

// The values are the input format itself and also the row numbers of INSTRUCTIONS, so a token
// inserted in the middle renumbers all later ones. A new token goes just before FSH_TOKEN_COUNT,
// with a table row in the same place; the tests' enum Fsh repeats the same order.
enum FshToken : int32_t
{
  FSH_NOP = 0, FSH_VERSION, FSH_COMMENT, FSH_END, FSH_MOV, FSH_ADD, FSH_SUB, FSH_MAD, FSH_MUL, FSH_DP3, FSH_DP4,
  FSH_LRP, FSH_TEXCOORD, FSH_TEXKILL, FSH_TEX, FSH_TEXBEM, FSH_TEXBEML, FSH_TEXREG2AR, FSH_TEXREG2GB,
  FSH_TEXM3x2PAD, FSH_TEXM3x2TEX, FSH_TEXM3x3PAD, FSH_TEXM3x3TEX, FSH_TEXM3x3SPEC, FSH_TEXM3x3VSPEC, FSH_CND,
  FSH_DEF, FSH_TEXREG2RGB, FSH_TEXDP3TEX, FSH_TEXM3x2DEPTH, FSH_TEXDP3, FSH_TEXM3x3, FSH_TEXDEPTH, FSH_CMP, FSH_BEM,
  FSH_PHASE, FSH_REG, FSH_CONST, FSH_VCOL0, FSH_VCOL1, FSH_X2, FSH_X4, FSH_X8, FSH_D2, FSH_D4, FSH_D8, FSH_SAT,
  FSH_COMP, FSH_BIAS, FSH_NEG, FSH_R, FSH_G, FSH_B, FSH_A, FSH_RGB, FSH_XYW, FSH_DZ, FSH_DW, FSH_COISSUE, FSH_SMP,
  FSH_OCOL, FSH_ODEPTH, FSH_PP, FSH_2D, FSH_CUBE, FSH_VOL, FSH_LODBIAS, FSH_PROJ, FSH_DCL, FSH_ABS, FSH_DP2ADD,
  FSH_EXP, FSH_FRC, FSH_LOG, FSH_MIN, FSH_MAX, FSH_RCP, FSH_RSQ,
  FSH_TOKEN_COUNT
};

// Serves as the index into FshInstr::form and VERSION_TOKENS, so the three must keep the same
// order. The program's header counts from 1: run() turns header value 3 into index 2, PS_1_4.
enum Version
{
  PS_1_1, PS_1_3, PS_1_4, PS_2_0
};
constexpr uint32_t VERSION_TOKENS[] = {ps_version(1, 1), ps_version(1, 3), ps_version(1, 4), ps_version(2, 0)};

// What an instruction token becomes in each version.
enum class Form : uint8_t
{
  No, Nop, Comment, End, Coissue,
  Arith,     // the version's arithmetic form
  TForm,     // 1.1 and 1.3 tex, texcoord, texkill
  Pair,      // 1.1 and 1.3 texture addressing
  PairConst, // texm3x3spec
  Cnd0A,     // cnd of 1.1 and 1.3: first source r0.a
  Def,
  TexLd14, TexCrd14, TexKill14, TexDepth, Phase,
  TexLd20, TexKill20, Dcl,
};

// One table row: step() picks the form by version, and the form decides which method reads the
// operands.
struct FshInstr
{
  uint32_t opcode;
  // Read by arith() alone; the other forms fix their operands in code, so a 0 here does not mean
  // an instruction without operands.
  uint8_t sources;
  Form form[4]; // ps_1_1, ps_1_3, ps_1_4, ps_2_0
};

using F = Form;
// Form No in each version makes step() raise the error when such a token stands where an
// instruction should begin.
constexpr FshInstr NOT_AN_INSTRUCTION = {0, 0, {F::No, F::No, F::No, F::No}};
constexpr FshInstr arith(uint32_t op, uint8_t n, bool in11, bool in13, bool in14, bool in20)
{
  return {op, n, {in11 ? F::Arith : F::No, in13 ? F::Arith : F::No, in14 ? F::Arith : F::No, in20 ? F::Arith : F::No}};
}
// Pair rows exist in ps_1_3 and mostly in ps_1_1 too; in11 = false marks the ones ps_1_1 lacks,
// such as TEXREG2RGB.
constexpr FshInstr pair(uint32_t op, bool in11 = true) { return {op, 1, {in11 ? F::Pair : F::No, F::Pair, F::No, F::No}}; }
constexpr FshInstr only20(uint32_t op, uint8_t n) { return arith(op, n, false, false, false, true); }

// Indexed by the token value.
constexpr FshInstr INSTRUCTIONS[FSH_TOKEN_COUNT] = {
  /* NOP */ {OP_NOP, 0, {F::Nop, F::Nop, F::Nop, F::Nop}},
  /* VERSION */ NOT_AN_INSTRUCTION,
  /* COMMENT */ {0, 0, {F::Comment, F::Comment, F::Comment, F::Comment}},
  /* END */ {0, 0, {F::End, F::End, F::End, F::End}},
  /* MOV */ arith(OP_MOV, 1, true, true, true, true),
  /* ADD */ arith(OP_ADD, 2, true, true, true, true),
  /* SUB */ arith(OP_SUB, 2, true, true, true, false),
  /* MAD */ arith(OP_MAD, 3, true, true, true, true),
  /* MUL */ arith(OP_MUL, 2, true, true, true, true),
  /* DP3 */ arith(OP_DP3, 2, true, true, true, true),
  /* DP4 */ arith(OP_DP4, 2, false, true, true, true),
  /* LRP */ arith(OP_LRP, 3, true, true, true, true),
  /* TEXCOORD */ {OP_TEXCOORD, 0, {F::TForm, F::TForm, F::TexCrd14, F::No}},
  /* TEXKILL */ {OP_TEXKILL, 0, {F::TForm, F::TForm, F::TexKill14, F::TexKill20}},
  /* TEX */ {OP_TEX, 0, {F::TForm, F::TForm, F::TexLd14, F::TexLd20}},
  /* TEXBEM */ pair(OP_TEXBEM),
  /* TEXBEML */ pair(OP_TEXBEML),
  /* TEXREG2AR */ pair(OP_TEXREG2AR),
  /* TEXREG2GB */ pair(OP_TEXREG2GB),
  /* TEXM3x2PAD */ pair(OP_TEXM3x2PAD),
  /* TEXM3x2TEX */ pair(OP_TEXM3x2TEX),
  /* TEXM3x3PAD */ pair(OP_TEXM3x3PAD),
  /* TEXM3x3TEX */ pair(OP_TEXM3x3TEX),
  /* TEXM3x3SPEC */ {OP_TEXM3x3SPEC, 0, {F::PairConst, F::PairConst, F::No, F::No}},
  /* TEXM3x3VSPEC */ pair(OP_TEXM3x3VSPEC),
  /* CND */ {OP_CND, 3, {F::Cnd0A, F::Cnd0A, F::Arith, F::No}},
  /* DEF */ {OP_DEF, 0, {F::Def, F::Def, F::Def, F::Def}},
  /* TEXREG2RGB */ pair(OP_TEXREG2RGB, false),
  /* TEXDP3TEX */ pair(OP_TEXDP3TEX, false),
  /* TEXM3x2DEPTH */ pair(OP_TEXM3x2DEPTH, false),
  /* TEXDP3 */ pair(OP_TEXDP3, false),
  /* TEXM3x3 */ pair(OP_TEXM3x3, false),
  /* TEXDEPTH */ {OP_TEXDEPTH, 0, {F::No, F::No, F::TexDepth, F::No}},
  /* CMP */ arith(OP_CMP, 3, false, true, true, true),
  /* BEM */ NOT_AN_INSTRUCTION,
  /* PHASE */ {OP_PHASE, 0, {F::No, F::No, F::Phase, F::No}},
  /* REG .. COISSUE - 1: operand tokens */
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  /* COISSUE */ {0, 0, {F::Coissue, F::Coissue, F::Coissue, F::No}},
  /* SMP .. PROJ: operand tokens */
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION, NOT_AN_INSTRUCTION,
  /* DCL */ {OP_DCL, 0, {F::No, F::No, F::No, F::Dcl}},
  /* ABS */ only20(OP_ABS, 1),
  /* DP2ADD */ only20(OP_DP2ADD, 3),
  /* EXP */ only20(OP_EXP, 1),
  /* FRC */ only20(OP_FRC, 1),
  /* LOG */ only20(OP_LOG, 1),
  /* MIN */ only20(OP_MIN, 2),
  /* MAX */ only20(OP_MAX, 2),
  /* RCP */ only20(OP_RCP, 1),
  /* RSQ */ only20(OP_RSQ, 1),
};
// The rows are matched to tokens by position alone, so a dropped or doubled row would shift all
// rows after it without a compile error. These four probes, one of them on the last row, catch
// such a shift.
static_assert(INSTRUCTIONS[FSH_COISSUE].form[0] == F::Coissue && INSTRUCTIONS[FSH_DCL].opcode == OP_DCL &&
              INSTRUCTIONS[FSH_RSQ].opcode == OP_RSQ && INSTRUCTIONS[FSH_PHASE].opcode == OP_PHASE);

// R, G, B and A have consecutive values, so FSH_B gives 1 << 2 = 4. The 0 for other tokens lets
// the modifier loops use the same call as a test and as the mask bit.
int component_bit(int32_t token) { return token >= FSH_R && token <= FSH_A ? 1 << (token - FSH_R) : 0; }

// Modifier runs have no length or terminator in the input: each loop reads until a token it does
// not know and puts that one back with in.back() for the next reader. So the token after the last
// modifier is always consumed once and read again, and a program that stops inside a run fails on
// that read.
class FshParser
{
public:
  FshParser(const int32_t *tokens, int count, WordArray &out) : in(tokens, count), out(out) {}
  void run();

private:
  TokenInput in;
  // Refers to the caller's array, which must outlive the parser; words are appended in the order
  // the byte code needs them, opcode first.
  WordArray &out;
  Version version = PS_1_1;
  // Set by a co-issue token and held until instruction() writes the next 1.x opcode, so a comment
  // between the two does not lose it.
  bool coissue = false;

  bool is1x() const { return version != PS_2_0; }
  void instruction(uint32_t token, int params = 0);
  bool step(int32_t token);
  void dst1x();
  uint32_t src1x();
  void arith(const FshInstr &info);
  void tForm(uint32_t opcode);
  void pairForm(uint32_t opcode, bool withConst);
  void texLd14(uint32_t opcode, uint32_t mask, bool regSource);
  void texDepth();
  void def();
  void dst20(uint32_t type, uint32_t number);
  void dst20();
  uint32_t src20();
  void texLd20();
  void dcl();
  uint32_t regNumber() { return uint32_t(in.next()); }
};

// Every instruction token of 1.x takes the pending co-issue bit; 2.0 tokens carry their parameter count.
void FshParser::instruction(uint32_t token, int params)
{
  // Callers pass params for 2.0 only; here it is ignored. In 2.0 it must equal the number of words
  // appended after the opcode, as MAD does with one destination and three sources, 4. The co-issue
  // flag cannot be pending there, because the table rejects its token.
  if (is1x())
  {
    if (coissue)
      token |= COISSUE_BIT;
    coissue = false;
  }
  else if (token != OP_NOP)
    token |= uint32_t(params) << LENGTH_SHIFT;
  out.append(token);
}

// Reads the register kind, its number, then modifiers in any order, and appends the word itself,
// unlike src1x(), which returns it.
void FshParser::dst1x()
{
  int32_t reg = in.next();
  uint32_t type;
  if (reg == FSH_REG)
    type = REG_TEMP;
  else if (reg == FSH_TEX && version != PS_1_4)
    type = REG_TEXTURE;
  else
    in.error();
  // Mask bits add up while a later shift replaces an earlier one. REG 0 R G X2 gives mask 1 | 2 =
  // 3 and shift 1. The shift is the power of two, so D2 is -1.
  uint32_t number = regNumber(), mask = 0, mods = 0;
  int shift = 0;
  for (;;)
  {
    int32_t t = in.next();
    if (t == FSH_SAT)
      mods = RESMOD_SATURATE;
    else if (component_bit(t))
      mask |= component_bit(t);
    else if (t == FSH_RGB)
      mask |= WRITE_X | WRITE_Y | WRITE_Z;
    else if (t == FSH_X2 || t == FSH_X4 || t == FSH_D2)
      shift = t == FSH_X2 ? 1 : t == FSH_X4 ? 2 : -1;
    else if (version == PS_1_4 && (t == FSH_X8 || t == FSH_D4 || t == FSH_D8))
      shift = t == FSH_X8 ? 3 : t == FSH_D4 ? -2 : -3;
    else
    {
      // A token that is a modifier only in another version also lands here, for example X8 in
      // ps_1_1. It is then read as the source's register kind, and src1x() rejects it.
      in.back();
      break;
    }
  }
  // No component token at all means the full mask, since a mask of 0 would write nothing.
  out.append(dst_param(type, number, mask ? mask : WRITE_ALL, mods, shift));
}

// Returns the word instead of appending it, so that the cnd form can compare the first source
// before it is written.
uint32_t FshParser::src1x()
{
  int32_t reg = in.next();
  uint32_t type, number = 0;
  switch (reg)
  {
    // The colour registers carry their number in the token itself, so no number token follows
    // them; reading one would swallow the first modifier or the next operand.
    case FSH_REG: type = REG_TEMP, number = regNumber(); break;
    case FSH_CONST: type = REG_CONST, number = regNumber(); break;
    case FSH_VCOL0: type = REG_INPUT; break;
    case FSH_VCOL1: type = REG_INPUT, number = 1; break;
    case FSH_TEX:
      if (version == PS_1_4)
        in.error();
      type = REG_TEXTURE, number = regNumber();
      break;
    default: in.error();
  }
  // A component token selects one channel for all four, and the last one given wins; without one
  // the register is read unchanged.
  uint32_t swizzle = SWIZZLE_IDENTITY;
  // Modifiers are only noted in the loop and combined afterwards, so their order in the input does
  // not matter: BIAS X2 NEG and NEG X2 BIAS both end as SRCMOD_SIGNNEG.
  bool neg = false, comp = false, bias = false, x2 = false;
  for (;;)
  {
    int32_t t = in.next();
    if (component_bit(t))
      swizzle = swizzle_replicate(uint32_t(t - FSH_R));
    else if (t == FSH_NEG)
      neg = true;
    else if (t == FSH_COMP)
      comp = true;
    else if (t == FSH_BIAS)
      bias = true;
    else if (t == FSH_X2)
      x2 = true;
    else
    {
      in.back();
      break;
    }
  }
  uint32_t mod;
  if (comp)
  {
    // The complement stands alone: the word has a single modifier field and no code here for a
    // combination with it.
    if (neg || bias || x2)
      in.error();
    mod = SRCMOD_COMP;
  }
  else if (x2 && bias)
    mod = neg ? SRCMOD_SIGNNEG : SRCMOD_SIGN;
  else if (x2)
  {
    // X2 without BIAS exists only in ps_1_4; together with BIAS it was taken by the branch above
    // and is accepted in all 1.x versions.
    if (version != PS_1_4)
      in.error();
    mod = neg ? SRCMOD_X2NEG : SRCMOD_X2;
  }
  else if (bias)
    mod = neg ? SRCMOD_BIASNEG : SRCMOD_BIAS;
  else
    mod = neg ? SRCMOD_NEG : SRCMOD_NONE;
  return src_param(type, number, swizzle, mod);
}

// The opcode goes out first, so the parameter count comes from the table and not from what is
// read: MOV passes 1 + 1 = 2, LRP 1 + 3 = 4.
void FshParser::arith(const FshInstr &info)
{
  instruction(info.opcode, 1 + info.sources);
  if (is1x())
  {
    dst1x();
    for (int k = 0; k < info.sources; k++)
      out.append(src1x());
  }
  else
  {
    dst20();
    for (int k = 0; k < info.sources; k++)
      out.append(src20());
  }
}

void FshParser::tForm(uint32_t opcode)
{
  instruction(opcode);
  if (in.next() != FSH_TEX)
    in.error();
  out.append(dst_param(REG_TEXTURE, regNumber()));
}

// Builds on tForm(), which writes the opcode and the destination; the source and, for texm3x3spec,
// a constant register follow.
void FshParser::pairForm(uint32_t opcode, bool withConst)
{
  tForm(opcode);
  if (in.next() != FSH_TEX)
    in.error();
  uint32_t number = regNumber();
  bool bias = false, x2 = false;
  for (;;)
  {
    int32_t t = in.next();
    if (t == FSH_BIAS)
      bias = true;
    else if (t == FSH_X2)
      x2 = true;
    else
    {
      in.back();
      break;
    }
  }
  // Texture addressing takes its source either plain or with BIAS and X2 together. One without the
  // other has no form here, in ps_1_3 as in ps_1_1.
  if (bias != x2)
    in.error();
  out.append(src_param(REG_TEXTURE, number, SWIZZLE_IDENTITY, bias ? SRCMOD_SIGN : SRCMOD_NONE));
  if (withConst)
  {
    if (in.next() != FSH_CONST)
      in.error();
    out.append(src_param(REG_CONST, regNumber()));
  }
}

// texld and texcrd of ps_1_4: a temporary destination, a source with divide or swizzle modifiers.
void FshParser::texLd14(uint32_t opcode, uint32_t mask, bool regSource)
{
  instruction(opcode);
  if (in.next() != FSH_REG)
    in.error();
  out.append(dst_param(REG_TEMP, regNumber(), mask));
  int32_t reg = in.next();
  // texld may read a temporary as its coordinate, texcrd only a texture register; regSource makes
  // the difference.
  if (reg != FSH_TEX && !(regSource && reg == FSH_REG))
    in.error();
  uint32_t number = regNumber();
  bool dz = false, dw = false, xyw = false;
  for (;;)
  {
    int32_t t = in.next();
    if (t == FSH_DZ)
      dz = true;
    else if (t == FSH_DW)
      dw = true;
    else if (t == FSH_XYW)
      xyw = true;
    else
    {
      in.back();
      break;
    }
  }
  // Divide by z works with neither divide by w nor the xyw selection. DW and XYW may stand
  // together or alone.
  if (dz && (dw || xyw))
    in.error();
  // The xyw selection repeats w in the last place, components 0, 1, 3, 3.
  uint32_t swizzle = xyw ? swizzle_of(0, 1, 3, 3) : SWIZZLE_IDENTITY;
  out.append(src_param(reg == FSH_TEX ? REG_TEXTURE : REG_TEMP, number, swizzle,
    dz ? SRCMOD_DZ : dw ? SRCMOD_DW : SRCMOD_NONE));
}

void FshParser::texDepth()
{
  instruction(OP_TEXDEPTH);
  // The register is fixed at r5. The number is read only if the kind matched, and another register
  // is an error, not a choice.
  if (in.next() != FSH_REG || in.next() != 5)
    in.error();
  out.append(dst_param(REG_TEMP, 5));
}

// The four values pass through with their bits unchanged and unchecked, so even a negative token
// is valid here. The count of 5 is the register plus these four words.
void FshParser::def()
{
  instruction(OP_DEF, 5);
  if (in.next() != FSH_CONST)
    in.error();
  out.append(dst_param(REG_CONST, regNumber()));
  for (int k = 0; k < 4; k++)
    out.append(uint32_t(in.next()));
}

// The 2.0 destination modifiers: saturate, partial precision and the write mask; no shifts.
void FshParser::dst20(uint32_t type, uint32_t number)
{
  uint32_t mask = 0, mods = 0;
  for (;;)
  {
    int32_t t = in.next();
    if (t == FSH_SAT)
      mods |= RESMOD_SATURATE;
    else if (t == FSH_PP)
      mods |= RESMOD_PARTIAL_PRECISION;
    else if (component_bit(t))
      mask |= component_bit(t);
    else if (t == FSH_RGB)
      mask |= WRITE_X | WRITE_Y | WRITE_Z;
    else
    {
      in.back();
      break;
    }
  }
  out.append(dst_param(type, number, mask ? mask : WRITE_ALL, mods));
}

// Chooses the register type and leaves the modifiers to the overload. The depth output has no
// number token, so 0 is passed.
void FshParser::dst20()
{
  switch (in.next())
  {
    case FSH_REG: return dst20(REG_TEMP, regNumber());
    case FSH_OCOL: return dst20(REG_COLOROUT, regNumber());
    case FSH_ODEPTH: return dst20(REG_DEPTHOUT, 0);
    default: in.error();
  }
}

// Knows only a replicated component and negation. Another modifier is put back and fails in
// whatever reads next: a BIAS after the last source reaches step() as an instruction and is
// rejected there.
uint32_t FshParser::src20()
{
  uint32_t type, number = 0;
  switch (in.next())
  {
    case FSH_REG: type = REG_TEMP, number = regNumber(); break;
    case FSH_CONST: type = REG_CONST, number = regNumber(); break;
    case FSH_VCOL0: type = REG_INPUT; break;
    case FSH_VCOL1: type = REG_INPUT, number = 1; break;
    case FSH_TEX: type = REG_TEXTURE, number = regNumber(); break;
    default: in.error();
  }
  uint32_t swizzle = SWIZZLE_IDENTITY, mod = SRCMOD_NONE;
  for (;;)
  {
    int32_t t = in.next();
    if (component_bit(t))
      swizzle = swizzle_replicate(uint32_t(t - FSH_R));
    else if (t == FSH_NEG)
      mod = SRCMOD_NEG;
    else
    {
      in.back();
      break;
    }
  }
  return src_param(type, number, swizzle, mod);
}

void FshParser::texLd20()
{
  // The control token stands before the destination in the input but belongs in the opcode word,
  // so it must be read before instruction() is called. Without one the token is the destination's
  // and goes back.
  uint32_t control = 0;
  int32_t t = in.next();
  if (t == FSH_LODBIAS)
    control = TEXLD_BIAS;
  else if (t == FSH_PROJ)
    control = TEXLD_PROJECT;
  else
    in.back();
  instruction(OP_TEX | control, 3);
  if (in.next() != FSH_REG)
    in.error();
  uint32_t number = regNumber(), mods = 0;
  // One optional partial precision token is the only modifier taken; the write mask is always
  // full.
  if (in.next() == FSH_PP)
    mods = RESMOD_PARTIAL_PRECISION;
  else
    in.back();
  out.append(dst_param(REG_TEMP, number, WRITE_ALL, mods));
  int32_t reg = in.next();
  if (reg != FSH_REG && reg != FSH_TEX)
    in.error();
  out.append(src_param(reg == FSH_REG ? REG_TEMP : REG_TEXTURE, regNumber()));
  if (in.next() != FSH_SMP)
    in.error();
  out.append(src_param(REG_SAMPLER, regNumber()));
}

// Writes two words after the opcode: the sampler type, then the declared register. The type token
// is optional, and without it the word holds SAMPLER_UNKNOWN.
void FshParser::dcl()
{
  instruction(OP_DCL, 2);
  uint32_t samplerType = SAMPLER_UNKNOWN;
  int32_t t = in.next();
  if (t == FSH_2D)
    samplerType = SAMPLER_2D;
  else if (t == FSH_CUBE)
    samplerType = SAMPLER_CUBE;
  else if (t == FSH_VOL)
    samplerType = SAMPLER_VOLUME;
  else
    in.back();
  out.append(PARAM_BIT | samplerType << DCL_SAMPLER_SHIFT);
  switch (in.next())
  {
    case FSH_REG: return dst20(REG_TEMP, regNumber());
    case FSH_TEX: return dst20(REG_TEXTURE, regNumber());
    case FSH_SMP: return dst20(REG_SAMPLER, regNumber());
    case FSH_VCOL0: return dst20(REG_INPUT, 0);
    case FSH_VCOL1: return dst20(REG_INPUT, 1);
    case FSH_OCOL: return dst20(REG_COLOROUT, regNumber());
    case FSH_ODEPTH: return dst20(REG_DEPTHOUT, 0);
    default: in.error();
  }
}

// Handles one token in instruction position; false once the end token is written.
bool FshParser::step(int32_t token)
{
  // The range check must come before the table lookup, because the token is raw input and is used
  // as an index.
  if (token < 0 || token >= FSH_TOKEN_COUNT)
    in.error();
  const FshInstr &info = INSTRUCTIONS[token];
  switch (info.form[version])
  {
    // No break is needed as long as in.error() does not return; otherwise the case would run on
    // into Nop.
    case F::No: in.error();
    case F::Nop: instruction(OP_NOP); break;
    case F::Comment:
      // Comments leave nothing in the output. A count of 0 or less skips nothing; one that is too
      // large runs into the end of the input and fails in in.next().
      for (int32_t n = in.next(); n > 0; n--)
        in.next();
      break;
    // Written directly and not through instruction(), so the end word gets neither a co-issue bit
    // nor a length. Tokens after it are not read.
    case F::End: out.append(END_TOKEN); return false;
    case F::Coissue: coissue = true; break;
    case F::Arith: arith(info); break;
    case F::TForm: tForm(info.opcode); break;
    case F::Pair: pairForm(info.opcode, false); break;
    case F::PairConst: pairForm(info.opcode, true); break;
    case F::Cnd0A:
    {
      instruction(info.opcode);
      dst1x();
      uint32_t first = src1x();
      // The whole encoded word is compared, so another register, a missing alpha selection or a
      // modifier such as NEG all fail in one test. Component 3 is alpha.
      if (first != src_param(REG_TEMP, 0, swizzle_replicate(3)))
        in.error();
      out.append(first);
      out.append(src1x());
      out.append(src1x());
      break;
    }
    case F::Def: def(); break;
    case F::TexLd14: texLd14(OP_TEX, WRITE_ALL, true); break;
    case F::TexCrd14: texLd14(OP_TEXCOORD, WRITE_X | WRITE_Y | WRITE_Z, false); break;
    case F::TexKill14:
    {
      instruction(OP_TEXKILL);
      int32_t reg = in.next();
      if (reg != FSH_REG && reg != FSH_TEX)
        in.error();
      out.append(dst_param(reg == FSH_REG ? REG_TEMP : REG_TEXTURE, regNumber()));
      break;
    }
    case F::TexDepth: texDepth(); break;
    case F::Phase: instruction(OP_PHASE); break;
    case F::TexLd20: texLd20(); break;
    // Uses the 2.0 destination reader, which has no case for texture registers, so TEXKILL TEX 0
    // is an error here although ps_1_4 accepts it.
    case F::TexKill20:
      instruction(OP_TEXKILL, 1);
      dst20();
      break;
    case F::Dcl: dcl(); break;
  }
  return true;
}

// The header must come first: version selects the table column for all later tokens. A second
// VERSION token fails in step(), as its row has no form.
void FshParser::run()
{
  if (in.next() != FSH_VERSION)
    in.error();
  int32_t number = in.next();
  if (number < 1 || number > 4)
    in.error();
  version = Version(number - 1);
  out.append(VERSION_TOKENS[version]);
  while (step(in.next()))
    ;
}

// Kept between conversions: it grows only when a longer program comes.
WordArray fsh_output(main_allocator);
} // namespace

// The result points into the shared fsh_output and holds only until the next conversion, so a
// caller that keeps the words must copy them. If a fatal error leaves the function, outCount stays
// unset.
const uint32_t *convert_fsh_program(const int32_t *tokens, int count, int *outCount)
{
  // Also drops the words left by a conversion that ended early in a fatal error.
  fsh_output.clear();
  FshParser(tokens, count, fsh_output).run();
  *outCount = fsh_output.size();
  // Taken after the run, since growing the array may move its storage.
  return fsh_output.begin();
}
