// The shader-dump compiler: builds a precompiled shader dump file, in the format the shaders module
// loads, from a data-block source of shader classes with state code and shader listings
// (README.md). Tests, fuzz corpora and the demo data make their dumps with it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Compiles source text; listing files named in it are read relative to baseFolder ("" for the
// working folder). On the first error answers false, leaves bytes empty and describes it in error.
bool compile_shader_dump(std::string_view source, const std::string &baseFolder, std::vector<uint8_t> &bytes,
  std::string &error);
// The same, throwing std::runtime_error with the description; for fixtures that must compile.
std::vector<uint8_t> compile_shader_dump(std::string_view source);

// Assembles one state-code statement ("NAME field=value ..."; README.md) into words; names in
// variable fields resolve through the two callbacks (-1: unknown). False with error set on failure.
struct StcodeSymbols
{
  int (*global)(void *context, const std::string &name);
  int (*block)(void *context, const std::string &name);
  void *context;
};
bool assemble_stcode_statement(const std::string &statement, const StcodeSymbols &symbols, std::vector<uint32_t> &words,
  std::string &error);

// Reads a source folder as one text: its "game.blk" first, then its other ".blk" files in name
// order. False with error set when a file can't be read; the second form throws std::runtime_error.
bool read_shader_source_folder(const std::string &folder, std::string &text, std::string &error);
std::string read_shader_source_folder(const std::string &folder);

// The dump with both shader-handle tables moved over its first non-empty state-code program: tables of a
// file may overlap, and a loader must not let a handle it makes change checked code.
std::vector<uint8_t> overlap_shader_handle_tables(std::vector<uint8_t> dump);
// Compiled sample dumps for the fuzz target's starting corpus; the number of files written.
int write_shader_dump_corpus(const char *folder);
// A small source with a lit class, a post-effect class, globals and both shader kinds; used by the
// corpus and by tests.
const char *shader_dump_sample_source();
