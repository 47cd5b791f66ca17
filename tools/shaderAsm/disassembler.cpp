// Byte-code words to a listing. Each instruction's line is assembled again and compared with its words, so
// whatever the listing cannot express exactly comes out as ".word" data instead of a wrong line.
#include "asmStatement.h"

#include <shaderAsm.h>

#include <drv/mvu_shaderTokens.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace d3dsh;

namespace
{
// Walks the words from the version token on and writes a line for each instruction, comment and
// end. Disassembler::run starts an InstructionReader at each instruction; the reader throws
// Failure when something does not fit, and run then writes those words as data and resumes at the
// next likely start. The first problem is the one reported, while the listing still goes on to the
// last word.
std::string hex(uint32_t word)
{
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08x", word);
  return text;
}

std::string word_list(const uint32_t *words, size_t count)
{
  std::string text;
  for (size_t k = 0; k < count; k++)
    text += (k ? ", " : "") + hex(words[k]);
  return text;
}

const char COMPONENTS[] = "xyzw";

// Each component takes two bits, the lowest pair first: 0x1B gives ".wzyx". The identity yields no
// text and a replicated component a single letter, so 0 becomes ".x".
std::string swizzle_text(uint32_t swizzle)
{
  if (swizzle == SWIZZLE_IDENTITY)
    return {};
  if (swizzle == swizzle_replicate(swizzle & 3))
    return std::string(".") + COMPONENTS[swizzle & 3];
  std::string text = ".";
  for (int k = 0; k < 4; k++)
    text += COMPONENTS[swizzle >> (2 * k) & 3];
  return text;
}

// An empty string means the full mask, which needs no suffix; nullopt means no component at all,
// which has no written form. Mask 5 gives ".xz".
std::optional<std::string> mask_text(uint32_t mask)
{
  if (mask == WRITE_ALL)
    return std::string();
  if (mask == 0)
    return std::nullopt;
  std::string text = ".";
  for (int k = 0; k < 4; k++)
    if (mask & (1u << k))
      text += COMPONENTS[k];
  return text;
}

// to_chars writes the shortest text that reads back as the same float, so 0x3f800000 becomes "1".
// Infinities and NaNs are written as their bits.
std::string float_text(uint32_t bits)
{
  float value;
  std::memcpy(&value, &bits, 4);
  if (!std::isfinite(value))
    return hex(bits);
  char text[32];
  auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

// Abandons a single instruction, not the listing; the text ends up both in the reported problem
// and behind the .word line.
struct Failure
{
  std::string why;
};

// Reads one instruction's operands and writes its line.
class InstructionReader
{
public:
  InstructionReader(const uint32_t *words, size_t count, size_t pos, ShaderVersion version)
    : words(words), count(count), pos(pos), version(version)
  {}

  std::string line();
  // Valid only after line() has returned: next is 0 until then, and the subtraction would wrap.
  size_t used() const { return next - pos; }

private:
  const uint32_t *words;
  size_t count, pos, next = 0;
  ShaderVersion version;

  uint32_t peek() const
  {
    // The limit is the end of the whole input, not of this instruction, so a read can run into the
    // next one; line() finds that out later through its length and word comparisons.
    if (next >= count)
      throw Failure{"instruction runs past the end"};
    return words[next];
  }
  uint32_t take()
  {
    uint32_t word = peek();
    next++;
    return word;
  }
  std::string registerText(uint32_t token);
  std::string dstText();
  std::string srcText();
  std::string declSuffix(uint32_t decl);
};

// Can consume a further word: from 2.0 on the relative address token directly follows its operand,
// so call this right after taking the operand token. Number 5 of REG_CONST relative to a0.x reads
// "c[a0.x + 5]".
std::string InstructionReader::registerText(uint32_t token)
{
  uint32_t number = token & REG_NUMBER_MASK;
  const RegisterName *reg = find_register(reg_type_of(token), number, version);
  if (!reg)
    throw Failure{"register type " + std::to_string(reg_type_of(token)) + " is not one of " + version_name(version)};
  std::string text = reg->name;
  uint32_t shown = number + reg->numberBase;
  if (!(token & RELATIVE_BIT))
    return reg->fixedNumber < 0 ? text + std::to_string(shown) : text;
  std::string rel = "a0.x";
  if (has_lengths(version))
  {
    uint32_t relToken = take();
    const RegisterName *relReg = find_register(reg_type_of(relToken), relToken & REG_NUMBER_MASK, version);
    if (!relReg)
      throw Failure{"bad relative address token"};
    uint32_t swizzle = relToken >> SWIZZLE_SHIFT & 0xFF;
    rel = relReg->name;
    if (relReg->fixedNumber < 0)
      rel += std::to_string(relToken & REG_NUMBER_MASK);
    // Bare aL stands for swizzle 0 here, so any other swizzle on it has to be spelled out. The
    // identity is written as ".xyzw" because swizzle_text would return nothing for it.
    if (relReg->type != REG_LOOP || swizzle != 0)
      rel += swizzle == SWIZZLE_IDENTITY ? ".xyzw" : swizzle_text(swizzle);
  }
  return text + "[" + rel + (shown ? " + " + std::to_string(shown) : "") + "]";
}

std::string InstructionReader::dstText()
{
  uint32_t token = take();
  std::string text = registerText(token);
  std::optional<std::string> mask = mask_text(token >> WRITEMASK_SHIFT & 15);
  if (!mask)
    throw Failure{"empty write mask"};
  return text + *mask;
}

// The modifier surrounds the register and the swizzle comes last: modifier 3 on c0 with x
// replicated gives "-c0_bias.x".
std::string InstructionReader::srcText()
{
  uint32_t token = take();
  const SourceModName *mod = source_mod_name(token >> SRCMOD_SHIFT & 15);
  if (!mod)
    throw Failure{"unknown source modifier"};
  std::string reg = registerText(token);
  return mod->prefix + reg + mod->suffix + swizzle_text(token >> SWIZZLE_SHIFT & 0xFF);
}

std::string InstructionReader::declSuffix(uint32_t decl)
{
  uint32_t usage = decl & DCL_USAGE_MASK, index = decl >> DCL_INDEX_SHIFT & 15, type = decl >> DCL_SAMPLER_SHIFT & 15;
  std::string text;
  // All fields zero is ambiguous: in a vertex shader it is written as "_position", in a pixel
  // shader as no suffix. Usage 5 with index 2 gives "_texcoord2".
  if (usage || index || (!version.pixel && !type))
  {
    if (usage >= std::size(USAGE_NAMES))
      throw Failure{"unknown usage " + std::to_string(usage)};
    text += std::string("_") + USAGE_NAMES[usage] + (index ? std::to_string(index) : "");
  }
  if (type)
  {
    const char *name = sampler_type_name(type);
    if (!name)
      throw Failure{"unknown sampler type " + std::to_string(type)};
    text += std::string("_") + name;
  }
  return text;
}

std::string InstructionReader::line()
{
  next = pos;
  uint32_t token = take();
  if (token & PARAM_BIT)
    throw Failure{"parameter token where an instruction is expected"};
  uint32_t control = token & CONTROL_MASK;
  const InstrInfo *info = find_instruction(token & OPCODE_MASK, control, version);
  if (!info)
    throw Failure{"no instruction " + std::to_string(token & OPCODE_MASK) + " in " + version_name(version)};
  std::string mnemonic = info->name, operands, predicate;
  if (info->form == Form::Comparison)
    mnemonic += std::string("_") + comparison_name(control >> CONTROL_SHIFT);
  if (info->form == Form::Dcl)
    mnemonic += declSuffix(take());
  auto add = [&operands](const std::string &text) { operands += (operands.empty() ? " " : ", ") + text; };
  if (info->dsts)
  {
    // Only peeked, because dstText takes the token itself, and the shift and result modifier bits
    // in it belong to the mnemonic rather than the operand.
    uint32_t dst = peek();
    add(dstText());
    uint32_t shift = dst >> DSTSHIFT_SHIFT & 15, mods = dst >> RESMOD_SHIFT & 15;
    if (shift)
    {
      const char *name = shift_name(shift);
      if (!name)
        throw Failure{"unknown shift " + std::to_string(shift)};
      mnemonic += std::string("_") + name;
    }
    // Each set bit adds its own suffix, lowest first, so 3 gives "_sat_pp". Bit 8 has no name and
    // rejects the instruction.
    for (uint32_t bit = 1; bit < 16; bit <<= 1)
      if (mods & bit)
      {
        const char *name = result_mod_name(bit);
        if (!name)
          throw Failure{"unknown result modifier"};
        mnemonic += std::string("_") + name;
      }
  }
  // The predicate stands before the mnemonic in the text but between destination and sources in
  // the words, so it has to be read at this point.
  if (token & PREDICATED_BIT)
    predicate = "(" + srcText() + ") ";
  for (int k = 0; k < info->srcs; k++)
    add(srcText());
  if (info->form == Form::Def)
    for (int k = 0; k < 4; k++)
      add(float_text(take()));
  if (info->form == Form::DefI)
    for (int k = 0; k < 4; k++)
      add(std::to_string(int32_t(take())));
  if (info->form == Form::DefB)
  {
    uint32_t value = take();
    add(value == 0 ? "false" : value == 1 ? "true" : std::to_string(int32_t(value)));
  }
  std::string text = std::string(token & COISSUE_BIT ? "+" : "") + predicate + mnemonic + operands;

  // The length field leaves out the instruction token itself: a destination and two plain sources
  // use 4 words and store 3.
  if (has_lengths(version) && used() - 1 != (token & LENGTH_MASK) >> LENGTH_SHIFT)
    throw Failure{"length field does not match the operands"};
  std::vector<uint32_t> again;
  std::string error;
  // Catches set bits that no step above looked at. The size test has to precede std::equal, which
  // would otherwise compare beyond this instruction and possibly beyond the input.
  if (!assemble_statement(text, version, again, error) || again.size() != used() ||
      !std::equal(again.begin(), again.end(), words + pos))
    throw Failure{"words that no statement gives"};
  return text;
}

class Disassembler
{
public:
  Disassembler(const uint32_t *words, size_t count) : words(words), count(count) {}
  std::string run(std::string &problem);

private:
  const uint32_t *words;
  size_t count;
  std::string out, problem;

  void note(const std::string &text)
  {
    // Later problems often follow from the first, so that one is kept.
    if (problem.empty())
      problem = text;
  }
  void raw(size_t from, size_t n, const std::string &why)
  {
    out += ".word " + word_list(words + from, n) + (why.empty() ? "" : " ; " + why) + "\n";
  }
  size_t resync(size_t pos, ShaderVersion version) const;
  size_t comment(size_t pos);
};

// Where the next instruction may start after words that did not form one.
size_t Disassembler::resync(size_t pos, ShaderVersion version) const
{
  // Starting one past pos guarantees progress even on a bad word. A length of 3 at word 10 resumes
  // at 14, cut to the input's end; 1.x code, or a stray parameter token, skips ahead to the next
  // word without PARAM_BIT.
  size_t end = pos + 1;
  if (has_lengths(version) && !(words[pos] & PARAM_BIT))
    end += std::min<size_t>((words[pos] & LENGTH_MASK) >> LENGTH_SHIFT, count - end);
  else
    while (end < count && (words[end] & PARAM_BIT))
      end++;
  return end;
}

size_t Disassembler::comment(size_t pos)
{
  size_t n = (words[pos] & COMMENT_LENGTH_MASK) >> COMMENT_LENGTH_SHIFT;
  // Compared by subtraction, which cannot wrap because pos is below count; a claimed length beyond
  // the input turns the rest into data.
  if (n > count - pos - 1)
  {
    note("comment runs past the end");
    raw(pos, count - pos, "comment runs past the end");
    return count;
  }
  out += "comment" + std::string(n ? " " : "") + word_list(words + pos + 1, n) + "\n";
  return pos + 1 + n;
}

std::string Disassembler::run(std::string &problemOut)
{
  ShaderVersion version;
  // Testing count first keeps words[0] from being read on empty input. Without a known version no
  // instruction can be looked up, so everything becomes one .word line.
  if (count == 0 || !version_from_token(words[0], version))
  {
    note(count ? "unknown version token " + hex(words[0]) : "no words");
    if (count)
      raw(0, count, "");
    problemOut = problem;
    return out;
  }
  out += version_name(version) + "\n";
  size_t pos = 1;
  bool ended = false;
  while (pos < count && !ended)
  {
    uint32_t token = words[pos];
    if (token == END_TOKEN)
    {
      out += "end\n";
      ended = true;
      pos++;
    }
    else if (token == (token & (COMMENT_LENGTH_MASK | OPCODE_MASK)) && (token & OPCODE_MASK) == OP_COMMENT)
      pos = comment(pos);
    else
    {
      InstructionReader reader(words, count, pos, version);
      try
      {
        // If line() throws, nothing has been appended and pos has not moved, so the handler can
        // write the same words as data.
        out += reader.line() + "\n";
        pos += reader.used();
      }
      catch (const Failure &failure)
      {
        size_t end = resync(pos, version);
        note(failure.why + " at word " + std::to_string(pos));
        raw(pos, end - pos, failure.why);
        pos = end;
      }
    }
  }
  // Words left after the end token are kept as data, eight to a line: 20 words give lines of 8, 8
  // and 4. Without an end token pos has already reached count and nothing is written.
  for (size_t k = pos; k < count; k += 8)
    raw(k, std::min<size_t>(8, count - k), "");
  if (!ended)
    note("no end token");
  problemOut = problem;
  return out;
}
} // namespace

// The listing is returned even when there was a problem; a non-null problem string is overwritten,
// and is empty if all went well.
std::string disassemble_shader(const uint32_t *words, size_t count, std::string *problem)
{
  std::string ignored;
  return Disassembler(words, count).run(problem ? *problem : ignored);
}
