// The state-code listing and the names of the fsh / vpr token formats.
#include <shaders/mvu_shStcodeOps.h>

#include <stdio.h>
#include <string.h>

namespace
{
// Counts the terminating zero, so a listed line holds at most 127 characters.
constexpr int LINE_MAX = 128;

// Takes the word's bits as a float instead of converting its value: 0x3F800000 gives 1.0. Going
// through memcpy keeps this defined, which a pointer cast would not.
float word_float(uint32_t w)
{
  float f;
  memcpy(&f, &w, 4);
  return f;
}

// Appends printf text to a line bounded at LINE_MAX characters.
struct Line
{
  char text[LINE_MAX] = {};
  // Characters in use, the terminating zero left out; it never passes LINE_MAX - 1, so text stays
  // terminated.
  int len = 0;
  template <class... T>
  void add(const char *format, T... args)
  {
    if (len < LINE_MAX - 1)
    {
      int n = snprintf(text + len, size_t(LINE_MAX - len), format, args...);
      // snprintf returns the length it wanted to write, which can exceed the room left. At len 120
      // a piece of 20 characters gives 140, so len is held at 127 and later calls add nothing. A
      // negative return leaves len as it was.
      len = n < 0 ? len : (len + n < LINE_MAX ? len + n : LINE_MAX - 1);
    }
  }
};

// Word k after the instruction at i; 0 past the end of the program.
uint32_t after(const uint32_t *code, int count, int i, int k) { return i + k < count ? code[i + k] : 0; }

void list_operands(Line &line, const uint32_t *code, int count, int i)
{
  const uint32_t w = code[i];
  // The word is split in every layout's way at once; the case taken below uses just the fields
  // that belong to its opcode, and the others hold meaningless numbers.
  const int a = stcode_a(w), b = stcode_b(w), d = stcode_d(w), l = stcode_l(w), r = stcode_r(w), v = stcode_v(w);
  switch (stcode_op_info(stcode_op(w)).listing)
  {
    case SLS_IND_OFS: line.add("ind=%d ofs=%d", a, b); break;
    case SLS_REG: line.add("reg=%d", v); break;
    case SLS_CHANNEL: line.add("dest=%d src=%d cc=%d", d, l, r); break;
    case SLS_ARITH: line.add("dest=%d left=%d right=%d", d, l, r); break;
    case SLS_MAKE_VEC:
    {
      // The extra word packs two more source registers, the low half first: 0x00070005 prints as
      // "5 7".
      const uint32_t w2 = after(code, count, i, 1);
      line.add("out=%d r=%d %d %d %d", d, l, r, int(w2 & 0xFFFF), int(w2 >> 16));
      break;
    }
    case SLS_IMM_REAL: line.add("reg=%d val=%.4f", v, double(word_float(after(code, count, i, 1)))); break;
    case SLS_VAL: line.add("val=%d", v); break;
    // An operand of 0xFFFF is shown as -1.
    case SLS_FOGCOLOR: line.add("val=%d", v == 0xFFFF ? -1 : v); break;
    case SLS_GLOBTM: line.add("dest vpr_const[%d]", v); break;
    case SLS_CALL:
      line.add("func=%d out=%d", d, l);
      // The r field is the number of argument words behind the call. Words missing from a cut
      // program print as 0.
      for (int k = 1; k <= r; k++)
        line.add(" in=%d", int(after(code, count, i, k)));
      break;
    case SLS_VPR_ARRAY: line.add("reg=%d count=%d", a, b); break;
    case SLS_IMM_VEC:
      line.add("reg=%d val=%.4f %.4f %.4f %.4f", v, double(word_float(after(code, count, i, 1))),
        double(word_float(after(code, count, i, 2))), double(word_float(after(code, count, i, 3))),
        double(word_float(after(code, count, i, 4))));
      break;
    case SLS_BLEND: line.add("s=%d d=%d", a, b); break;
    case SLS_STENCIL_ON:
    {
      const uint32_t w2 = after(code, count, i, 1);
      line.add("func=%d ref=%d fail=%d zfail=%d pass=%d", d, l, r, int(w2 & 0xFFFF), int(w2 >> 16));
      break;
    }
    case SLS_NONE: break;
    // Prints the whole word, not just its opcode bits, since such an instruction has no operands
    // to decode.
    case SLS_OPCODE: line.add(" opcode=%p", reinterpret_cast<void *>(uintptr_t(w))); break;
    case SLS_VAR: line.add("reg=%d var_ofs=%d", a, b); break;
  }
}

const char *const FSH_TOKENS[] = {"NOP", "VERSION", "COMMENT", "END", "MOV", "ADD", "SUB", "MAD", "MUL", "DP3", "DP4",
  "LRP", "TEXCOORD", "TEXKILL", "TEX", "TEXBEM", "TEXBEML", "TEXREG2AR", "TEXREG2GB", "TEXM3x2PAD", "TEXM3x2TEX",
  "TEXM3x3PAD", "TEXM3x3TEX", "TEXM3x3SPEC", "TEXM3x3VSPEC", "CND", "DEF", "TEXREG2RGB", "TEXDP3TEX", "TEXM3x2DEPTH",
  "TEXDP3", "TEXM3x3", "TEXDEPTH", "CMP", "BEM", "PHASE", "REG", "CONST", "VCOL0", "VCOL1", "X2", "X4", "X8", "D2", "D4",
  "D8", "SAT", "COMP", "BIAS", "NEG", "R", "G", "B", "A", "RGB", "XYW", "DZ", "DW", "COISSUE", "SMP", "OCOL", "ODEPTH",
  "PP", "2D", "CUBE", "VOL", "LODBIAS", "PROJ", "DCL", "ABS", "DP2ADD", "EXP", "FRC", "LOG", "MIN", "MAX", "RCP", "RSQ"};
const char *const VPR_TOKENS[] = {"NOP", "VERSION", "COMMENT", "END", "DCL", "DEF", "ADD", "ARL", "DP3", "DP4", "DST",
  "EXP", "LIT", "LOG", "MAD", "MAX", "MIN", "MOV", "MUL", "RCP", "RSQ", "SGE", "SLT", "SUB", "NEG", "REL", "X", "Y", "Z",
  "W", "CONST", "REG", "INP", "OCOL0", "OCOL1", "OFOG", "OPOS", "OPTSZ", "OTC"};
// A token is an index into its array, so an entry added or dropped would shift the names behind
// it. The counts catch that, but not two entries swapped.
static_assert(sizeof(FSH_TOKENS) / sizeof(FSH_TOKENS[0]) == 78 && sizeof(VPR_TOKENS) / sizeof(VPR_TOKENS[0]) == 39);

template <int N>
const char *token_name(const char *const (&names)[N], int token)
{
  return token >= 0 && token < N ? names[token] : "?";
}
} // namespace

void dump_stcode(const uint32_t *code, int count, StcodeLineSink sink, void *context)
{
  // Steps over immediate and argument words so that they are not read as opcodes. An instruction
  // cut off by the end of the program is still listed, and the step past count ends the loop.
  for (int i = 0; i < count; i += stcode_instruction_words(code, i))
  {
    Line line;
    // The number is the word's index, not the instruction's: after an IMM_REAL at 0 the next line
    // is numbered 2.
    line.add("%4d: %s: ", i, stcode_opcode_name(stcode_op(code[i])));
    list_operands(line, code, count, i);
    // The text lives in the local line, so a sink that wants to keep it must copy it before
    // returning.
    if (sink)
      sink(context, line.text);
  }
}

const char *fsh_token_name(int token) { return token_name(FSH_TOKENS, token); }
const char *vpr_token_name(int token) { return token_name(VPR_TOKENS, token); }
