// Tables of the shader assembler: versions, instructions per version, register names and modifier names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct ShaderVersion
{
  bool pixel = false;
  uint32_t number = 0; // major << 8 | minor
};

uint32_t version_token(ShaderVersion version);
bool version_from_token(uint32_t token, ShaderVersion &version);
bool version_from_name(std::string_view name, ShaderVersion &version);
std::string version_name(ShaderVersion version);
// Instruction tokens carry their parameter count from version 2.0 on; 1.x relative addressing has no extra token.
inline bool has_lengths(ShaderVersion version) { return version.number >= 0x200; }

struct VersionRange
{
  uint16_t vsMin, vsMax, psMin, psMax; // a minimum of 0: not in that kind of shader
  bool contains(ShaderVersion version) const;
};

enum class Form : uint8_t
{
  Plain,      // optional destination, then the sources
  Comparison, // as Plain, with a comparison suffix kept in the control bits
  Dcl,        // declaration token, then the declared register
  Def,        // constant register, four floats
  DefI,       // integer constant register, four integers
  DefB,       // boolean constant register, one boolean
};

struct InstrInfo
{
  uint32_t opcode;
  uint32_t control; // fixed control bits (texldp, texldb), in place
  const char *name;
  Form form;
  uint8_t dsts;
  uint8_t srcs;
  VersionRange versions;
};

const InstrInfo *find_instruction(std::string_view name, bool comparison, ShaderVersion version);
const InstrInfo *find_instruction(uint32_t opcode, uint32_t control, ShaderVersion version);
bool instruction_name_exists(std::string_view name);

struct RegisterName
{
  const char *name;
  uint32_t type;
  int fixedNumber;     // -1: the number is written after the name
  uint32_t numberBase; // c2048.. live in their own register types
  VersionRange versions;
};

// By name ("oPos", "c") and the written number; null when the version has no such register.
const RegisterName *find_register(std::string_view name, bool hasNumber, uint32_t number, ShaderVersion version);
const RegisterName *find_register(uint32_t type, uint32_t number, ShaderVersion version);
bool register_name_exists(std::string_view name);

// Suffix and prefix names; the lookups answer -1 for unknown text.
extern const char *const USAGE_NAMES[14];
int find_usage(std::string_view name);
const char *sampler_type_name(uint32_t type);
int find_sampler_type(std::string_view name);
const char *comparison_name(uint32_t comparison);
int find_comparison(std::string_view name);
const char *shift_name(uint32_t shiftField);
int find_shift(std::string_view name); // the four-bit field
const char *result_mod_name(uint32_t bit);
int find_result_mod(std::string_view name);

struct SourceModName
{
  const char *prefix;
  const char *suffix;
};
const SourceModName *source_mod_name(uint32_t mod);
int find_source_mod(std::string_view prefix, std::string_view suffix);

bool equal_no_case(std::string_view a, std::string_view b);
