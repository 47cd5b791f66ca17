// Parses one statement of the assembly syntax and encodes it.
#include "asmStatement.h"

#include <drv/mvu_shaderTokens.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

using namespace d3dsh;

namespace
{
// Carries a message from any depth of the parser to assemble_statement, which catches it. It does
// not derive from std::exception, so handlers for that type would miss it.
struct AsmError
{
  std::string text;
};

[[noreturn]] void fail(std::string text) { throw AsmError{std::move(text)}; }

bool is_word_char(char ch) { return std::isalnum((unsigned char)ch) || ch == '_'; }

// A forward-only reader over text it does not own. peek, take, atEnd, word and item skip spaces
// first; peekHere, span, letters and digits do not. That difference is what makes a register's
// number, bracket, mask and swizzle stick to its name.
struct Cursor
{
  std::string_view s;
  size_t i = 0;

  void skipSpace()
  {
    while (i < s.size() && std::isspace((unsigned char)s[i]))
      i++;
  }
  bool atEnd()
  {
    skipSpace();
    return i >= s.size();
  }
  char peek()
  {
    skipSpace();
    return i < s.size() ? s[i] : '\0';
  }
  char peekHere() const { return i < s.size() ? s[i] : '\0'; }
  bool take(char ch)
  {
    if (peek() != ch)
      return false;
    i++;
    return true;
  }
  void expect(char ch, const char *what)
  {
    if (!take(ch))
      fail(std::string("expected ") + what);
  }
  // May return an empty view, which callers have to check where something is required.
  template <class Pred> std::string_view span(Pred pred)
  {
    size_t start = i;
    while (i < s.size() && pred(s[i]))
      i++;
    return s.substr(start, i - start);
  }
  std::string_view word()
  {
    skipSpace();
    return span(is_word_char);
  }
  std::string_view letters()
  {
    return span([](char ch) { return std::isalpha((unsigned char)ch) != 0; });
  }
  std::string_view digits()
  {
    return span([](char ch) { return std::isdigit((unsigned char)ch) != 0; });
  }
  std::string_view item() // a number up to the next separator
  {
    skipSpace();
    return span([](char ch) { return ch != ',' && !std::isspace((unsigned char)ch); });
  }
};

// Succeeds only if the whole text is one number that fits T. "12z" fails, as does a bare "0x",
// which is read as decimal and stops at the x. A minus sign fails for unsigned types.
template <class T> bool parse_int(std::string_view text, T &value)
{
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
  {
    text.remove_prefix(2);
    base = 16;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

uint32_t parse_u32(std::string_view text)
{
  uint32_t value = 0;
  if (!parse_int(text, value))
    fail("bad number '" + std::string(text) + "'");
  return value;
}

// A float literal, or "0x" and the raw bits.
uint32_t parse_float_bits(std::string_view text)
{
  // "1.0" and "0x3f800000" give the same token; the raw form can also express bit patterns that
  // have no decimal spelling.
  uint32_t bits = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return parse_u32(text);
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    fail("bad float '" + std::string(text) + "'");
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Negative values keep their two's complement bits, so -1 becomes 0xFFFFFFFF.
uint32_t parse_i32(std::string_view text)
{
  int32_t value = 0;
  if (!parse_int(text, value))
    fail("bad integer '" + std::string(text) + "'");
  return uint32_t(value);
}

uint32_t parse_bool(std::string_view text)
{
  if (text == "true")
    return 1;
  if (text == "false")
    return 0;
  // Other integers pass through unchanged: 5 stays 5 and is not reduced to 1.
  return parse_i32(text);
}

int component_of(char ch)
{
  switch (std::tolower((unsigned char)ch))
  {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

uint32_t parse_mask(std::string_view text)
{
  uint32_t mask = 0;
  int last = -1;
  for (char ch : text)
  {
    int comp = component_of(ch);
    // Components must be in ascending order without repeats: "xz" gives 1 | 4 = 5, while "zx" and
    // "xx" fail. An unknown letter yields -1, which is not above the initial last either, so this
    // one test catches it too.
    if (comp <= last)
      fail("bad write mask '." + std::string(text) + "'");
    mask |= 1u << comp;
    last = comp;
  }
  return mask;
}

// One to four components; the last one fills the rest.
uint32_t parse_swizzle(std::string_view text)
{
  if (text.empty() || text.size() > 4)
    fail("bad swizzle '." + std::string(text) + "'");
  uint32_t swizzle = 0;
  int comp = 0;
  for (size_t k = 0; k < 4; k++)
  {
    // Past the end of the text the assignment is skipped and comp keeps its last value. "xy" is
    // read as x, y, y, y and gives 0x54, two bits per component from the lowest up.
    if (k < text.size() && (comp = component_of(text[k])) < 0)
      fail("bad swizzle '." + std::string(text) + "'");
    swizzle |= uint32_t(comp) << (2 * k);
  }
  return swizzle;
}

struct Operand
{
  uint32_t token = 0;
  std::optional<uint32_t> relative; // the address token of 2.0 and later
};

// Parses one statement per object, as the cursor only moves forward. Errors leave through fail().
class StatementParser
{
public:
  StatementParser(std::string_view line, ShaderVersion version) : c{line}, version(version) {}

  void parse(std::vector<uint32_t> &out, bool &wasEnd);

private:
  Cursor c;
  ShaderVersion version;

  std::string versionName() const { return version_name(version); }
  void parseRegister(Operand &op, uint32_t writeOrSwizzle, bool isDst);
  void parseRelative(Operand &op, uint32_t &number);
  Operand parseDst();
  Operand parseSrc();
  void parseNumbers(std::vector<uint32_t> &out, size_t count, uint32_t (*parse)(std::string_view));
  // The address token must directly follow the register token it belongs to.
  static void push(std::vector<uint32_t> &params, const Operand &op)
  {
    params.push_back(op.token);
    if (op.relative)
      params.push_back(*op.relative);
  }
};

// Entered just after '['. Takes the offset on either side of the register, as in [a0.x + 2] or [2
// + a0.x], but not on both. The offset is added to number, so c3[a0.x + 2] ends up with register
// number 5.
void StatementParser::parseRelative(Operand &op, uint32_t &number)
{
  uint32_t offset = 0;
  bool offsetFirst = std::isdigit((unsigned char)c.peek());
  if (offsetFirst)
  {
    offset = parse_u32(c.digits());
    c.expect('+', "'+' in relative address");
  }
  c.skipSpace();
  std::string_view name = c.letters(), digits = c.digits();
  uint32_t relNumber = digits.empty() ? 0 : parse_u32(digits);
  const RegisterName *reg = find_register(name, !digits.empty(), relNumber, version);
  if (!reg || (reg->type != REG_ADDR && reg->type != REG_LOOP))
    fail("relative address must use a0 or aL");
  if (reg->fixedNumber >= 0)
    relNumber = reg->fixedNumber;
  // Zero selects x in all four places, so leaving out the swizzle means the same as ".x".
  uint32_t swizzle = 0;
  if (c.peekHere() == '.')
  {
    c.i++;
    swizzle = parse_swizzle(c.letters());
  }
  if (!offsetFirst && c.take('+'))
  {
    c.skipSpace();
    offset = parse_u32(c.digits());
  }
  c.expect(']', "']'");
  number += offset;
  op.token |= RELATIVE_BIT;
  // Versions with instruction lengths get a separate address token. The others have just the
  // relative bit in the register token, so a0.x is the only address they can express.
  if (has_lengths(version))
    op.relative = src_param(reg->type, relNumber, swizzle);
  else if (reg->type != REG_ADDR || relNumber != 0 || swizzle != 0)
    fail("relative address of " + versionName() + " is a0.x");
}

void StatementParser::parseRegister(Operand &op, uint32_t fields, bool isDst)
{
  c.skipSpace();
  std::string_view name = c.letters(), digits = c.digits();
  if (name.empty())
    fail("expected a register");
  uint32_t number = digits.empty() ? 0 : parse_u32(digits);
  bool hasNumber = !digits.empty();
  if (c.peekHere() == '[')
  {
    c.i++;
    parseRelative(op, number);
    // c[a0.x] has no digits before the bracket but still counts as numbered, with number 0 plus
    // any offset.
    hasNumber = true;
  }
  // Looked up after the brackets, since the entry found depends on the final number.
  const RegisterName *reg = find_register(name, hasNumber, number, version);
  if (!reg)
  {
    std::string text(name);
    text += digits;
    fail(register_name_exists(name) ? "register " + text + " is not one of " + versionName()
                                    : "unknown register '" + text + "'");
  }
  // A fixed number replaces whatever was written. Otherwise the number is stored relative to the
  // entry's base: with a base of 100, 103 becomes 3. The token is ORed in because parseRelative
  // may already have set a bit.
  uint32_t regNumber = reg->fixedNumber >= 0 ? uint32_t(reg->fixedNumber) : number - reg->numberBase;
  op.token |= isDst ? dst_param(reg->type, regNumber, fields) : src_param(reg->type, regNumber, fields);
}

Operand StatementParser::parseDst()
{
  Operand op;
  parseRegister(op, 0, true);
  // No mask means all components are written; a dot without letters after it is an error.
  uint32_t mask = WRITE_ALL;
  if (c.peekHere() == '.')
  {
    c.i++;
    std::string_view text = c.letters();
    if (text.empty())
      fail("bad write mask");
    mask = parse_mask(text);
  }
  op.token |= mask << WRITEMASK_SHIFT;
  return op;
}

Operand StatementParser::parseSrc()
{
  std::string_view prefix;
  if (c.take('-'))
    prefix = "-";
  else if (c.take('!'))
    prefix = "!";
  else if (c.peek() == '1')
  {
    // Register names start with a letter, so a leading 1 can only begin the "1-" prefix.
    c.i++;
    c.expect('-', "'-' after '1'");
    prefix = "1-";
  }
  Operand op;
  parseRegister(op, 0, false);
  std::string suffix;
  uint32_t swizzle = SWIZZLE_IDENTITY;
  bool haveSwizzle = false;
  // Takes a suffix and a swizzle in either order, at most one of each. Anything else ends the
  // operand and is left for the caller to judge.
  for (;;)
  {
    if (c.peekHere() == '_' && suffix.empty())
    {
      c.i++;
      suffix = "_" + std::string(c.span(is_word_char));
    }
    else if (c.peekHere() == '.' && !haveSwizzle)
    {
      c.i++;
      // letters only: a suffix may follow the swizzle
      swizzle = parse_swizzle(c.letters());
      haveSwizzle = true;
    }
    else
      break;
  }
  // Prefix and suffix are looked up as a pair, because the token has one modifier field for both.
  // A pair without an entry is rejected even if each half is valid alone.
  int mod = find_source_mod(prefix, suffix);
  if (mod < 0)
    fail("unknown source modifier '" + std::string(prefix) + suffix + "'");
  op.token |= swizzle << SWIZZLE_SHIFT | uint32_t(mod) << SRCMOD_SHIFT;
  return op;
}

void StatementParser::parseNumbers(std::vector<uint32_t> &out, size_t count, uint32_t (*parse)(std::string_view))
{
  for (size_t k = 0; k < count; k++)
  {
    // The first number needs a comma as well, so an operand must come before the list.
    c.expect(',', "','");
    out.push_back(parse(c.item()));
  }
}

struct Suffixes
{
  int comparison = 0;
  int shift = 0;
  uint32_t resultMods = 0;
  uint32_t decl = 0;
  // Set by shifts and result modifiers, which need a destination; comparisons and declaration
  // suffixes leave it false.
  bool any = false;
};

// Tries the text as a sampler type, then as a usage with an optional trailing index: "texcoord3"
// splits into "texcoord" and 3, and "texcoord" alone gets index 0. False means neither matched,
// and the caller then tries it as a result modifier.
bool parse_decl_suffix(std::string_view text, Suffixes &sfx)
{
  int type = find_sampler_type(text);
  if (type > 0)
  {
    sfx.decl |= uint32_t(type) << DCL_SAMPLER_SHIFT;
    return true;
  }
  size_t cut = text.size();
  while (cut > 0 && std::isdigit((unsigned char)text[cut - 1]))
    cut--;
  int usage = find_usage(text.substr(0, cut));
  if (usage < 0)
    return false;
  uint32_t index = cut < text.size() ? parse_u32(text.substr(cut)) : 0;
  if (index > 15)
    fail("usage index above 15");
  sfx.decl |= uint32_t(usage) | index << DCL_INDEX_SHIFT;
  return true;
}

Suffixes parse_suffixes(std::string_view rest, bool isDcl)
{
  Suffixes sfx;
  while (!rest.empty())
  {
    // Searching from 1 skips the part's own underscore: "_sat_x2" gives "sat" and leaves "_x2" for
    // the next round.
    size_t cut = rest.find('_', 1);
    std::string_view part = rest.substr(1, cut == std::string_view::npos ? std::string_view::npos : cut - 1);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut);
    int value;
    if (isDcl && parse_decl_suffix(part, sfx))
      continue;
    // A second comparison or shift matches no branch and ends in the error, whereas result
    // modifiers accumulate.
    if (!isDcl && sfx.comparison == 0 && (value = find_comparison(part)) > 0)
      sfx.comparison = value;
    else if (!isDcl && sfx.shift == 0 && (value = find_shift(part)) > 0)
      sfx.shift = value, sfx.any = true;
    else if ((value = find_result_mod(part)) > 0)
      sfx.resultMods |= uint32_t(value), sfx.any = true;
    else
      fail("unknown modifier '_" + std::string(part) + "'");
  }
  return sfx;
}

// Handles raw ".word" data, then "end" and "comment", then ordinary instructions. Parameters are
// gathered before the instruction token is built, since that token may have to contain their
// count.
void StatementParser::parse(std::vector<uint32_t> &out, bool &wasEnd)
{
  if (c.take('.'))
  {
    if (c.word() != "word")
      fail("unknown directive");
    do
      out.push_back(parse_u32(c.item()));
    while (c.take(','));
    if (!c.atEnd())
      fail("unexpected text after .word");
    return;
  }
  bool coissue = c.take('+');
  std::optional<Operand> predicate;
  if (c.take('('))
  {
    // Read as a source operand, so a modifier such as '!' and a swizzle are accepted.
    predicate = parseSrc();
    if (reg_type_of(predicate->token) != REG_PREDICATE)
      fail("a predicate must be a p register");
    c.expect(')', "')'");
  }
  std::string_view mnemonic = c.word();
  if (mnemonic.empty())
    fail("expected an instruction");
  // These two are encoded here and do not go through the instruction table.
  if (mnemonic == "end" || mnemonic == "comment")
  {
    if (coissue || predicate)
      fail("no modifiers on " + std::string(mnemonic));
    if (mnemonic == "end")
    {
      out.push_back(END_TOKEN);
      wasEnd = true;
    }
    else
    {
      std::vector<uint32_t> data;
      if (!c.atEnd())
        do
          data.push_back(parse_u32(c.item()));
        while (c.take(','));
      out.push_back(comment_token(uint32_t(data.size())));
      out.insert(out.end(), data.begin(), data.end());
    }
    if (!c.atEnd())
      fail("unexpected text after " + std::string(mnemonic));
    return;
  }

  // The part before the first underscore is the instruction name; the rest are suffixes, which
  // "dcl" reads as declaration details.
  size_t cut = mnemonic.find('_');
  std::string base(mnemonic.substr(0, cut));
  Suffixes sfx = parse_suffixes(cut == std::string_view::npos ? std::string_view() : mnemonic.substr(cut), base == "dcl");
  const InstrInfo *info = find_instruction(base, sfx.comparison > 0, version);
  if (!info)
    fail(instruction_name_exists(base) ? "'" + std::string(mnemonic) + "' is not an instruction of " + versionName()
                                       : "unknown instruction '" + std::string(mnemonic) + "'");
  if (sfx.any && info->dsts == 0)
    fail("'" + std::string(mnemonic) + "' has no destination to modify");
  if (coissue && !(version.pixel && !has_lengths(version)))
    fail("co-issue '+' is only in ps_1_x");

  // Filled in token order: declaration, destination, predicate, sources, numbers. The predicate is
  // written first in the text but follows the destination here.
  std::vector<uint32_t> params;
  if (info->form == Form::Dcl)
    params.push_back(PARAM_BIT | sfx.decl);
  if (info->dsts)
  {
    Operand dst = parseDst();
    dst.token |= sfx.resultMods << RESMOD_SHIFT | uint32_t(sfx.shift) << DSTSHIFT_SHIFT;
    push(params, dst);
  }
  if (predicate)
    push(params, *predicate);
  for (int k = 0; k < info->srcs; k++)
  {
    // Only the first source of an instruction without a destination has no comma before it.
    if (k > 0 || info->dsts)
      c.expect(',', "','");
    push(params, parseSrc());
  }
  switch (info->form)
  {
    case Form::Def: parseNumbers(params, 4, parse_float_bits); break;
    case Form::DefI: parseNumbers(params, 4, parse_i32); break;
    case Form::DefB: parseNumbers(params, 1, parse_bool); break;
    default: break;
  }
  if (!c.atEnd())
    fail("unexpected text '" + std::string(c.s.substr(c.i)) + "'");

  uint32_t token = info->opcode | info->control | uint32_t(sfx.comparison) << CONTROL_SHIFT;
  if (coissue)
    token |= COISSUE_BIT;
  if (predicate)
    token |= PREDICATED_BIT;
  if (has_lengths(version))
  {
    if (params.size() > LENGTH_MASK >> LENGTH_SHIFT)
      fail("too many parameter tokens");
    // Counts the parameter tokens without the instruction token itself: "add r0, r1, r2" has
    // length 3, and a relative operand with its own address token adds one.
    token |= uint32_t(params.size()) << LENGTH_SHIFT;
  }
  out.push_back(token);
  out.insert(out.end(), params.begin(), params.end());
}
} // namespace

bool assemble_statement(std::string_view line, ShaderVersion version, std::vector<uint32_t> &out, std::string &error,
  bool *wasEnd)
{
  // Tokens are collected apart from out, so a failed statement leaves out and *wasEnd as they
  // were.
  std::vector<uint32_t> words;
  bool end = false;
  try
  {
    StatementParser(line, version).parse(words, end);
  }
  catch (const AsmError &e)
  {
    error = e.text;
    return false;
  }
  out.insert(out.end(), words.begin(), words.end());
  if (wasEnd)
    *wasEnd = end;
  return true;
}
