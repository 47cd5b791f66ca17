// Direct3D 9 shader byte code (the published token format) decoded into instructions.
#pragma once

#include "include/d3d9types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9gl {

enum ShaderRegister : UINT {
  REG_TEMP = 0,
  REG_INPUT = 1,
  REG_CONST = 2,
  REG_ADDR = 3, // also REG_TEXTURE in pixel shaders
  REG_RASTOUT = 4,
  REG_ATTROUT = 5,
  REG_TEXCRDOUT = 6, // also REG_OUTPUT in vs_3_0
  REG_CONSTINT = 7,
  REG_COLOROUT = 8,
  REG_DEPTHOUT = 9,
  REG_SAMPLER = 10,
  REG_CONST2 = 11,
  REG_CONST3 = 12,
  REG_CONST4 = 13,
  REG_CONSTBOOL = 14,
  REG_LOOP = 15,
  REG_TEMPFLOAT16 = 16,
  REG_MISCTYPE = 17,
  REG_LABEL = 18,
  REG_PREDICATE = 19
};
constexpr UINT REG_TEXTURE = REG_ADDR;

enum ShaderOpcode : UINT {
  OP_NOP = 0, OP_MOV, OP_ADD, OP_SUB, OP_MAD, OP_MUL, OP_RCP, OP_RSQ, OP_DP3, OP_DP4, OP_MIN, OP_MAX, OP_SLT,
  OP_SGE, OP_EXP, OP_LOG, OP_LIT, OP_DST, OP_LRP, OP_FRC, OP_M4x4, OP_M4x3, OP_M3x4, OP_M3x3, OP_M3x2, OP_CALL,
  OP_CALLNZ, OP_LOOP, OP_RET, OP_ENDLOOP, OP_LABEL, OP_DCL, OP_POW, OP_CRS, OP_SGN, OP_ABS, OP_NRM, OP_SINCOS,
  OP_REP, OP_ENDREP, OP_IF, OP_IFC, OP_ELSE, OP_ENDIF, OP_BREAK, OP_BREAKC, OP_MOVA, OP_DEFB, OP_DEFI,
  OP_TEXCOORD = 64, OP_TEXKILL, OP_TEX, OP_TEXBEM, OP_TEXBEML, OP_TEXREG2AR, OP_TEXREG2GB, OP_TEXM3x2PAD,
  OP_TEXM3x2TEX, OP_TEXM3x3PAD, OP_TEXM3x3TEX, OP_RESERVED0, OP_TEXM3x3SPEC, OP_TEXM3x3VSPEC, OP_EXPP, OP_LOGP,
  OP_CND, OP_DEF, OP_TEXREG2RGB, OP_TEXDP3TEX, OP_TEXM3x2DEPTH, OP_TEXDP3, OP_TEXM3x3, OP_TEXDEPTH, OP_CMP, OP_BEM,
  OP_DP2ADD, OP_DSX, OP_DSY, OP_TEXLDD, OP_SETP, OP_TEXLDL, OP_BREAKP,
  OP_PHASE = 0xFFFD, OP_COMMENT = 0xFFFE, OP_END = 0xFFFF
};

enum SourceModifier : uint8_t {
  SRCMOD_NONE, SRCMOD_NEG, SRCMOD_BIAS, SRCMOD_BIASNEG, SRCMOD_SIGN, SRCMOD_SIGNNEG, SRCMOD_COMP, SRCMOD_X2,
  SRCMOD_X2NEG, SRCMOD_DZ, SRCMOD_DW, SRCMOD_ABS, SRCMOD_ABSNEG, SRCMOD_NOT
};

struct SourceParam {
  UINT type = 0;
  UINT reg = 0;
  uint8_t swizzle = 0xE4; // 2 bits per component, x first
  uint8_t modifier = SRCMOD_NONE;
  bool relative = false;
  UINT relativeType = REG_ADDR; // the address register (a0) unless a loop counter is named
  UINT relativeReg = 0;
  uint8_t relativeComponent = 0;
};

struct DestParam {
  UINT type = 0;
  UINT reg = 0;
  uint8_t mask = 0xF;
  bool saturate = false;
  bool partialPrecision = false;
  int8_t shift = 0; // result scale: 2^shift
};

struct Instruction {
  UINT opcode = OP_NOP;
  UINT control = 0; // comparison of ifc/breakc/setp, project/bias of texld
  bool coissue = false;
  bool predicated = false;
  bool hasDest = false;
  DestParam dest;
  std::vector<SourceParam> sources;
  // dcl
  UINT usage = 0, usageIndex = 0, textureType = 0;
  // def, defi, defb
  float values[4] = {};
  int intValues[4] = {};
};

struct ParsedShader {
  bool pixel = false;
  int major = 0, minor = 0;
  std::vector<DWORD> code;
  uint64_t hash = 0;
  std::vector<Instruction> instructions;
  int version() const { return major * 256 + minor; }
};

// Checks the version (vs_1_1..vs_3_0, ps_1_1..ps_2_0) and decodes every instruction up to the end token,
// reading at most maxTokens words. False with a reason for anything the layer cannot translate.
bool parse_shader(const DWORD *code, size_t maxTokens, bool pixel, ParsedShader &out, std::string &error);

// Direct3D hands byte code over without its size; the end token bounds it, and so does this limit.
constexpr size_t kMaxShaderTokens = 1 << 20;

}
