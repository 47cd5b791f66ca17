// One statement of a listing (an instruction, "end", ".word" data or a comment block) as byte-code words.
#pragma once
#include "asmTables.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the statement's words; false with a message (no line number) on error. *wasEnd tells an "end".
bool assemble_statement(std::string_view line, ShaderVersion version, std::vector<uint32_t> &out, std::string &error,
  bool *wasEnd = nullptr);
