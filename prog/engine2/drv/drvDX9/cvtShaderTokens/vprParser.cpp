// The vpr converter: one pass over the vertex-program tokens, one instruction at a time, into vs_1_1 byte code.
#include "tokenStream.h"

#include <generic/mvu_dynArray.h>

#include <drv/mvu_cvtShaderTokens.h>
#include <drv/mvu_shaderTokens.h>

#include <iterator>

using namespace d3dsh;

namespace
{
using WordArray = Tab<uint32_t, 100>;

// The numeric order matters. Instructions run without a gap from 4 to 23, so that subtracting
// VPR_DCL indexes the table, and x to w are 26 to 29, so that subtracting VPR_X gives the
// component number 0 to 3.
enum VprToken : int32_t
{
  VPR_VERSION_MARK = 1, VPR_END = 3, VPR_DCL = 4, VPR_DEF = 5, VPR_MOV_ADDRESS = 7, VPR_LAST_INSTRUCTION = 23,
  VPR_NEG = 24, VPR_RELATIVE = 25, VPR_X = 26, VPR_W = 29, VPR_CONST = 30, VPR_TEMP = 31, VPR_INPUT = 32,
  VPR_OD0 = 33, VPR_OD1 = 34, VPR_OFOG = 35, VPR_OPOS = 36, VPR_OPTS = 37, VPR_OT = 38,
  VPR_VERSION_1_1 = 257,
};

// Selects which operands are read after the opcode, and in which order.
enum class Form : uint8_t
{
  Vector, // destination, vector sources
  Scalar, // destination, one scalar source
  AddressLoad,
  Dcl,
  Def,
};

// The sources count steers only the Vector form. The other forms read a fixed set of operands.
struct VprInstr
{
  uint32_t opcode;
  Form form;
  uint8_t sources;
};

// Indexed by the token value minus VPR_DCL.
constexpr VprInstr INSTRUCTIONS[] = {
  {OP_DCL, Form::Dcl, 0}, {OP_DEF, Form::Def, 0}, {OP_ADD, Form::Vector, 2}, {OP_MOV, Form::AddressLoad, 1},
  {OP_DP3, Form::Vector, 2}, {OP_DP4, Form::Vector, 2}, {OP_DST, Form::Vector, 2}, {OP_EXPP, Form::Scalar, 1},
  {OP_LIT, Form::Vector, 1}, {OP_LOGP, Form::Scalar, 1}, {OP_MAD, Form::Vector, 3}, {OP_MAX, Form::Vector, 2},
  {OP_MIN, Form::Vector, 2}, {OP_MOV, Form::Vector, 1}, {OP_MUL, Form::Vector, 2}, {OP_RCP, Form::Scalar, 1},
  {OP_RSQ, Form::Scalar, 1}, {OP_SGE, Form::Vector, 2}, {OP_SLT, Form::Vector, 2}, {OP_SUB, Form::Vector, 2},
};
// Catches a missing or surplus row, 23 - 4 + 1 = 20, but not two rows in the wrong order.
static_assert(std::size(INSTRUCTIONS) == VPR_LAST_INSTRUCTION - VPR_DCL + 1);

bool is_component(int32_t token) { return token >= VPR_X && token <= VPR_W; }

// Serves a single conversion, since its read position starts at 0 and is never reset. The output
// array belongs to the caller, must outlive the parser and is only appended to.
class VprParser
{
public:
  VprParser(const int32_t *tokens, int count, WordArray &out) : in(tokens, count), out(out) {}
  void run();

private:
  TokenInput in;
  WordArray &out;

  // Masking means that no register number is refused: 2049 becomes 1 and -1 becomes 2047.
  uint32_t regNumber() { return uint32_t(in.next()) & REG_NUMBER_MASK; }
  void dst();
  uint32_t srcRegister();
  void vectorSrc();
  void scalarSrc();
  void instruction(int32_t token);
};

// Reads a register and its optional write mask, then appends one word. Constants and inputs are
// not in the switch, so they are errors as destinations.
void VprParser::dst()
{
  uint32_t type, number = 0;
  switch (in.next())
  {
    case VPR_OPOS: type = REG_RASTOUT, number = RASTOUT_POSITION; break;
    case VPR_OFOG: type = REG_RASTOUT, number = RASTOUT_FOG; break;
    case VPR_OPTS: type = REG_RASTOUT, number = RASTOUT_POINT_SIZE; break;
    case VPR_OD0: type = REG_ATTROUT; break;
    case VPR_OD1: type = REG_ATTROUT, number = 1; break;
    case VPR_OT: type = REG_TEXCRDOUT, number = regNumber(); break;
    case VPR_TEMP: type = REG_TEMP, number = regNumber(); break;
    default: in.error();
  }
  // Components only in the order x, y, z, w; the first one out of order starts the next operand.
  uint32_t mask = 0;
  // For x, z the mask becomes 1 | 4 = 5 and w is expected next. Any other token is put back for
  // the next operand. After w the loop ends without reading further.
  for (int32_t expected = VPR_X; expected <= VPR_W;)
  {
    int32_t t = in.next();
    if (t < expected || t > VPR_W)
    {
      in.back();
      break;
    }
    mask |= 1u << (t - VPR_X);
    expected = t + 1;
  }
  // An empty mask would write nothing, so naming no component means all four.
  out.append(dst_param(type, number, mask ? mask : WRITE_ALL));
}

// The register part of a source token, with the relative mode of a constant.
uint32_t VprParser::srcRegister()
{
  // The swizzle is passed as 0 because the caller ORs in its own, and bits already set there would
  // mix with it.
  switch (in.next())
  {
    case VPR_INPUT: return src_param(REG_INPUT, regNumber(), 0);
    case VPR_TEMP: return src_param(REG_TEMP, regNumber(), 0);
    case VPR_CONST:
    {
      uint32_t token = src_param(REG_CONST, regNumber(), 0);
      // Only a constant may be relative, so only here is one more token read to look for the mark.
      // If it is something else, it must go back for the component reader.
      if (in.next() == VPR_RELATIVE)
        return token | RELATIVE_BIT;
      in.back();
      return token;
    }
    default: in.error();
  }
}

// Negation stands before the register. The result is already shifted into place, ready to be ORed
// into the source word, and is 0 when there is none.
uint32_t negate_of(TokenInput &in)
{
  if (in.next() == VPR_NEG)
    return SRCMOD_NEG << SRCMOD_SHIFT;
  in.back();
  return 0;
}

void VprParser::vectorSrc()
{
  uint32_t mod = negate_of(in);
  uint32_t token = srcRegister() | mod;
  uint32_t comps[4];
  int n = 0;
  // Stops after four components, so a fifth is left for whatever is read next.
  while (n < 4)
  {
    int32_t t = in.next();
    if (!is_component(t))
    {
      in.back();
      break;
    }
    comps[n++] = uint32_t(t - VPR_X);
  }
  uint32_t swizzle = SWIZZLE_IDENTITY;
  // Four components are taken as given, one is repeated (y gives 0x55), none means the identity,
  // and two or three are errors.
  if (n == 4)
    swizzle = swizzle_of(comps[0], comps[1], comps[2], comps[3]);
  else if (n == 1)
    swizzle = swizzle_replicate(comps[0]);
  else if (n != 0)
    in.error();
  out.append(token | swizzle << SWIZZLE_SHIFT);
}

void VprParser::scalarSrc()
{
  uint32_t mod = negate_of(in);
  uint32_t token = srcRegister() | mod;
  int32_t t = in.next();
  // Here the component is required, so a wrong token is an error and is not put back.
  if (!is_component(t))
    in.error();
  out.append(token | swizzle_replicate(uint32_t(t - VPR_X)) << SWIZZLE_SHIFT);
}

void VprParser::instruction(int32_t token)
{
  if (token < VPR_DCL || token > VPR_LAST_INSTRUCTION)
    in.error();
  const VprInstr &info = INSTRUCTIONS[token - VPR_DCL];
  // The opcode word goes out before its operands, which append themselves in reading order. The
  // d3dsh:: prefix is needed because the member function of the same name hides the one in the
  // namespace.
  out.append(d3dsh::instruction(info.opcode));
  switch (info.form)
  {
    case Form::Vector:
      dst();
      for (int k = 0; k < info.sources; k++)
        vectorSrc();
      break;
    case Form::Scalar:
      dst();
      scalarSrc();
      break;
    case Form::AddressLoad:
      // The destination is fixed as a0.x and has no tokens of its own: the first token after the
      // instruction already belongs to the source.
      out.append(dst_param(REG_ADDR, 0, WRITE_X));
      scalarSrc();
      break;
    case Form::Dcl:
    {
      // Usage and index are masked and never refused, so 0x13 counts as usage 3.
      uint32_t usage = uint32_t(in.next()) & DCL_USAGE_MASK;
      uint32_t index = uint32_t(in.next()) & 15;
      out.append(PARAM_BIT | usage | index << DCL_INDEX_SHIFT);
      if (in.next() != VPR_INPUT)
        in.error();
      out.append(dst_param(REG_INPUT, regNumber()));
      break;
    }
    case Form::Def:
      if (in.next() != VPR_CONST)
        in.error();
      out.append(dst_param(REG_CONST, regNumber()));
      // The four values are copied as raw bits without being interpreted, so a value of 3 here is
      // data and does not end the program.
      for (int k = 0; k < 4; k++)
        out.append(uint32_t(in.next()));
      break;
  }
}

void VprParser::run()
{
  // The operands of || run from left to right, so the mark is read first. If it is wrong, the
  // program fails before the version is read.
  if (in.next() != VPR_VERSION_MARK || in.next() != VPR_VERSION_1_1)
    in.error();
  out.append(vs_version(1, 1));
  for (int32_t token = in.next(); token != VPR_END; token = in.next())
    instruction(token);
  out.append(END_TOKEN);
}

// Kept between conversions: it grows only when a longer program comes.
WordArray vpr_output(main_allocator);
} // namespace

const uint32_t *convert_vpr_program(const int32_t *tokens, int count, int *outCount)
{
  // Clearing first also removes the partial words of a conversion that ended in a fatal error. The
  // returned pointer leads into this shared array, so the caller must not free it and must use the
  // words before the next conversion.
  vpr_output.clear();
  VprParser(tokens, count, vpr_output).run();
  *outCount = vpr_output.size();
  return vpr_output.begin();
}
