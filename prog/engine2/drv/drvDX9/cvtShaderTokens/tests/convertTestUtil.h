// Runs the converters for the tests: output words, their listing, or the fatal text of a malformed program.
#pragma once
#include <drv/mvu_cvtShaderTokens.h>
#include <testing/mvu_testing.h>

#include <shaderAsm.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Tokens = std::vector<int32_t>;

// A malformed program and what is wrong with it, for the converters' error tables.
struct BadProgram
{
  const char *what;
  Tokens tokens;
};

// Cases are named by their index; their descriptions do not make test names.
inline std::string bad_program_name(const testing::TestParamInfo<BadProgram> &info)
{
  return "case" + std::to_string(info.index);
}
using Words = std::vector<uint32_t>;

inline Words convert_fsh(const Tokens &tokens)
{
  int count = -1;
  const uint32_t *words = convert_fsh_program(tokens.data(), int(tokens.size()), &count);
  return Words(words, words + count);
}

inline Words convert_vpr(const Tokens &tokens)
{
  int count = -1;
  const uint32_t *words = convert_vpr_program(tokens.data(), int(tokens.size()), &count);
  return Words(words, words + count);
}

// The listing of the converted words; every word must form part of an instruction.
inline std::string listing_of(const Words &words)
{
  std::string problem;
  std::string text = disassemble_shader(words, &problem);
  EXPECT_EQ(problem, "") << text;
  return text;
}

inline std::string fsh_fatal(const Tokens &tokens)
{
  return mvu::fatal_text_of([&] { convert_fsh(tokens); });
}

inline std::string vpr_fatal(const Tokens &tokens)
{
  return mvu::fatal_text_of([&] { convert_vpr(tokens); });
}

// Token values of the fsh programs.
enum Fsh : int32_t
{
  NOP = 0, VERSION, COMMENT, END, MOV, ADD, SUB, MAD, MUL, DP3, DP4, LRP, TEXCOORD, TEXKILL, TEX, TEXBEM, TEXBEML,
  TEXREG2AR, TEXREG2GB, TEXM3x2PAD, TEXM3x2TEX, TEXM3x3PAD, TEXM3x3TEX, TEXM3x3SPEC, TEXM3x3VSPEC, CND, DEF,
  TEXREG2RGB, TEXDP3TEX, TEXM3x2DEPTH, TEXDP3, TEXM3x3, TEXDEPTH, CMP, BEM, PHASE, REG, CONST, VCOL0, VCOL1, X2, X4,
  X8, D2, D4, D8, SAT, COMP, BIAS, NEG, R_, G_, B_, A_, RGB_, XYW_, DZ_, DW_, COISSUE, SMP, OCOL, ODEPTH, PP, T2D,
  TCUBE, TVOL, LODBIAS, PROJ, DCL, ABS, DP2ADD, EXP, FRC, LOG, MIN, MAX, RCP, RSQ
};
enum FshVersion : int32_t
{
  PS11 = 1, PS13, PS14, PS20
};

// Token values of the vpr programs.
enum Vpr : int32_t
{
  V_MARK = 1, V_END = 3, V_DCL = 4, V_DEF, V_ADD, V_MOVA, V_DP3, V_DP4, V_DST, V_EXPP, V_LIT, V_LOGP, V_MAD, V_MAX,
  V_MIN, V_MOV, V_MUL, V_RCP, V_RSQ, V_SGE, V_SLT, V_SUB, V_NEG, V_REL, V_X, V_Y, V_Z, V_W, V_C, V_R, V_V, V_OD0,
  V_OD1, V_OFOG, V_OPOS, V_OPTS, V_OT, V_11 = 257
};

// The fuzz target starts from the tests' programs: a byte naming the converter (0 fsh, 1 vpr), then the tokens.
inline void add_to_fuzz_corpus(const std::string &name, bool vertex, const Tokens &tokens)
{
  std::filesystem::create_directories(MVU_FUZZ_CORPUS);
  std::ofstream out(std::string(MVU_FUZZ_CORPUS) + "/" + name, std::ios::binary);
  out.put(vertex ? 1 : 0);
  for (int32_t token : tokens)
    for (int k = 0; k < 4; k++)
      out.put(char(uint32_t(token) >> (8 * k) & 0xFF));
}

constexpr const char *EXC_ERROR = "exception: ExcError()";
constexpr const char *EXC_OUT_OF_BUF = "exception: ExcOutOfBuf()";
