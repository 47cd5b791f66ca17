// Direct3D 9 shader byte code: the fields of the version, instruction and parameter tokens, the opcodes and the
// register types of the published format. Layout only: the token converters, the shader assembler and the device
// stand-in build and read words with it; nothing here checks a program.
#pragma once
#include <cstdint>

namespace d3dsh
{
// Values come from position: the first run counts from 0 to OP_DEFI = 48, the second from 64 to
// OP_BREAKP = 96. Inserting or reordering a name shifts the later ones of its run off the
// byte-code format.
enum Opcode : uint32_t
{
  OP_NOP = 0, OP_MOV, OP_ADD, OP_SUB, OP_MAD, OP_MUL, OP_RCP, OP_RSQ, OP_DP3, OP_DP4, OP_MIN, OP_MAX, OP_SLT, OP_SGE,
  OP_EXP, OP_LOG, OP_LIT, OP_DST, OP_LRP, OP_FRC, OP_M4x4, OP_M4x3, OP_M3x4, OP_M3x3, OP_M3x2, OP_CALL, OP_CALLNZ,
  OP_LOOP, OP_RET, OP_ENDLOOP, OP_LABEL, OP_DCL, OP_POW, OP_CRS, OP_SGN, OP_ABS, OP_NRM, OP_SINCOS, OP_REP,
  OP_ENDREP, OP_IF, OP_IFC, OP_ELSE, OP_ENDIF, OP_BREAK, OP_BREAKC, OP_MOVA, OP_DEFB, OP_DEFI,
  OP_TEXCOORD = 64, OP_TEXKILL, OP_TEX, OP_TEXBEM, OP_TEXBEML, OP_TEXREG2AR, OP_TEXREG2GB, OP_TEXM3x2PAD,
  OP_TEXM3x2TEX, OP_TEXM3x3PAD, OP_TEXM3x3TEX, OP_TEXM3x3DIFF, OP_TEXM3x3SPEC, OP_TEXM3x3VSPEC, OP_EXPP, OP_LOGP,
  OP_CND, OP_DEF, OP_TEXREG2RGB, OP_TEXDP3TEX, OP_TEXM3x2DEPTH, OP_TEXDP3, OP_TEXM3x3, OP_TEXDEPTH, OP_CMP, OP_BEM,
  OP_DP2ADD, OP_DSX, OP_DSY, OP_TEXLDD, OP_SETP, OP_TEXLDL, OP_BREAKP,
  OP_PHASE = 0xFFFD, OP_COMMENT = 0xFFFE, OP_END = 0xFFFF,
};

// Numbers 3 and 6 each carry two names, so a type read back from a token means nothing without the
// shader's kind and version.
enum RegType : uint32_t
{
  REG_TEMP = 0, REG_INPUT = 1, REG_CONST = 2,
  REG_ADDR = 3, REG_TEXTURE = 3, // a0 in vertex shaders, tn in pixel shaders
  REG_RASTOUT = 4, REG_ATTROUT = 5,
  REG_TEXCRDOUT = 6, REG_OUTPUT = 6, // oTn below vs_3_0, on in vs_3_0
  REG_CONSTINT = 7, REG_COLOROUT = 8, REG_DEPTHOUT = 9, REG_SAMPLER = 10, REG_CONST2 = 11, REG_CONST3 = 12,
  REG_CONST4 = 13, REG_CONSTBOOL = 14, REG_LOOP = 15, REG_TEMPFLOAT16 = 16, REG_MISCTYPE = 17, REG_LABEL = 18,
  REG_PREDICATE = 19,
};

enum RastOut : uint32_t
{
  RASTOUT_POSITION = 0, RASTOUT_FOG = 1, RASTOUT_POINT_SIZE = 2,
};

enum SrcMod : uint32_t
{
  SRCMOD_NONE = 0, SRCMOD_NEG, SRCMOD_BIAS, SRCMOD_BIASNEG, SRCMOD_SIGN, SRCMOD_SIGNNEG, SRCMOD_COMP, SRCMOD_X2,
  SRCMOD_X2NEG, SRCMOD_DZ, SRCMOD_DW, SRCMOD_ABS, SRCMOD_ABSNEG, SRCMOD_NOT,
};

// Bit flags that may be combined: saturate with partial precision is 3, stored as 0x00300000.
enum ResultMod : uint32_t
{
  RESMOD_SATURATE = 1, RESMOD_PARTIAL_PRECISION = 2, RESMOD_CENTROID = 4,
};

// Built from bits, 1 greater, 2 equal and 4 less: CMP_GE is 1 + 2 = 3, CMP_NE is 1 + 4 = 5.
enum Comparison : uint32_t
{
  CMP_GT = 1, CMP_EQ, CMP_GE, CMP_LT, CMP_NE, CMP_LE,
};

enum SamplerType : uint32_t
{
  SAMPLER_UNKNOWN = 0, SAMPLER_2D = 2, SAMPLER_CUBE = 3, SAMPLER_VOLUME = 4,
};

inline constexpr uint32_t END_TOKEN = 0x0000FFFFu;
// Set in parameter tokens and clear in instruction tokens. The raw words of def constants and
// comment bodies follow no such rule, so a reader has to step over them by count.
inline constexpr uint32_t PARAM_BIT = 0x80000000u;

// Version token
inline constexpr uint32_t VERSION_PIXEL = 0xFFFF0000u;
inline constexpr uint32_t VERSION_VERTEX = 0xFFFE0000u;
inline constexpr uint32_t VERSION_KIND_MASK = 0xFFFF0000u;
// Neither part is masked, so a minor above 255 would spill into the major. ps_version(1, 4) gives
// 0xFFFF0104.
constexpr uint32_t ps_version(uint32_t major, uint32_t minor) { return VERSION_PIXEL | major << 8 | minor; }
constexpr uint32_t vs_version(uint32_t major, uint32_t minor) { return VERSION_VERTEX | major << 8 | minor; }

// Instruction token
inline constexpr uint32_t OPCODE_MASK = 0x0000FFFFu;
inline constexpr uint32_t CONTROL_SHIFT = 16, CONTROL_MASK = 0x00FF0000u;
inline constexpr uint32_t LENGTH_SHIFT = 24, LENGTH_MASK = 0x0F000000u; // parameter tokens, from version 2.0 on
inline constexpr uint32_t PREDICATED_BIT = 0x10000000u;
inline constexpr uint32_t COISSUE_BIT = 0x40000000u;                   // pixel shaders 1.x
inline constexpr uint32_t TEXLD_PROJECT = 1u << CONTROL_SHIFT, TEXLD_BIAS = 2u << CONTROL_SHIFT;
// These bits overlap the control, length, predicate and co-issue fields, so test for OP_COMMENT
// before reading any of those.
inline constexpr uint32_t COMMENT_LENGTH_SHIFT = 16, COMMENT_LENGTH_MASK = 0x7FFF0000u;

// The length leaves out the instruction token itself and is cut to four bits, so 15 is the
// largest. instruction(OP_MAD, 4) gives 0x04000004.
constexpr uint32_t instruction(uint32_t opcode, uint32_t length = 0)
{
  return (opcode & OPCODE_MASK) | (length << LENGTH_SHIFT & LENGTH_MASK);
}
constexpr uint32_t comment_token(uint32_t words) { return OP_COMMENT | (words << COMMENT_LENGTH_SHIFT & COMMENT_LENGTH_MASK); }

// Parameter tokens: the register type is split into bits 28-30 (low three bits) and 11-12 (high two bits).
inline constexpr uint32_t REG_NUMBER_MASK = 0x000007FFu;
// Neither dst_param nor src_param sets this bit; a relative operand needs it OR-ed in.
inline constexpr uint32_t RELATIVE_BIT = 0x00002000u;
inline constexpr uint32_t WRITEMASK_SHIFT = 16, WRITEMASK_MASK = 0x000F0000u;
inline constexpr uint32_t WRITE_X = 1, WRITE_Y = 2, WRITE_Z = 4, WRITE_W = 8, WRITE_ALL = 15;
inline constexpr uint32_t RESMOD_SHIFT = 20, RESMOD_MASK = 0x00F00000u;
inline constexpr uint32_t DSTSHIFT_SHIFT = 24, DSTSHIFT_MASK = 0x0F000000u; // four-bit two's complement
// The same bits hold the write mask and result modifier in a destination token, so the operand's
// role must be known before decoding.
inline constexpr uint32_t SWIZZLE_SHIFT = 16, SWIZZLE_MASK = 0x00FF0000u;
inline constexpr uint32_t SWIZZLE_IDENTITY = 0xE4; // x y z w
inline constexpr uint32_t SRCMOD_SHIFT = 24, SRCMOD_MASK = 0x0F000000u;

// REG_SAMPLER (10, binary 01010) splits into 2 in bits 28-30 and 1 in bits 11-12, giving
// 0x20000800; reg_type_of joins them again and masks PARAM_BIT away.
constexpr uint32_t reg_type_bits(uint32_t type) { return (type & 7u) << 28 | (type & 0x18u) << 8; }
constexpr uint32_t reg_type_of(uint32_t token) { return (token >> 28 & 7u) | (token >> 8 & 0x18u); }
// Multiplying by binary 01010101 copies the two-bit component into all four slots: 3 (w) gives
// 0xFF. A component above 3 would corrupt its neighbours.
constexpr uint32_t swizzle_replicate(uint32_t component) { return component * 0x55u; }
constexpr uint32_t swizzle_of(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) { return c0 | c1 << 2 | c2 << 4 | c3 << 6; }

// The shift is kept as its low four bits, so it must lie in -8 to 7: -1 becomes 0x0F000000.
constexpr uint32_t dst_param(uint32_t type, uint32_t number, uint32_t mask = WRITE_ALL, uint32_t resultMod = 0,
  int shift = 0)
{
  return PARAM_BIT | reg_type_bits(type) | (number & REG_NUMBER_MASK) | (mask << WRITEMASK_SHIFT & WRITEMASK_MASK) |
         (resultMod << RESMOD_SHIFT & RESMOD_MASK) | (uint32_t(shift) << DSTSHIFT_SHIFT & DSTSHIFT_MASK);
}
// Constant 5 with the defaults gives 0xA0E40005, and SRCMOD_NEG makes it 0xA1E40005. Register
// numbers above 2047 lose their high bits.
constexpr uint32_t src_param(uint32_t type, uint32_t number, uint32_t swizzle = SWIZZLE_IDENTITY, uint32_t mod = 0)
{
  return PARAM_BIT | reg_type_bits(type) | (number & REG_NUMBER_MASK) | (swizzle << SWIZZLE_SHIFT & SWIZZLE_MASK) |
         (mod << SRCMOD_SHIFT & SRCMOD_MASK);
}

// Declaration token of dcl
inline constexpr uint32_t DCL_USAGE_MASK = 0x0000000Fu;
inline constexpr uint32_t DCL_INDEX_SHIFT = 16, DCL_INDEX_MASK = 0x000F0000u;
// Ends at bit 30, leaving PARAM_BIT to be added separately: SAMPLER_CUBE gives 3 << 27 =
// 0x18000000.
inline constexpr uint32_t DCL_SAMPLER_SHIFT = 27, DCL_SAMPLER_MASK = 0x78000000u;

enum DeclUsage : uint32_t
{
  USAGE_POSITION = 0, USAGE_BLENDWEIGHT, USAGE_BLENDINDICES, USAGE_NORMAL, USAGE_PSIZE, USAGE_TEXCOORD,
  USAGE_TANGENT, USAGE_BINORMAL, USAGE_TESSFACTOR, USAGE_POSITIONT, USAGE_COLOR, USAGE_FOG, USAGE_DEPTH,
  USAGE_SAMPLE,
};
} // namespace d3dsh
