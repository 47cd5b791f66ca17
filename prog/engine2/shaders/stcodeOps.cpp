// The opcode table and the built-in function table.
#include <shaders/mvu_shStcodeOps.h>
#include <shaders/mvu_shaderDumpFile.h>

namespace
{
// The three roles follow the order of the layout's fields: a, b for STL_AB; d, l, r for STL_DLR; v
// alone for STL_V.
#define OP(name, layout, listing, extra, illegal, r0, r1, r2) {name, layout, listing, extra, illegal, {r0, r1, r2}}
// Short names that keep each table row on one line. V_ also fills the slots a layout does not use,
// because field_fits accepts it for any number.
constexpr StcodeRole V_ = STR_VALUE, R1 = STR_REG1, R4 = STR_REG4, R16 = STR_REG16, GL = STR_GLOBAL, GT = STR_GLOBALTEX,
                     B4 = STR_BLOCK4,
                     B16 = STR_BLOCK16, BT = STR_BLOCKTEX;

// Indexed by opcode, so the rows must stand in the order of the opcode numbers; a misplaced row
// would give an opcode another one's name, length and operand checks. The extra row at the end
// answers for numbers outside the range.
const StcodeOpInfo OPS[SHCOD_OPCODE_COUNT + 1] = {
  OP("GET_GVEC", STL_AB, SLS_VAR, 0, false, R4, GL, V_),
  OP("VPR_CONST", STL_AB, SLS_IND_OFS, 0, false, V_, R4, V_),
  OP("FSH_CONST", STL_AB, SLS_IND_OFS, 0, false, V_, R4, V_),
  OP("CLR_REG", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("GET_CHANNEL", STL_DLR, SLS_CHANNEL, 0, false, R1, R1, V_),
  OP("GET_GREAL", STL_AB, SLS_VAR, 0, false, R1, GL, V_),
  OP("MUL_REAL", STL_DLR, SLS_ARITH, 0, false, R1, R1, R1),
  OP("MAKE_VEC", STL_DLR, SLS_MAKE_VEC, 1, false, R4, R1, R1),
  OP("GET_VEC", STL_AB, SLS_VAR, 0, false, R4, B16, V_),
  OP("IMM_REAL", STL_V, SLS_IMM_REAL, 1, false, R1, V_, V_),
  OP("GET_REAL", STL_AB, SLS_VAR, 0, false, R1, B4, V_),
  OP("TEXTURE", STL_AB, SLS_IND_OFS, 0, false, V_, R1, V_),
  OP("LVIEW_X", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("LVIEW_Y", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("LVIEW_Z", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("LVIEW_POS", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("GET_LVEC", STL_AB, SLS_VAR, 0, false, R4, B16, V_),
  OP("GET_GTEX", STL_AB, SLS_VAR, 0, false, R1, GT, V_),
  OP("FOGDENS", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("COLORWRITE", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("GLOBTM", STL_V, SLS_GLOBTM, 0, false, V_, V_, V_),
  OP("DIV_REAL", STL_DLR, SLS_ARITH, 0, false, R1, R1, R1),
  OP("FOGCOLOR", STL_V, SLS_FOGCOLOR, 0, false, V_, V_, V_),
  OP("FOGMODE", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("CULL", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("CALL_FUNCTION", STL_DLR, SLS_CALL, 0, false, V_, R1, V_),
  OP("SET_LVEC", STL_AB, SLS_VAR, 0, false, R4, B16, V_),
  OP("GET_TEX", STL_AB, SLS_VAR, 0, false, R1, BT, V_),
  OP("ZBIAS", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("SLOPEZBIAS", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("VPR_ARRAY", STL_AB, SLS_VPR_ARRAY, 0, false, V_, V_, V_),
  OP("WTM_X", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("WTM_Y", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("WTM_Z", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("WTM_POS", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("SUB_REAL", STL_DLR, SLS_ARITH, 0, false, R1, R1, R1),
  OP("ADD_REAL", STL_DLR, SLS_ARITH, 0, false, R1, R1, R1),
  OP("SUB_VEC", STL_DLR, SLS_ARITH, 0, false, R4, R4, R4),
  OP("MUL_VEC", STL_DLR, SLS_ARITH, 0, false, R4, R4, R4),
  OP("IMM_VEC", STL_V, SLS_IMM_VEC, 4, false, R4, V_, V_),
  OP("COLOROP", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("ZWRITE_IMM", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("ZTEST", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("COLORARG1", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("COLORARG2", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("ALPHAOP", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("ALPHAARG1", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("ALPHAARG2", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("STENCIL/OFF", STL_NONE, SLS_NONE, 0, false, V_, V_, V_),
  OP("NOABLEND", STL_NONE, SLS_NONE, 0, false, V_, V_, V_),
  OP("GET_INT(real)", STL_AB, SLS_VAR, 0, false, R1, B4, V_),
  OP("ATEST_IMM", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("BLEND", STL_AB, SLS_BLEND, 0, false, V_, V_, V_),
  OP("NOBLEND", STL_NONE, SLS_NONE, 0, false, V_, V_, V_),
  OP("GET_INT", STL_AB, SLS_VAR, 0, false, R1, B4, V_),
  OP("ATEST", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("TCPROJ", STL_AB, SLS_IND_OFS, 0, false, V_, V_, V_),
  OP("ABLEND", STL_AB, SLS_BLEND, 0, false, V_, V_, V_),
  OP("STENCIL/ON", STL_DLR, SLS_STENCIL_ON, 1, false, V_, V_, V_),
  OP("DIFFUSE", STL_NONE, SLS_OPCODE, 0, true, V_, V_, V_),
  OP("EMISSIVE", STL_NONE, SLS_OPCODE, 0, true, V_, V_, V_),
  OP("SPECULAR", STL_NONE, SLS_OPCODE, 0, true, V_, V_, V_),
  OP("AMBIENT", STL_NONE, SLS_OPCODE, 0, true, V_, V_, V_),
  OP("ZWRITE", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("INVERSE_REAL", STL_V, SLS_REG, 0, false, R1, V_, V_),
  OP("INVERSE_VEC", STL_V, SLS_REG, 0, false, R4, V_, V_),
  OP("ATESTFUNC", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("TEXTUREFACTOR", STL_V, SLS_VAL, 0, false, V_, V_, V_),
  OP("GET_GINT", STL_AB, SLS_VAR, 0, false, R1, GL, V_),
  OP("GET_GINT(real)", STL_AB, SLS_VAR, 0, false, R1, GL, V_),
  OP("SET_LREAL", STL_AB, SLS_VAR, 0, true, V_, V_, V_),
  OP("GET_LREAL", STL_AB, SLS_VAR, 0, true, V_, V_, V_),
  OP("HALF_INV_SIZE", STL_AB, SLS_IND_OFS, 0, false, R4, R1, V_),
  OP("SAMPLE_CONSTS", STL_AB, SLS_IND_OFS, 0, false, R16, R1, V_),
  OP("ADD_VEC", STL_DLR, SLS_ARITH, 0, false, R4, R4, R4),
  OP("DIV_VEC", STL_DLR, SLS_ARITH, 0, false, R4, R4, R4),
  OP("NOP", STL_NONE, SLS_OPCODE, 0, true, V_, V_, V_),
  OP("?", STL_NONE, SLS_OPCODE, 0, true, V_, V_, V_),
};
#undef OP

struct BuiltinInfo
{
  const char *name;
  // A resultKind of 1 is a result four registers wide, 0 a single register; instruction_fits sizes
  // the output by it.
  int args, resultKind;
};
// Indexed by function id, so the order must follow the ids. The argument counts here are what
// instruction_fits holds a call to.
const BuiltinInfo BUILTINS[BF_COUNT] = {
  {"BF_TIME_PHASE", 2, 0}, {"BF_SIN", 1, 0}, {"BF_COS", 1, 0}, {"BF_POW", 2, 0}, {"BF_ROOT", 2, 0}, {"BF_SQRT", 1, 0},
  {"BF_RAD", 1, 0}, {"BF_DEG", 1, 0}, {"BF_ANIM_FRAME", 4, 1}, {"BF_WIND_COEFF", 2, 1}, {"BF_FADE_VAL", 4, 0},
};
bool known_builtin(int id) { return id >= 0 && id < BF_COUNT; }
} // namespace

const StcodeOpInfo &stcode_op_info(int opcode)
{
  // Every int gets a row: one below 0 or from SHCOD_OPCODE_COUNT up gets the last, which is marked
  // illegal and has no extra words, so a walk goes past an unknown opcode one word at a time.
  return OPS[opcode >= 0 && opcode < SHCOD_OPCODE_COUNT ? opcode : SHCOD_OPCODE_COUNT];
}

const char *stcode_opcode_name(int opcode) { return stcode_op_info(opcode).name; }

int stcode_instruction_words(const uint32_t *code, int i)
{
  const uint32_t w = code[i];
  // A call's length depends on the instruction itself: its r field counts the argument words, so r
  // = 3 makes 4 words. The table's 0 extra words for it is not used.
  if (stcode_op(w) == SHCOD_CALL_FUNCTION)
    return 1 + stcode_r(w);
  // An IMM_VEC has 4 extra words and so takes 5. Only the first word is read, so the length may
  // reach past the end of the program; the caller has to compare it with the count.
  return 1 + stcode_op_info(stcode_op(w)).extraWords;
}

const char *bf_name(int id) { return known_builtin(id) ? BUILTINS[id].name : "<?}"; }
int bf_arg_count(int id) { return known_builtin(id) ? BUILTINS[id].args : 0; }
// The -1 for an unknown id differs from both real kinds, and instruction_fits uses it to tell
// whether there is an argument count to compare with.
int bf_result_kind(int id) { return known_builtin(id) ? BUILTINS[id].resultKind : -1; }

namespace
{
// Consecutive registers a role takes, counted from the one named in the instruction; 0 for roles
// that name no register.
int role_width(StcodeRole role)
{
  switch (role)
  {
    case STR_REG1: return 1;
    case STR_REG4: return 4;
    case STR_REG16: return 16;
    default: return 0;
  }
}

// The last register touched is reg + width - 1. With 16 registers a four-wide operand fits at 12
// (12 + 4 = 16) but not at 13.
bool reg_fits(int reg, int width, const StcodeLimits &lim) { return reg + width <= lim.registers; }
// Declared ahead because field_fits calls it before its definition.
bool is_texture_var(int ofs, const StcodeLimits &lim);
bool store_fits(int ofs, const StcodeLimits &lim);

bool field_fits(StcodeRole role, int value, const StcodeLimits &lim)
{
  switch (role)
  {
    case STR_VALUE: return true;
    case STR_REG1:
    case STR_REG4:
    case STR_REG16: return reg_fits(value, role_width(role), lim);
    case STR_GLOBAL: return value < lim.globals;
    // The range test has to come first, as it guards the index into globalTypes.
    case STR_GLOBALTEX: return value < lim.globals && lim.globalTypes[value] == shdump::VT_TEXTURE;
    // A negative blockSize turns off the checks against the block, here and in the cases below.
    // Otherwise the whole value must lie inside: in a block of 16 bytes the last offset for 4
    // bytes is 12.
    case STR_BLOCK4: return lim.blockSize < 0 || value + 4 <= lim.blockSize;
    case STR_BLOCK16: return lim.blockSize < 0 || value + 16 <= lim.blockSize;
    // Apart from lightmapOfs, only the start of a listed texture variable will do.
    case STR_BLOCKTEX: return lim.blockSize < 0 || value == lim.lightmapOfs || is_texture_var(value, lim);
  }
  return false;
}

bool is_texture_var(int ofs, const StcodeLimits &lim)
{
  // The offset must equal a variable's start; one that points into its middle is refused. A match
  // must also have its full STCODE_TEXVAR_SIZE inside the block.
  for (int i = 0; i < lim.textureCount; i++)
    if (lim.textureOfs[i] == ofs)
      return ofs + STCODE_TEXVAR_SIZE <= lim.blockSize;
  return false;
}

// A block store must leave the texture variables (their native pointers) alone.
bool store_fits(int ofs, const StcodeLimits &lim)
{
  if (lim.blockSize < 0)
    return true;
  // Two ranges overlap when each starts before the other ends; the store covers 16 bytes from ofs.
  // With a texture variable at 16, a store at 0 ends just before it and passes, while one at 8
  // reaches into it and is refused.
  for (int i = 0; i < lim.textureCount; i++)
    if (ofs < lim.textureOfs[i] + STCODE_TEXVAR_SIZE && lim.textureOfs[i] < ofs + 16)
      return false;
  return true;
}

// Reads the instruction's extra words without a bounds check, so the caller must first know that
// they lie within the program. The first switch handles what the table's roles cannot express; the
// rest goes by layout.
bool instruction_fits(const uint32_t *code, int i, const StcodeLimits &lim)
{
  const uint32_t w = code[i];
  const StcodeOpInfo &op = stcode_op_info(stcode_op(w));
  if (op.illegal)
    return true; // stopped by the interpreter's own error
  switch (stcode_op(w))
  {
    // The register read is l plus the channel in r, so the sum is what must fit: l = 8 with r = 3
    // reads register 11. The roles would test l alone.
    case SHCOD_GET_CHANNEL: return reg_fits(stcode_d(w), 1, lim) && reg_fits(stcode_l(w) + stcode_r(w), 1, lim);
    case SHCOD_MAKE_VEC:
      // Two of the four sources sit in the halves of the extra word, where the table's roles do
      // not reach.
      return reg_fits(stcode_d(w), 4, lim) && reg_fits(stcode_l(w), 1, lim) && reg_fits(stcode_r(w), 1, lim) &&
             reg_fits(int(code[i + 1] & 0xFFFF), 1, lim) && reg_fits(int(code[i + 1] >> 16), 1, lim);
    case SHCOD_CALL_FUNCTION:
    {
      const int id = stcode_d(w), n = stcode_r(w);
      // The count is compared for known functions only; an unknown id passes here and has its
      // registers tested as if its result were one register wide.
      if (bf_result_kind(id) >= 0 && n != bf_arg_count(id))
        return false;
      if (!reg_fits(stcode_l(w), bf_result_kind(id) == 1 ? 4 : 1, lim))
        return false;
      // The word is compared while still unsigned. Cast straight to int, 0xFFFFFFFF would become
      // -1 and pass reg_fits, since -1 + 1 is 0.
      for (int k = 1; k <= n; k++)
        if (code[i + k] > 0xFFFFu || !reg_fits(int(code[i + k]), 1, lim))
          return false;
      return true;
    }
    case SHCOD_SET_LVEC:
      if (!store_fits(stcode_b(w), lim))
        return false;
      // Goes on to the layout check below, which still has to test the source register and the
      // block's end; store_fits looks at texture variables alone.
      break;
    default: break;
  }
  switch (op.layout)
  {
    case STL_AB: return field_fits(op.role[0], stcode_a(w), lim) && field_fits(op.role[1], stcode_b(w), lim);
    case STL_DLR:
      return field_fits(op.role[0], stcode_d(w), lim) && field_fits(op.role[1], stcode_l(w), lim) &&
             field_fits(op.role[2], stcode_r(w), lim);
    case STL_V: return field_fits(op.role[0], stcode_v(w), lim);
    case STL_NONE: return true;
  }
  return false;
}
} // namespace

// Returns the word index of the first instruction that does not fit, or -1 when all do. An empty
// program gives -1.
int stcode_find_bad_operand(const uint32_t *code, int count, const StcodeLimits &limits)
{
  for (int i = 0; i < count;)
  {
    const int words = stcode_instruction_words(code, i);
    // The length test must come first, because instruction_fits reads the extra words. An IMM_VEC
    // at 0 in a program of 3 words needs 5, so 0 is returned and nothing past the end is read.
    if (i + words > count || !instruction_fits(code, i, limits))
      return i;
    i += words;
  }
  return -1;
}
