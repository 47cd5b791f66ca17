// A whole listing: the version line, then one statement per line; ";" and "//" start comments.
#include "asmStatement.h"

#include <shaderAsm.h>

#include <drv/mvu_shaderTokens.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace
{
// Turns a listing into words line by line: each line loses its comment and outer blanks, the first
// one left non-empty has to name the version, and later ones go to assemble_statement, which
// appends to the shared vector. Blank lines still count towards the reported line number. The
// first failing line ends the run, and the overload that returns the words throws that message.
std::string_view strip_line(std::string_view line)
{
  // npos is the largest size_t, so min gives the earlier marker, and npos only when neither
  // occurs.
  size_t cut = std::min(line.find(';'), line.find("//"));
  if (cut != std::string_view::npos)
    line = line.substr(0, cut);
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}
} // namespace

bool assemble_shader(std::string_view text, std::vector<uint32_t> &words, std::string &error)
{
  words.clear();
  std::optional<ShaderVersion> version;
  bool sawEnd = false;
  size_t lineNo = 0;
  while (!text.empty())
  {
    size_t eol = text.find('\n');
    std::string_view line = strip_line(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    lineNo++;
    if (line.empty())
      continue;
    std::string what;
    if (!version)
    {
      ShaderVersion v;
      if (!version_from_name(line, v))
        what = "expected a version (vs_1_1, vs_2_0, vs_3_0, ps_1_1 .. ps_1_4, ps_2_0)";
      else
      {
        version = v;
        words.push_back(version_token(v));
        continue;
      }
    }
    else
    {
      bool wasEnd = false;
      if (assemble_statement(line, *version, words, what, &wasEnd))
      {
        sawEnd |= wasEnd;
        continue;
      }
    }
    error = "line " + std::to_string(lineNo) + ": " + what;
    // Earlier statements have already appended words; dropping them keeps a partial shader from
    // the caller.
    words.clear();
    return false;
  }
  if (!version)
  {
    error = "no version line";
    return false;
  }
  if (!sawEnd)
    words.push_back(d3dsh::END_TOKEN);
  return true;
}

std::vector<uint32_t> assemble_shader(std::string_view text)
{
  std::vector<uint32_t> words;
  std::string error;
  if (!assemble_shader(text, words, error))
    throw std::runtime_error("shader assembly: " + error);
  return words;
}
