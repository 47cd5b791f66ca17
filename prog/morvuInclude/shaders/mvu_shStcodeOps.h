// The vocabulary of shader state code: opcode numbers, how each instruction word splits into fields,
// what each field names (register, global, element-block offset, plain value), and the one-line
// listing of a program. Shared by the interpreter, the dump loader's checks and the dump compiler.
#pragma once
#include <stdint.h>

enum StcodeOp
{
  SHCOD_GET_GVEC, SHCOD_VPR_CONST, SHCOD_FSH_CONST, SHCOD_CLR_REG, SHCOD_GET_CHANNEL, SHCOD_GET_GREAL,
  SHCOD_MUL_REAL, SHCOD_MAKE_VEC, SHCOD_GET_VEC, SHCOD_IMM_REAL, SHCOD_GET_REAL, SHCOD_TEXTURE, SHCOD_LVIEW_X,
  SHCOD_LVIEW_Y, SHCOD_LVIEW_Z, SHCOD_LVIEW_POS, SHCOD_GET_LVEC, SHCOD_GET_GTEX, SHCOD_FOGDENS, SHCOD_COLORWRITE,
  SHCOD_GLOBTM, SHCOD_DIV_REAL, SHCOD_FOGCOLOR, SHCOD_FOGMODE, SHCOD_CULL, SHCOD_CALL_FUNCTION, SHCOD_SET_LVEC,
  SHCOD_GET_TEX, SHCOD_ZBIAS, SHCOD_SLOPEZBIAS, SHCOD_VPR_ARRAY, SHCOD_WTM_X, SHCOD_WTM_Y, SHCOD_WTM_Z,
  SHCOD_WTM_POS, SHCOD_SUB_REAL, SHCOD_ADD_REAL, SHCOD_SUB_VEC, SHCOD_MUL_VEC, SHCOD_IMM_VEC, SHCOD_COLOROP,
  SHCOD_ZWRITE_IMM, SHCOD_ZTEST, SHCOD_COLORARG1, SHCOD_COLORARG2, SHCOD_ALPHAOP, SHCOD_ALPHAARG1,
  SHCOD_ALPHAARG2, SHCOD_STENCIL_OFF, SHCOD_NOABLEND, SHCOD_GET_INT_REAL, SHCOD_ATEST_IMM, SHCOD_BLEND,
  SHCOD_NOBLEND, SHCOD_GET_INT, SHCOD_ATEST, SHCOD_TCPROJ, SHCOD_ABLEND, SHCOD_STENCIL_ON, SHCOD_DIFFUSE,
  SHCOD_EMISSIVE, SHCOD_SPECULAR, SHCOD_AMBIENT, SHCOD_ZWRITE, SHCOD_INVERSE_REAL, SHCOD_INVERSE_VEC,
  SHCOD_ATESTFUNC, SHCOD_TEXTUREFACTOR, SHCOD_GET_GINT, SHCOD_GET_GINT_REAL, SHCOD_SET_LREAL, SHCOD_GET_LREAL,
  SHCOD_HALF_INV_SIZE, SHCOD_SAMPLE_CONSTS, SHCOD_ADD_VEC, SHCOD_DIV_VEC, SHCOD_NOP,
  SHCOD_OPCODE_COUNT
};

// Field layouts of an instruction word (the opcode is the low byte).
enum StcodeLayout : uint8_t
{
  STL_AB,   // A = bits 8-19, B = bits 20-31
  STL_DLR,  // D = bits 8-15, L = bits 16-23, R = bits 24-31
  STL_V,    // V = bits 16-31
  STL_NONE,
};

// What a field holds.
enum StcodeRole : uint8_t
{
  STR_VALUE,   // a plain number (constant register, stage, state value)
  STR_REG1,    // a register slot
  STR_REG4,    // a vector of four slots
  STR_REG16,   // sixteen slots
  STR_GLOBAL,  // a global variable (its index in the dump's global table)
  STR_GLOBALTEX, // a texture global
  STR_BLOCK4,  // a byte offset of 4 bytes in the element's variable block
  STR_BLOCK16, // a byte offset of 16 bytes in the element's variable block
  STR_BLOCKTEX,// a byte offset of a texture variable (or the lightmap variable)
};

// Operand text of the listing line.
enum StcodeListing : uint8_t
{
  SLS_IND_OFS, SLS_REG, SLS_CHANNEL, SLS_ARITH, SLS_MAKE_VEC, SLS_IMM_REAL, SLS_VAL, SLS_FOGCOLOR, SLS_GLOBTM,
  SLS_CALL, SLS_VPR_ARRAY, SLS_IMM_VEC, SLS_BLEND, SLS_STENCIL_ON, SLS_NONE, SLS_OPCODE, SLS_VAR,
};

struct StcodeOpInfo
{
  const char *name;
  StcodeLayout layout;
  StcodeListing listing;
  uint8_t extraWords; // fixed words after the instruction (CALL_FUNCTION adds its R input words)
  bool illegal;       // not executable as state code
  StcodeRole role[3]; // A, B / D, L, R / V
};

// The entry of an opcode; opcodes from SHCOD_OPCODE_COUNT up share one illegal "?" entry.
const StcodeOpInfo &stcode_op_info(int opcode);
const char *stcode_opcode_name(int opcode);

inline int stcode_op(uint32_t w) { return int(w & 0xFF); }
inline int stcode_a(uint32_t w) { return int(w >> 8 & 0xFFF); }
inline int stcode_b(uint32_t w) { return int(w >> 20); }
inline int stcode_d(uint32_t w) { return int(w >> 8 & 0xFF); }
inline int stcode_l(uint32_t w) { return int(w >> 16 & 0xFF); }
inline int stcode_r(uint32_t w) { return int(w >> 24); }
inline int stcode_v(uint32_t w) { return int(w >> 16); }
inline uint32_t stcode_ab(int op, int a, int b) { return uint32_t(op) | uint32_t(a & 0xFFF) << 8 | uint32_t(b & 0xFFF) << 20; }
inline uint32_t stcode_dlr(int op, int d, int l, int r)
{
  return uint32_t(op) | uint32_t(d & 0xFF) << 8 | uint32_t(l & 0xFF) << 16 | uint32_t(r & 0xFF) << 24;
}
inline uint32_t stcode_vw(int op, int v) { return uint32_t(op) | uint32_t(v & 0xFFFF) << 16; }

// Words the instruction at code[i] takes, itself included (CALL_FUNCTION: 1 + its input count).
int stcode_instruction_words(const uint32_t *code, int i);

// One listing line per instruction: "%4d: %s: " with the word index and the opcode name, then the
// operands. The lines go to sink when given; otherwise they are built and dropped.
typedef void (*StcodeLineSink)(void *context, const char *line);
void dump_stcode(const uint32_t *code, int count, StcodeLineSink sink = nullptr, void *context = nullptr);

// Names of the engine's fsh and vpr token formats; "?" outside the lists.
const char *fsh_token_name(int token);
const char *vpr_token_name(int token);

// Built-in functions that CALL_FUNCTION calls by id.
enum BuiltinFunc
{
  BF_TIME_PHASE, BF_SIN, BF_COS, BF_POW, BF_ROOT, BF_SQRT, BF_RAD, BF_DEG, BF_ANIM_FRAME, BF_WIND_COEFF, BF_FADE_VAL,
  BF_COUNT
};
// "<?}", 0 and -1 for other ids. Result kinds: 0 a real, 1 a four-component vector.
const char *bf_name(int id);
int bf_arg_count(int id);
int bf_result_kind(int id);

// What the operands of a program may reach: the register count, the global count, and the element
// block of the variant that runs it (blockSize < 0: not checked; lightmapOfs: the 2-byte lightmap
// variable, -1 when none; textureOfs: the offsets of its texture variables, which texture reads must
// name and block writes must not cover). Answers the word index of the first instruction that
// reaches outside (or runs past the end, or calls a function with another input count), -1 when all fit.
// Bytes a texture variable takes in an element's variable block: its id and a word for the texture.
inline constexpr int STCODE_TEXVAR_SIZE = 8;

struct StcodeLimits
{
  int registers, globals;
  const uint8_t *globalTypes; // the globals' types (texture reads must name a texture global)
  int blockSize, lightmapOfs;
  const int *textureOfs;
  int textureCount;
};
int stcode_find_bad_operand(const uint32_t *code, int count, const StcodeLimits &limits);
