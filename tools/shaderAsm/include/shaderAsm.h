// Assembler and disassembler of Direct3D 9 shader byte code (vs_1_1, vs_2_0, vs_3_0, ps_1_1..ps_1_4, ps_2_0) in
// the published assembly syntax. Tests and data tools write shader words with it and compare listings; it knows
// the token format and each version's instruction set, not the register limits or rules of a device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Listing syntax, one statement per line, ";" or "//" starting a comment:
//   ps_1_4                               the version line comes first
//   mad_x2_sat r0.xyz, r1_bx2, 1-c0.w, -t0   result modifiers and shifts on the mnemonic; write masks and
//                                        swizzles (xyzw or rgba; a short swizzle repeats its last letter)
//   +mov r0.w, r1                        co-issue (ps_1_x); "(!p0.x) add ..." predicates (vs_3_0)
//   dcl_texcoord1 v3 / dcl_2d s0         usage with index, or sampler type; c[a0.x + 4], o[aL + 1]
//   def c0, 1, 0.5, 0x7fc00000, -0       floats, or raw bits in hex; defi, defb true
//   comment 0x1234, 5 / .word 0x0000005f  comment blocks and raw data words; "end" closes the program

// Turns a listing into byte-code words, closing it with the end token unless the listing has "end".
// On the first error answers false, leaves words empty and puts "line N: what" into error.
bool assemble_shader(std::string_view text, std::vector<uint32_t> &words, std::string &error);

// The same, throwing std::runtime_error with that message; for fixtures that must assemble.
std::vector<uint32_t> assemble_shader(std::string_view text);

// A listing, one statement per line ending in "\n", that assembles back to the same words when they hold an end
// token. Words that do not form an instruction of the version are listed as ".word" data, and the first such
// problem (or a missing end token) is described in *problem when given; it is left empty otherwise.
std::string disassemble_shader(const uint32_t *words, size_t count, std::string *problem = nullptr);
inline std::string disassemble_shader(const std::vector<uint32_t> &words, std::string *problem = nullptr)
{
  return disassemble_shader(words.data(), words.size(), problem);
}
