// State-code statements in the listing's own words: "NAME[:] field=value ...".
#include <shaderDump.h>
#include <shaders/mvu_shStcodeOps.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <strings.h>

namespace
{
// Turns one text statement into state-code words. Statement splits the text into a name and
// fields, then hands out checked operands, resolving variable names through the caller's callbacks
// and noting which fields were asked for. assemble picks the operands and word layout by the
// opcode's listing kind and finally rejects fields nobody asked for. Errors travel as exceptions
// up to assemble_stcode_statement, which turns them into false and a message.
struct Field
{
  std::vector<std::string> values;
};

class Statement
{
public:
  Statement(const std::string &text, const StcodeSymbols &symbols) : symbols(symbols)
  {
    std::istringstream in(text);
    std::string token;
    in >> name;
    // The colon is optional: "CULL:" and "CULL" name the same opcode.
    if (!name.empty() && name.back() == ':')
      name.pop_back();
    // The field that bare tokens go on filling: "r=10 10 10 8" gives r four values, and so does
    // writing "in=" four times.
    std::string last;
    while (in >> token)
    {
      const size_t eq = token.find('=');
      // A token without '=' can also be "vpr_const[0]", stored as field vpr_const with value "0".
      // The word "dest" is skipped, but only before the first field; after one it would count as a
      // further value.
      if (eq != std::string::npos)
      {
        last = token.substr(0, eq);
        fields[last].values.push_back(token.substr(eq + 1));
      }
      else if (token.rfind("vpr_const[", 0) == 0 && token.back() == ']')
        fields["vpr_const"].values.push_back(token.substr(10, token.size() - 11));
      else if (!last.empty())
        fields[last].values.push_back(token);
      else if (token != "dest")
        throw std::runtime_error("unexpected '" + token + "'");
    }
  }

  std::string name;

  int opcode() const
  {
    for (int op = 0; op < SHCOD_OPCODE_COUNT; op++)
      if (name == stcode_opcode_name(op))
        return op;
    throw std::runtime_error("unknown opcode '" + name + "'");
  }

  const std::vector<std::string> &values(const char *key, size_t count)
  {
    auto it = fields.find(key);
    if (it == fields.end())
      throw std::runtime_error(std::string("missing '") + key + "'");
    // A count of 0 accepts any number of values.
    if (count && it->second.values.size() != count)
      throw std::runtime_error(std::string("'") + key + "' takes " + std::to_string(count) + " values");
    // Asking for a field marks it as known to checkAllUsed, so each field an opcode takes has to
    // be read through here.
    used.push_back(key);
    return it->second.values;
  }

  // An operand: a number, or a name of the kind the role names.
  int operand(const char *key, StcodeRole role, int limit, size_t index = 0, size_t count = 1)
  {
    // The index must be below the number of values; a non-zero count makes sure of the number
    // first.
    const std::string &text = values(key, count)[index];
    int v = number_or_name(text, role);
    // The limit is inclusive, and resolved names are held to it just like typed numbers.
    if (v < 0 || v > limit)
      throw std::runtime_error(std::string("'") + key + "' " + text + " is out of range");
    return v;
  }

  // A float, or its raw bits as 0x followed by hex digits.
  uint32_t real(const char *key, size_t index, size_t count)
  {
    const std::string &text = values(key, count)[index];
    char *end = nullptr;
    // Tested before strtof, which reads hex as well: 0x3F800000 has to stay the bit pattern of 1.0
    // and not become the number 1065353216.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos)
      return uint32_t(strtoul(text.c_str(), &end, 16));
    const float f = strtof(text.c_str(), &end);
    // The whole text must be a number, so "0.5x" is refused.
    if (end == text.c_str() || *end)
      throw std::runtime_error(std::string("'") + key + "' needs a number");
    uint32_t u;
    // Copies the bits without converting: 0.5 gives 0x3F000000.
    memcpy(&u, &f, 4);
    return u;
  }

  int function(const char *key)
  {
    const std::string &text = values(key, 1)[0];
    // Case is ignored and the first three characters may be left out, so "BF_FADE_VAL" and
    // "fade_val" both match. Text that matches no name must be a number from 0 to 255.
    for (int id = 0; id < BF_COUNT; id++)
      if (strcasecmp(text.c_str(), bf_name(id)) == 0 || strcasecmp(text.c_str(), bf_name(id) + 3) == 0)
        return id;
    return operand(key, STR_VALUE, 0xFF);
  }

  void checkAllUsed() const
  {
    // Catches misspelt and surplus fields, so it makes sense only after all operands have been
    // read.
    for (const auto &f : fields)
      if (std::find(used.begin(), used.end(), f.first) == used.end())
        throw std::runtime_error("unknown field '" + f.first + "'");
  }

  // Doesn't mark the field as used.
  bool has(const char *key) const { return fields.count(key) != 0; }

private:
  const StcodeSymbols &symbols;
  std::map<std::string, Field> fields;
  std::vector<std::string> used;

  int number_or_name(const std::string &text, StcodeRole role)
  {
    char *end = nullptr;
    // Base 0 takes decimal, 0x hex and octal with a leading 0, so "010" is 8. Text not consumed to
    // its end is tried as a name.
    const long v = strtol(text.c_str(), &end, 0);
    if (end != text.c_str() && !*end)
      return int(v);
    int resolved = -1;
    // The operand's role decides which callback looks the name up; roles for neither kind of
    // variable accept numbers only.
    if (role == STR_GLOBAL || role == STR_GLOBALTEX)
      resolved = symbols.global(symbols.context, text);
    else if (role == STR_BLOCK4 || role == STR_BLOCK16 || role == STR_BLOCKTEX)
      resolved = symbols.block(symbols.context, text);
    else
      throw std::runtime_error("'" + text + "' is not a number");
    if (resolved < 0)
      throw std::runtime_error("unknown variable '" + text + "'");
    return resolved;
  }
};

void assemble(Statement &s, std::vector<uint32_t> &out)
{
  const int op = s.opcode();
  const StcodeOpInfo &info = stcode_op_info(op);
  if (info.illegal)
    throw std::runtime_error("'" + s.name + "' is not state code");
  const StcodeRole *role = info.role;
  switch (info.listing)
  {
    // The limits keep each operand within the bits meant for it. C++ doesn't fix the order in
    // which arguments are evaluated, so with two bad operands either one may be reported.
    case SLS_IND_OFS: out.push_back(stcode_ab(op, s.operand("ind", role[0], 0xFFF), s.operand("ofs", role[1], 0xFFF))); break;
    case SLS_VAR: out.push_back(stcode_ab(op, s.operand("reg", role[0], 0xFFF), s.operand("var_ofs", role[1], 0xFFF))); break;
    case SLS_REG: out.push_back(stcode_vw(op, s.operand("reg", role[0], 0xFFFF))); break;
    case SLS_CHANNEL:
      out.push_back(stcode_dlr(op, s.operand("dest", role[0], 0xFF), s.operand("src", role[1], 0xFF), s.operand("cc", STR_VALUE, 0xFF)));
      break;
    case SLS_ARITH:
      out.push_back(stcode_dlr(op, s.operand("dest", role[0], 0xFF), s.operand("left", role[1], 0xFF),
        s.operand("right", role[2], 0xFF)));
      break;
    case SLS_MAKE_VEC:
      out.push_back(stcode_dlr(op, s.operand("out", role[0], 0xFF), s.operand("r", role[1], 0xFF, 0, 4),
        s.operand("r", role[2], 0xFF, 1, 4)));
      // The first two components go into the opcode's word and the other two share this one: r=10
      // 10 10 8 gives 10 | 8 << 16 = 0x0008000A.
      out.push_back(uint32_t(s.operand("r", STR_REG1, 0xFFFF, 2, 4)) | uint32_t(s.operand("r", STR_REG1, 0xFFFF, 3, 4)) << 16);
      break;
    case SLS_IMM_REAL:
      out.push_back(stcode_vw(op, s.operand("reg", role[0], 0xFFFF)));
      out.push_back(s.real("val", 0, 1));
      break;
    case SLS_VAL: out.push_back(stcode_vw(op, s.operand("val", STR_VALUE, 0xFFFF))); break;
    case SLS_FOGCOLOR:
      // "-1" is picked out by its text because operand() refuses negative values.
      out.push_back(stcode_vw(op, s.values("val", 1)[0] == "-1" ? 0xFFFF : s.operand("val", STR_VALUE, 0xFFFF)));
      break;
    case SLS_GLOBTM: out.push_back(stcode_vw(op, s.operand("vpr_const", STR_VALUE, 0xFFFF))); break;
    case SLS_CALL:
    {
      const int func = s.function("func");
      // Inputs are optional. Their number goes into an 8-bit field of the first word and each
      // input then takes a word of its own, so four inputs make five words.
      const size_t n = s.has("in") ? s.values("in", 0).size() : 0;
      if (n > 0xFF)
        throw std::runtime_error("too many inputs");
      out.push_back(stcode_dlr(op, func, s.operand("out", role[1], 0xFF), int(n)));
      for (size_t k = 0; k < n; k++)
        out.push_back(uint32_t(s.operand("in", STR_REG1, 0xFFFF, k, 0)));
      break;
    }
    case SLS_VPR_ARRAY: out.push_back(stcode_ab(op, s.operand("reg", STR_VALUE, 0xFFF), s.operand("count", STR_VALUE, 0xFFF))); break;
    case SLS_IMM_VEC:
      out.push_back(stcode_vw(op, s.operand("reg", role[0], 0xFFFF)));
      for (size_t k = 0; k < 4; k++)
        out.push_back(s.real("val", k, 4));
      break;
    case SLS_BLEND: out.push_back(stcode_ab(op, s.operand("s", STR_VALUE, 0xFFF), s.operand("d", STR_VALUE, 0xFFF))); break;
    case SLS_STENCIL_ON:
      out.push_back(stcode_dlr(op, s.operand("func", STR_VALUE, 0xFF), s.operand("ref", STR_VALUE, 0xFF),
        s.operand("fail", STR_VALUE, 0xFF)));
      // The low half holds zfail and the high half pass: 1 and 3 give 0x00030001.
      out.push_back(uint32_t(s.operand("zfail", STR_VALUE, 0xFFFF)) | uint32_t(s.operand("pass", STR_VALUE, 0xFFFF)) << 16);
      break;
    case SLS_NONE: out.push_back(uint32_t(op)); break;
    case SLS_OPCODE: break;
  }
  s.checkAllUsed();
}
} // namespace

bool assemble_stcode_statement(const std::string &statement, const StcodeSymbols &symbols, std::vector<uint32_t> &words,
  std::string &error)
{
  try
  {
    Statement s(statement, symbols);
    // Words are collected apart and appended only on success, so a failed statement leaves the
    // caller's program as it was.
    std::vector<uint32_t> out;
    assemble(s, out);
    words.insert(words.end(), out.begin(), out.end());
    return true;
  }
  catch (const std::runtime_error &e)
  {
    error = "'" + statement + "': " + e.what();
    return false;
  }
}
