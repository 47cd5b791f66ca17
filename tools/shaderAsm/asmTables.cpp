// Versions, instruction set per version, register names and modifier names of the assembly syntax.
#include "asmTables.h"

#include <drv/mvu_shaderTokens.h>

#include <cctype>
#include <iterator>

using namespace d3dsh;

namespace
{
// Maps between assembly text and token values in both directions, by linear search over constant
// tables. Instruction and register searches return the first row that fits both the key and the
// version, so two rows with the same key need disjoint ranges or another field that tells them
// apart. The modifier and usage tables are indexed by field value instead, so moving an entry
// changes what is encoded. Returned pointers refer to these static tables, stay valid for the
// whole run and are not owned by the caller. Version numbers hold the major in the high byte and
// the minor in the low one, which lets V2X close a range after every 2.x.
constexpr uint16_t V11 = 0x101, V12 = 0x102, V13 = 0x103, V14 = 0x104, V20 = 0x200, V2X = 0x2FF, V30 = 0x300;
constexpr uint16_t ANY = 0xFFFF;

// The minimums are V11 rather than 0, because VersionRange::contains reads a minimum of 0 as "not
// in this kind of shader".
constexpr VersionRange ALL{V11, ANY, V11, ANY};
// With hi left out the range has no upper end; the zero pair shuts out pixel shaders, as ps() does
// for vertex shaders.
constexpr VersionRange vs(uint16_t lo, uint16_t hi = ANY) { return {lo, hi, 0, 0}; }
constexpr VersionRange ps(uint16_t lo, uint16_t hi = ANY) { return {0, 0, lo, hi}; }
// Takes two minimums, not a minimum and a maximum: both(V20, V11), used for lrp, means vertex
// shaders from 2.0 and pixel shaders from 1.1.
constexpr VersionRange both(uint16_t vsLo, uint16_t psLo) { return {vsLo, ANY, psLo, ANY}; }

// Only these versions convert from a token or a name. A range in the tables may reach further, as
// ALL does, without making another version acceptable.
constexpr ShaderVersion SUPPORTED[] = {
  {false, V11}, {false, V20}, {false, V30}, {true, V11}, {true, V12}, {true, V13}, {true, V14}, {true, V20},
};

// Rows for one opcode differ by version where the name or the operands change.
constexpr InstrInfo INSTRUCTIONS[] = {
  {OP_NOP, 0, "nop", Form::Plain, 0, 0, ALL},
  {OP_MOV, 0, "mov", Form::Plain, 1, 1, ALL},
  {OP_ADD, 0, "add", Form::Plain, 1, 2, ALL},
  {OP_SUB, 0, "sub", Form::Plain, 1, 2, ALL},
  {OP_MAD, 0, "mad", Form::Plain, 1, 3, ALL},
  {OP_MUL, 0, "mul", Form::Plain, 1, 2, ALL},
  {OP_RCP, 0, "rcp", Form::Plain, 1, 1, both(V11, V20)},
  {OP_RSQ, 0, "rsq", Form::Plain, 1, 1, both(V11, V20)},
  {OP_DP3, 0, "dp3", Form::Plain, 1, 2, ALL},
  {OP_DP4, 0, "dp4", Form::Plain, 1, 2, both(V11, V12)},
  {OP_MIN, 0, "min", Form::Plain, 1, 2, both(V11, V20)},
  {OP_MAX, 0, "max", Form::Plain, 1, 2, both(V11, V20)},
  {OP_SLT, 0, "slt", Form::Plain, 1, 2, vs(V11)},
  {OP_SGE, 0, "sge", Form::Plain, 1, 2, vs(V11)},
  {OP_EXP, 0, "exp", Form::Plain, 1, 1, both(V11, V20)},
  {OP_LOG, 0, "log", Form::Plain, 1, 1, both(V11, V20)},
  {OP_LIT, 0, "lit", Form::Plain, 1, 1, vs(V11)},
  {OP_DST, 0, "dst", Form::Plain, 1, 2, vs(V11)},
  {OP_LRP, 0, "lrp", Form::Plain, 1, 3, both(V20, V11)},
  {OP_FRC, 0, "frc", Form::Plain, 1, 1, both(V11, V20)},
  {OP_M4x4, 0, "m4x4", Form::Plain, 1, 2, both(V11, V20)},
  {OP_M4x3, 0, "m4x3", Form::Plain, 1, 2, both(V11, V20)},
  {OP_M3x4, 0, "m3x4", Form::Plain, 1, 2, both(V11, V20)},
  {OP_M3x3, 0, "m3x3", Form::Plain, 1, 2, both(V11, V20)},
  {OP_M3x2, 0, "m3x2", Form::Plain, 1, 2, both(V11, V20)},
  {OP_CALL, 0, "call", Form::Plain, 0, 1, vs(V20)},
  {OP_CALLNZ, 0, "callnz", Form::Plain, 0, 2, vs(V20)},
  {OP_LOOP, 0, "loop", Form::Plain, 0, 2, vs(V20)},
  {OP_RET, 0, "ret", Form::Plain, 0, 0, vs(V20)},
  {OP_ENDLOOP, 0, "endloop", Form::Plain, 0, 0, vs(V20)},
  {OP_LABEL, 0, "label", Form::Plain, 0, 1, vs(V20)},
  {OP_DCL, 0, "dcl", Form::Dcl, 1, 0, both(V11, V20)},
  {OP_POW, 0, "pow", Form::Plain, 1, 2, both(V20, V20)},
  {OP_CRS, 0, "crs", Form::Plain, 1, 2, both(V20, V20)},
  {OP_SGN, 0, "sgn", Form::Plain, 1, 3, vs(V20)},
  {OP_ABS, 0, "abs", Form::Plain, 1, 1, both(V20, V20)},
  {OP_NRM, 0, "nrm", Form::Plain, 1, 1, both(V20, V20)},
  {OP_SINCOS, 0, "sincos", Form::Plain, 1, 3, {V20, V2X, V20, V2X}},
  {OP_SINCOS, 0, "sincos", Form::Plain, 1, 1, {V30, ANY, V30, ANY}},
  {OP_REP, 0, "rep", Form::Plain, 0, 1, vs(V20)},
  {OP_ENDREP, 0, "endrep", Form::Plain, 0, 0, vs(V20)},
  {OP_IF, 0, "if", Form::Plain, 0, 1, vs(V20)},
  {OP_IFC, 0, "if", Form::Comparison, 0, 2, vs(V30)},
  {OP_ELSE, 0, "else", Form::Plain, 0, 0, vs(V20)},
  {OP_ENDIF, 0, "endif", Form::Plain, 0, 0, vs(V20)},
  {OP_BREAK, 0, "break", Form::Plain, 0, 0, vs(V30)},
  {OP_BREAKC, 0, "break", Form::Comparison, 0, 2, vs(V30)},
  {OP_MOVA, 0, "mova", Form::Plain, 1, 1, vs(V20)},
  {OP_DEFB, 0, "defb", Form::DefB, 1, 0, vs(V20)},
  {OP_DEFI, 0, "defi", Form::DefI, 1, 0, vs(V20)},
  {OP_TEXCOORD, 0, "texcoord", Form::Plain, 1, 0, ps(V11, V13)},
  {OP_TEXCOORD, 0, "texcrd", Form::Plain, 1, 1, ps(V14, V14)},
  {OP_TEXKILL, 0, "texkill", Form::Plain, 1, 0, ps(V11)},
  {OP_TEX, 0, "tex", Form::Plain, 1, 0, ps(V11, V13)},
  {OP_TEX, 0, "texld", Form::Plain, 1, 1, ps(V14, V14)},
  {OP_TEX, 0, "texld", Form::Plain, 1, 2, ps(V20)},
  {OP_TEX, TEXLD_PROJECT, "texldp", Form::Plain, 1, 2, ps(V20)},
  {OP_TEX, TEXLD_BIAS, "texldb", Form::Plain, 1, 2, ps(V20)},
  {OP_TEXBEM, 0, "texbem", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXBEML, 0, "texbeml", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXREG2AR, 0, "texreg2ar", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXREG2GB, 0, "texreg2gb", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXM3x2PAD, 0, "texm3x2pad", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXM3x2TEX, 0, "texm3x2tex", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXM3x3PAD, 0, "texm3x3pad", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXM3x3TEX, 0, "texm3x3tex", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_TEXM3x3SPEC, 0, "texm3x3spec", Form::Plain, 1, 2, ps(V11, V13)},
  {OP_TEXM3x3VSPEC, 0, "texm3x3vspec", Form::Plain, 1, 1, ps(V11, V13)},
  {OP_EXPP, 0, "expp", Form::Plain, 1, 1, vs(V11)},
  {OP_LOGP, 0, "logp", Form::Plain, 1, 1, vs(V11)},
  {OP_CND, 0, "cnd", Form::Plain, 1, 3, ps(V11, V14)},
  {OP_DEF, 0, "def", Form::Def, 1, 0, ALL},
  {OP_TEXREG2RGB, 0, "texreg2rgb", Form::Plain, 1, 1, ps(V12, V13)},
  {OP_TEXDP3TEX, 0, "texdp3tex", Form::Plain, 1, 1, ps(V12, V13)},
  {OP_TEXM3x2DEPTH, 0, "texm3x2depth", Form::Plain, 1, 1, ps(V13, V13)},
  {OP_TEXDP3, 0, "texdp3", Form::Plain, 1, 1, ps(V12, V13)},
  {OP_TEXM3x3, 0, "texm3x3", Form::Plain, 1, 1, ps(V12, V13)},
  {OP_TEXDEPTH, 0, "texdepth", Form::Plain, 1, 0, ps(V14, V14)},
  {OP_CMP, 0, "cmp", Form::Plain, 1, 3, ps(V12)},
  {OP_BEM, 0, "bem", Form::Plain, 1, 2, ps(V14, V14)},
  {OP_DP2ADD, 0, "dp2add", Form::Plain, 1, 3, ps(V20)},
  {OP_SETP, 0, "setp", Form::Comparison, 1, 2, vs(V30)},
  {OP_TEXLDL, 0, "texldl", Form::Plain, 1, 2, vs(V30)},
  {OP_BREAKP, 0, "breakp", Form::Plain, 0, 1, vs(V30)},
  {OP_PHASE, 0, "phase", Form::Plain, 0, 0, ps(V14, V14)},
};

// The four "c" rows differ only in numberBase, and the number range check in find_register picks
// between them: with a number mask of 2047, c2050 fails the first row and becomes number 2 of
// REG_CONST2. A fixedNumber of 0 or more marks a name written without digits, such as oPos. The oT
// row ends at V2X and the o row starts at V30, so no version sees both.
constexpr RegisterName REGISTERS[] = {
  {"r", REG_TEMP, -1, 0, ALL},
  {"v", REG_INPUT, -1, 0, ALL},
  {"c", REG_CONST, -1, 0, ALL},
  {"c", REG_CONST2, -1, 2048, ALL},
  {"c", REG_CONST3, -1, 4096, ALL},
  {"c", REG_CONST4, -1, 6144, ALL},
  {"a", REG_ADDR, -1, 0, vs(V11)},
  {"t", REG_TEXTURE, -1, 0, ps(V11, V2X)},
  {"oPos", REG_RASTOUT, RASTOUT_POSITION, 0, vs(V11, V2X)},
  {"oFog", REG_RASTOUT, RASTOUT_FOG, 0, vs(V11, V2X)},
  {"oPts", REG_RASTOUT, RASTOUT_POINT_SIZE, 0, vs(V11, V2X)},
  {"oD", REG_ATTROUT, -1, 0, vs(V11, V2X)},
  {"oT", REG_TEXCRDOUT, -1, 0, vs(V11, V2X)},
  {"o", REG_OUTPUT, -1, 0, vs(V30)},
  {"i", REG_CONSTINT, -1, 0, both(V20, V20)},
  {"oC", REG_COLOROUT, -1, 0, ps(V20)},
  {"oDepth", REG_DEPTHOUT, 0, 0, ps(V20)},
  {"s", REG_SAMPLER, -1, 0, both(V30, V20)},
  {"b", REG_CONSTBOOL, -1, 0, both(V20, V20)},
  {"aL", REG_LOOP, 0, 0, vs(V20)},
  {"l", REG_LABEL, -1, 0, vs(V20)},
  {"p", REG_PREDICATE, -1, 0, vs(V30)},
};

// Answers null both for an index past the table and for a gap inside it, so callers need one test
// for a value that has no name.
template <class T> const char *name_at(const T &table, uint32_t index)
{
  return index < std::size(table) ? table[index] : nullptr;
}

// The returned index is itself the field value to encode. Gaps are skipped before the comparison,
// since comparing a string_view with a null pointer is undefined. Matching is exact, including
// case.
template <size_t N> int find_name(const char *const (&names)[N], std::string_view text)
{
  for (size_t i = 0; i < N; i++)
    if (names[i] && text == names[i])
      return int(i);
  return -1;
}

// Position is the sampler type value: "2d" is 2, "cube" 3 and "volume" 4, while 0 and 1 have no
// written form.
const char *const SAMPLER_TYPES[] = {nullptr, nullptr, "2d", "cube", "volume"};
// The values combine as bits, gt 1, eq 2 and lt 4, so ge is 3, ne is 5 and le is 6.
const char *const COMPARISONS[] = {nullptr, "gt", "eq", "ge", "lt", "ne", "le"};
// Indexed by the four-bit shift field.
const char *const SHIFTS[] = {nullptr, "x2", "x4", "x8", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  nullptr, nullptr, nullptr, "d8", "d4", "d2"};
// Indexed by the value of a single bit, not by its position: sat is 1, pp is 2, centroid is 4.
// Entry 3 stays null because two modifiers set together are written as two suffixes.
const char *const RESULT_MODS[] = {nullptr, "sat", "pp", nullptr, "centroid"};

// Position is the source modifier value, so {"-", "_bias"} is 3. Row 0, with both parts empty, is
// the unmodified operand. There are 14 rows, which leaves 14 and 15 of the four-bit field without
// a name.
constexpr SourceModName SOURCE_MODS[] = {
  {"", ""}, {"-", ""}, {"", "_bias"}, {"-", "_bias"}, {"", "_bx2"}, {"-", "_bx2"}, {"1-", ""}, {"", "_x2"},
  {"-", "_x2"}, {"", "_dz"}, {"", "_dw"}, {"", "_abs"}, {"-", "_abs"}, {"!", ""},
};
} // namespace

bool VersionRange::contains(ShaderVersion version) const
{
  uint16_t lo = version.pixel ? psMin : vsMin, hi = version.pixel ? psMax : vsMax;
  // The test of lo matters for a default ShaderVersion: its number 0 would otherwise fall inside
  // the {0, 0} pair of an excluded shader kind.
  return lo != 0 && version.number >= lo && version.number <= hi;
}

uint32_t version_token(ShaderVersion version) { return (version.pixel ? VERSION_PIXEL : VERSION_VERTEX) | version.number; }

// Compares the whole word with the token of each supported version, so a stray bit anywhere means
// failure. The output is left untouched in that case.
bool version_from_token(uint32_t token, ShaderVersion &version)
{
  for (const ShaderVersion &v : SUPPORTED)
    if (version_token(v) == token)
    {
      version = v;
      return true;
    }
  return false;
}

// Writes one digit each for major and minor, so both have to be below 10: 0x104 in a pixel shader
// gives "ps_1_4".
std::string version_name(ShaderVersion version)
{
  return std::string(version.pixel ? "ps_" : "vs_") + char('0' + (version.number >> 8)) + "_" +
         char('0' + (version.number & 0xFF));
}

// Letter case is ignored, so "VS_2_0" is accepted, but the full text has to match; anything after
// the version makes the lookup fail.
bool version_from_name(std::string_view name, ShaderVersion &version)
{
  for (const ShaderVersion &v : SUPPORTED)
    if (equal_no_case(name, version_name(v)))
    {
      version = v;
      return true;
    }
  return false;
}

// The comparison flag separates rows that share a name: in vs_3_0 "if" without a comparison finds
// OP_IF and with one finds OP_IFC. The name is passed without its comparison suffix and is
// case-sensitive.
const InstrInfo *find_instruction(std::string_view name, bool comparison, ShaderVersion version)
{
  for (const InstrInfo &info : INSTRUCTIONS)
    if (name == info.name && (info.form == Form::Comparison) == comparison && info.versions.contains(version))
      return &info;
  return nullptr;
}

// Comparison rows accept any control value that decodes to a comparison name, because the
// comparison is stored there; 0 and 7 decode to none. Other rows need exactly their own control
// bits, which is how texld, texldp and texldb stay apart under the shared OP_TEX.
const InstrInfo *find_instruction(uint32_t opcode, uint32_t control, ShaderVersion version)
{
  for (const InstrInfo &info : INSTRUCTIONS)
    if (info.opcode == opcode && info.versions.contains(version) &&
        (info.form == Form::Comparison ? comparison_name(control >> CONTROL_SHIFT) != nullptr
                                       : info.control == control))
      return &info;
  return nullptr;
}

// Ignores the version, so a caller can tell an unknown word from an instruction the version lacks:
// "texcrd" exists here, yet find_instruction gives null for it in ps_2_0.
bool instruction_name_exists(std::string_view name)
{
  for (const InstrInfo &info : INSTRUCTIONS)
    if (name == info.name)
      return true;
  return false;
}

// A number has to be present exactly when the row has no fixed one, so "r" alone and "oPos0" both
// fail. The lower bound is tested before the subtraction, which would wrap around on unsigned
// values.
const RegisterName *find_register(std::string_view name, bool hasNumber, uint32_t number, ShaderVersion version)
{
  for (const RegisterName &reg : REGISTERS)
    if (equal_no_case(name, reg.name) && reg.versions.contains(version) && hasNumber == (reg.fixedNumber < 0) &&
        (!hasNumber || (number >= reg.numberBase && number - reg.numberBase <= REG_NUMBER_MASK)))
      return &reg;
  return nullptr;
}

// Here the number is the raw one from the token, without numberBase. Fixed rows also compare it,
// since oPos, oFog and oPts share REG_RASTOUT and differ only by number.
const RegisterName *find_register(uint32_t type, uint32_t number, ShaderVersion version)
{
  for (const RegisterName &reg : REGISTERS)
    if (reg.type == type && reg.versions.contains(version) && (reg.fixedNumber < 0 || uint32_t(reg.fixedNumber) == number))
      return &reg;
  return nullptr;
}

// Checks neither the version nor whether a number belongs after the name, so true does not mean
// find_register will succeed.
bool register_name_exists(std::string_view name)
{
  for (const RegisterName &reg : REGISTERS)
    if (equal_no_case(name, reg.name))
      return true;
  return false;
}

// Position is the usage value in a declaration, for example 5 for "texcoord". The extern
// declaration in the header gives this const array external linkage.
const char *const USAGE_NAMES[14] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord",
  "tangent", "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample"};

int find_usage(std::string_view name) { return find_name(USAGE_NAMES, name); }
const char *sampler_type_name(uint32_t type) { return name_at(SAMPLER_TYPES, type); }
int find_sampler_type(std::string_view name) { return find_name(SAMPLER_TYPES, name); }
const char *comparison_name(uint32_t comparison) { return name_at(COMPARISONS, comparison); }
int find_comparison(std::string_view name) { return find_name(COMPARISONS, name); }
// The field reads as a signed four-bit power of two: 1 to 3 are x2 to x8, and 13 to 15 stand for
// -3 to -1, that is d8, d4 and d2.
const char *shift_name(uint32_t shiftField) { return name_at(SHIFTS, shiftField); }
int find_shift(std::string_view name) { return find_name(SHIFTS, name); }
const char *result_mod_name(uint32_t bit) { return name_at(RESULT_MODS, bit); }
int find_result_mod(std::string_view name) { return find_name(RESULT_MODS, name); }

const SourceModName *source_mod_name(uint32_t mod) { return mod < std::size(SOURCE_MODS) ? &SOURCE_MODS[mod] : nullptr; }

// Both parts have to match the same row: "-" with "_x2" gives 8, while "1-" with "_bias" gives -1.
// Two empty strings give 0, so an operand without modifiers is a normal hit and not an error.
int find_source_mod(std::string_view prefix, std::string_view suffix)
{
  for (size_t i = 0; i < std::size(SOURCE_MODS); i++)
    if (prefix == SOURCE_MODS[i].prefix && suffix == SOURCE_MODS[i].suffix)
      return int(i);
  return -1;
}

bool equal_no_case(std::string_view a, std::string_view b)
{
  // Equal lengths are what makes indexing b with a's positions valid below.
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
      return false;
  return true;
}
