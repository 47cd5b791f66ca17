// Loading the dump: header tests, checks of offsets, counts, indices and state-code operands,
// lookups by name, the variant maps, and the dump's files through load_shader_dump.
#include "shaderTestDump.h"

#include <shaders/mvu_shStcodeOps.h>

#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <resFile/mvu_resFile.h>

using namespace shdump;
using ::testing::EndsWith;

namespace
{
// Builds the smallest dump: a 16-byte header and 112 zero bytes, room for 14 directory entries of
// 8 bytes. The size stored at byte 12 counts what follows the header, so it is 128 - 16 = 112.
std::vector<uint8_t> empty_dump()
{
  std::vector<uint8_t> bytes(128, 0);
  poke<uint32_t>(bytes, 0, MAGIC1);
  poke<uint32_t>(bytes, 4, MAGIC2);
  poke<uint32_t>(bytes, 8, VERSION);
  poke<uint32_t>(bytes, 12, 112);
  return bytes;
}

std::vector<uint8_t> sample() { return compile_shader_dump(shader_dump_sample_source()); }

// Byte position of a table's directory entry: an offset at +0 and a count at +4. Table 2, for
// example, is at 16 + 8 * 2 = 32. The offsets stored in the dump count from the start of the file,
// so the tests use them directly as positions in the vector.
size_t table_entry(int table) { return 16 + 8 * size_t(table); }
Ref table_ref(const std::vector<uint8_t> &b, int table) { return peek<Ref>(b, table_entry(table)); }

// The first class record of the sample ("postfx_fade" sorts before "simple_lit").
size_t lit_class(const std::vector<uint8_t> &b) { return table_ref(b, TAB_CLASSES).ofs + sizeof(Class); }
// Follows the class to its first dynamic variant and returns the offset of that variant's first
// pass, for the cases below to poke fields relative to it.
size_t lit_pass(const std::vector<uint8_t> &b)
{
  const Class c = peek<Class>(b, lit_class(b));
  return peek<DynVariant>(b, c.dynVariants.ofs).pass[0];
}

class DumpLoad : public ::testing::Test
{
protected:
  // shader_dump is shared by the whole process, so without this a loaded dump would stay visible
  // to the next test.
  void TearDown() override { shader_dump.clear(); }
};

// One way to spoil a good dump. The function edits the bytes in place and may also resize them;
// the name is printed when the expectation fails.
struct Damage
{
  const char *name;
  std::function<void(std::vector<uint8_t> &)> apply;
};
} // namespace

TEST_F(DumpLoad, HeaderAndDirectoryAloneLoadAndFindNothing)
{
  ASSERT_TRUE(load_dump_bytes(empty_dump()));
  EXPECT_EQ(shader_dump.classes.count, 0);
  EXPECT_FALSE(shader_dump.classes.data); // a count of 0 relocates nothing
  EXPECT_FALSE(find_shader_class("simple_lit"));
  EXPECT_EQ(get_shader_variable_id("fog_color"), -1);
  EXPECT_FALSE(set_shader_global_real(0, 1.f));
}

TEST_F(DumpLoad, WrongHeadersAreRefused)
{
  // Each case breaks one header rule. The payload size 113 disagrees with the 112 bytes present,
  // while the short file is consistent (100 - 16 = 84) and has to be refused because its directory
  // is cut off.
  const Damage cases[] = {
    {"magic VSPS", [](auto &b) { b[0] = 'X'; }},
    {"magic dump", [](auto &b) { b[7] = 'X'; }},
    {"version", [](auto &b) { poke<uint32_t>(b, 8, 0x31000000); }},
    {"payload size", [](auto &b) { poke<uint32_t>(b, 12, 113); }},
    {"short file", [](auto &b) { b.resize(100); poke<uint32_t>(b, 12, 84); }},
  };
  for (const Damage &d : cases)
  {
    std::vector<uint8_t> bytes = empty_dump();
    d.apply(bytes);
    EXPECT_FALSE(load_dump_bytes(bytes)) << d.name;
    EXPECT_FALSE(shader_dump.image) << d.name;
  }
  // A stream that ends early.
  std::vector<uint8_t> bytes = empty_dump();
  // The caller announces 128 bytes but the stream holds 120, so the read itself comes up short
  // although the header is valid.
  MemoryLoadStream stream(bytes.data(), 120);
  EXPECT_FALSE(shader_dump.load(stream, 128));
}

// Offsets, counts and indices that reach outside the file or its tables, and state code whose
// operands reach past the registers, globals or the variable block: the load fails, nothing is touched.
TEST_F(DumpLoad, OffsetsCountsIndicesAndOperandsOutsideAreRefused)
{
  // Every edit starts from the compiled sample and finds its target through the dump's own
  // offsets, so the cases survive a change in table positions. Literal distances such as +52 or
  // +56 are field positions within a record and must follow its layout.
  const Damage cases[] = {
    {"table offset past the end", [](auto &b) { poke<uint32_t>(b, table_entry(TAB_CLASSES), uint32_t(b.size())); }},
    {"table count past the end", [](auto &b) { poke<int32_t>(b, table_entry(TAB_VAR_NAMES) + 4, 1 << 28); }},
    {"negative count", [](auto &b) { poke<int32_t>(b, table_entry(TAB_STCODE) + 4, -1); }},
    {"negative registers", [](auto &b) { poke<int32_t>(b, table_entry(TAB_REGISTERS) + 4, -4); }},
    {"registers past any register number", [](auto &b) { poke<int32_t>(b, table_entry(TAB_REGISTERS) + 4, 0x10011); }},
    {"registers below the code's", [](auto &b) { poke<int32_t>(b, table_entry(TAB_REGISTERS) + 4, 12); }},
    {"unaligned state code", [](auto &b) {
       // The state-code table holds one 8-byte Ref per program, so +8 is the second program.
       // Moving its offset by one byte puts its 4-byte tokens off their alignment.
       const Ref t = table_ref(b, TAB_STCODE);
       Ref r = peek<Ref>(b, t.ofs + 8);
       r.ofs += 1;
       poke(b, t.ofs + 8, r);
     }},
    {"name without its end", [](auto &b) {
       // The first name now starts at the file's last byte, and that byte is made non-zero, so a
       // search for the terminator would run out of the file.
       const Ref t = table_ref(b, TAB_VAR_NAMES);
       poke<uint32_t>(b, t.ofs, uint32_t(b.size() - 1));
       b.back() = 'x';
     }},
    {"class name index", [](auto &b) { poke<int16_t>(b, lit_class(b) + 52, 7); }},
    {"class and name counts differ", [](auto &b) { poke<int32_t>(b, table_entry(TAB_CLASS_NAMES) + 4, 1); }},
    {"pass program index", [](auto &b) { poke<uint16_t>(b, lit_pass(b) + 4, 500); }},
    {"pass shader index", [](auto &b) { poke<uint16_t>(b, lit_pass(b), 3); }},
    {"variant's dynamic run outside the class's", [](auto &b) {
       // A variant refers to a stretch of its class's dynamic variants. Shifting the offset by 4
       // bytes leaves the run inside the file but no longer within the class's own records.
       const Class c = peek<Class>(b, lit_class(b));
       VariantCode v = peek<VariantCode>(b, c.variants.ofs);
       v.dynVariants.ofs += 4;
       poke(b, c.variants.ofs, v);
     }},
    {"variable block smaller than the code reads", [](auto &b) {
       const Class c = peek<Class>(b, lit_class(b));
       poke<int32_t>(b, c.variants.ofs + 56, 34); // spec_power ends at 36
     }},
    {"variable block past any offset", [](auto &b) {
       // Both neighbouring sizes get the largest 32-bit signed value, where adding even 1 in that
       // type would overflow.
       const Class c = peek<Class>(b, lit_class(b));
       poke<int32_t>(b, c.variants.ofs + 56, 0x7FFFFFFF);
       poke<int32_t>(b, c.variants.ofs + 60, 0x7FFFFFFF);
     }},
    {"binding of no class variable", [](auto &b) {
       const Class c = peek<Class>(b, lit_class(b));
       const VariantCode v = peek<VariantCode>(b, c.variants.ofs);
       poke<uint16_t>(b, v.varBindings.ofs, 9);
     }},
    {"texture read of a colour variable", [](auto &b) {
       // The pass holds a program index at +4, and that index selects an 8-byte Ref in the
       // state-code table. Token 9 of the program, 36 bytes in, is replaced; its position depends
       // on the sample's draw code, so editing that source can move it.
       const Ref program = peek<Ref>(b, table_ref(b, TAB_STCODE).ofs + 8 * peek<uint16_t>(b, lit_pass(b) + 4));
       poke<uint32_t>(b, program.ofs + 4 * 9, stcode_ab(SHCOD_GET_TEX, 16, 16)); // GET_TEX of spec_color
     }},
    {"texture read of a colour global", [](auto &b) {
       // The classes are sorted by name, so the record at the table's start is postfx_fade. Its
       // draw program's first token is made to fetch global 0 as a texture.
       const Class postfx = peek<Class>(b, table_ref(b, TAB_CLASSES).ofs);
       const uint32_t pass = peek<DynVariant>(b, postfx.dynVariants.ofs).pass[0];
       const Ref program = peek<Ref>(b, table_ref(b, TAB_STCODE).ofs + 8 * peek<uint16_t>(b, pass + 4));
       poke<uint32_t>(b, program.ofs, stcode_ab(SHCOD_GET_GTEX, 0, 0)); // fog_color
     }},
    {"byte code without its end token", [](auto &b) {
       // The count of a shader program's Ref is in bytes, so the end token fills the last four
       // bytes before ofs + count.
       const Ref t = table_ref(b, TAB_VPROG);
       const Ref code = peek<Ref>(b, t.ofs);
       poke<uint32_t>(b, code.ofs + uint32_t(code.count) - 4, 0);
     }},
    {"global map slot", [](auto &b) { poke<uint16_t>(b, table_ref(b, TAB_GLOBAL_MAP).ofs + 2, 60); }},
    {"capture read past the variable block", [](auto &b) {
       // The edited code is the dynamic variant's capture code, not a pass's draw program: its
       // operands must be checked too. The second token now reads at offset 0xFF0 = 4080 of the
       // variable block.
       const DynVariant d = peek<DynVariant>(b, peek<Class>(b, lit_class(b)).dynVariants.ofs);
       poke<uint32_t>(b, d.code.ofs + 4, stcode_ab(SHCOD_GET_VEC, 0xFF0, 0));
     }},
    {"capture of a global past the table", [](auto &b) {
       const DynVariant d = peek<DynVariant>(b, peek<Class>(b, lit_class(b)).dynVariants.ofs);
       poke<uint32_t>(b, d.code.ofs, stcode_ab(SHCOD_GET_GVEC, 60, 4));
     }},
    {"snapshot binding of no captured value", [](auto &b) {
       const DynVariant d = peek<DynVariant>(b, peek<Class>(b, lit_class(b)).dynVariants.ofs);
       poke<int32_t>(b, d.bindings.ofs + 4, 4);
     }},
    {"interval bounds past the end", [](auto &b) {
       // The interval table is redirected to a record made of the file's last 8 bytes: its first
       // four give the offset of the bounds, its last byte their number.
       poke<int32_t>(b, table_entry(TAB_INTERVALS) + 4, 1);
       poke<uint32_t>(b, table_entry(TAB_INTERVALS), uint32_t(b.size() - 8));
       poke<uint32_t>(b, b.size() - 8, uint32_t(b.size() - 4));
       b[b.size() - 1] = 3; // three bounds from 4 bytes before the end
     }},
  };
  for (const Damage &d : cases)
  {
    std::vector<uint8_t> bytes = sample();
    // Loading the intact sample first shows that the refusal comes from the damage alone. It also
    // leaves classes in place, so the zero count below proves that a failed load drops the earlier
    // dump.
    ASSERT_TRUE(load_dump_bytes(bytes));
    d.apply(bytes);
    EXPECT_FALSE(load_dump_bytes(bytes)) << d.name;
    EXPECT_EQ(shader_dump.classes.count, 0) << d.name;
  }
}

TEST_F(DumpLoad, NamesAreFoundByUnsignedBytes)
{
  // "\xC3\xA9clat" sorts after every ASCII name when bytes are unsigned.
  load_dump_source("name:t=\"a\"; name:t=\"m\"; name:t=\"z\"; name:t=\"\xC3\xA9" "clat\"; name:t=\"\x7F\"\n"
                   "class{ name:t=\"\xC3\xA9t\xC3\xA9\"; } class{ name:t=\"b\"; } class{ name:t=\"\xE2\x82\xAC\"; }\n");
  // Unsigned order is a, m, z, 0x7F, 0xC3. As a signed char 0xC3 would be -61 and sort before "a",
  // and a binary search comparing that way would miss names.
  ASSERT_EQ(shader_dump.varNames.count, 5);
  const char *const eclat = "\xC3\xA9" "clat"; // split: "\xA9c" would be one escape
  EXPECT_STREQ(shader_dump.varNames.data[4], eclat);
  const char *names[] = {"a", "m", "z", "\x7F", eclat};
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(get_shader_variable_id(names[i]), i) << i;
  // The absent names fall before, between and after the stored ones; "\xC3" is only the beginning
  // of a stored name and "zz" extends one.
  for (const char *absent : {"", "A", "n", "\xC3", "\xFF", "zz"})
    EXPECT_EQ(get_shader_variable_id(absent), -1) << absent;
  // The source lists the classes out of order, and comparing the name of the class found shows
  // that the lookup lands on the right record, not merely on some record.
  EXPECT_STREQ(find_shader_class("\xE2\x82\xAC")->name, "\xE2\x82\xAC");
  EXPECT_STREQ(find_shader_class("\xC3\xA9t\xC3\xA9")->name, "\xC3\xA9t\xC3\xA9");
  EXPECT_STREQ(find_shader_class("b")->name, "b");
  EXPECT_FALSE(find_shader_class("\xC3\xA9t"));
}

TEST_F(DumpLoad, SearchFindsEveryEntryOfSortedTablesOfEverySize)
{
  std::vector<std::string> storage;
  // Names are b, d, f and so on, leaving a free letter on both sides of each. For n = 3 the names
  // are b, d, f and the misses are a, c, e, g, so both ends and every gap are searched.
  for (int n = 1; n <= 9; n++)
  {
    storage.clear();
    for (int i = 0; i < n; i++)
      storage.push_back(std::string(1, char('b' + 2 * i)));
    // The pointers are taken only after storage has stopped growing, because push_back can move
    // the strings and leave earlier c_str() results dangling.
    std::vector<const char *> names;
    for (const std::string &s : storage)
      names.push_back(s.c_str());
    for (int i = 0; i < n; i++)
    {
      EXPECT_EQ(find_sorted_name(names.data(), n, names[size_t(i)]), i) << n;
      const std::string between(1, char('c' + 2 * i));
      EXPECT_EQ(find_sorted_name(names.data(), n, between.c_str()), -1) << n;
    }
    EXPECT_EQ(find_sorted_name(names.data(), n, "a"), -1);
  }
}

TEST_F(DumpLoad, VariantMaps)
{
  // The length counts both halves: keys 2, 5, 9, then values 7, 8, 9. Key 5 is at index 1, so its
  // value is at 3 + 1 = 4, which holds 8.
  const uint16_t exact[] = {2, 5, 9, 7, 8, 9};
  EXPECT_EQ(variant_map_find_exact(exact, 6, 5), 8);
  EXPECT_EQ(variant_map_find_exact(exact, 6, 2), 7);
  EXPECT_EQ(variant_map_find_exact(exact, 6, 9), 9);
  for (int absent : {6, 1, 10})
    EXPECT_EQ(variant_map_find_exact(exact, 6, absent), VARIANT_NOT_FOUND) << absent;
  // The bounds 0, 4, 8 are followed by the values 1, 2, 3. Key 7 lies in the interval starting at
  // 4 and gives 2; the last bound still belongs to that interval, so 8 gives 2 as well and 9 finds
  // nothing.
  const uint16_t interval[] = {0, 4, 8, 1, 2, 3};
  const int expected[][2] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 2}, {9, VARIANT_NOT_FOUND}};
  for (const auto &e : expected)
    EXPECT_EQ(variant_map_find_interval(interval, 6, e[0]), e[1]) << e[0];
  // A single bound encloses no interval, so even a key equal to it finds nothing.
  const uint16_t one[] = {3, 1};
  EXPECT_EQ(variant_map_find_interval(one, 2, 3), VARIANT_NOT_FOUND);
  // Kind 1 indexes the table with the key, so key 1 gives 6. Kind 0 returns the key itself: 17
  // comes back although the table has two entries.
  const uint16_t direct[] = {4, 6};
  EXPECT_EQ(variant_map_find(1, direct, 2, 1), 6);
  EXPECT_EQ(variant_map_find(0, direct, 2, 17), 17);
}

TEST_F(DumpLoad, LevelsAndTheirFiles)
{
  EXPECT_EQ(shader_level_from_ps_mask(15), 4);
  EXPECT_EQ(shader_level_from_ps_mask(7), 3);
  EXPECT_EQ(shader_level_from_ps_mask(3), 2);
  EXPECT_EQ(shader_level_from_ps_mask(1), 1);
  EXPECT_EQ(shader_level_from_ps_mask(0), 0);
  const char *suffixes[] = {"ps11", "ps11", "ps13", "ps14", "ps20"};
  for (int level = 0; level <= 4; level++)
    EXPECT_STREQ(shader_level_suffix(level), suffixes[level]);
  EXPECT_FALSE(shader_level_suffix(5));

  add_base_path("");
  // An output stream does not create folders, so the writes below would fail silently without this
  // one.
  std::filesystem::create_directories("dumps");
  const std::vector<uint8_t> bytes = sample();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it.
  std::ofstream("dumps/game.ps14.shdump.bin", std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
    std::streamsize(bytes.size()));
  // Cleared first so that the check after the load proves the load itself raised the flag.
  shader_globals_changed = false;
  EXPECT_TRUE(load_shader_dump("dumps/game", 3));
  EXPECT_TRUE(shader_globals_changed);
  EXPECT_TRUE(find_shader_class("simple_lit"));

  // Level 4 asks for the ps20 file, which this test has not written: there is no fallback to the
  // ps14 file beside it.
  EXPECT_THAT(mvu::fatal_text_of([] { load_shader_dump("dumps/game", 4); }),
    EndsWith("Precompiled shader file 'dumps/game.ps20.shdump.bin' not found - recompile shaders!"));
  // Only the first 100 bytes are written, so the file is found but refused, and the fatal text is
  // the one about the version.
  std::ofstream("dumps/game.ps11.shdump.bin", std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), 100);
  EXPECT_THAT(mvu::fatal_text_of([] { load_shader_dump("dumps/game", 0); }),
    EndsWith("Invalid 'dumps/game.ps11.shdump.bin' version - recompile shaders!"));
}

TEST_F(DumpLoad, TimePhase)
{
  set_shader_time(2500000);
  // The phase is the fraction of the period passed: 2500000 / 1000000 = 2.5 gives 0.5, and adding
  // the offset 250000 gives 2.75, so 0.75. A period of 0 yields 0.
  EXPECT_EQ(get_shader_time_phase(1000000, 0), 0.5f);
  EXPECT_EQ(get_shader_time_phase(0, 12345), 0.f);
  EXPECT_EQ(get_shader_time_phase(1000000, 250000), 0.75f);
  set_shader_time(-250000);
  // A negative time keeps its sign in the remainder: the phase is -0.25, not wrapped to 0.75.
  EXPECT_EQ(get_shader_time_phase(1000000, 0), -0.25f);
  advance_shader_time(-1);
  EXPECT_EQ(get_shader_time(), -250001);
  // The time is global and TearDown does not reset it.
  set_shader_time(0);
}

TEST_F(DumpLoad, ModuleSwitches)
{
  EXPECT_TRUE(get_shaders_use_state_blocks());
  set_shaders_use_state_blocks(false);
  EXPECT_FALSE(get_shaders_use_state_blocks());
  // Put back to the value found at the start, since the switch outlives the test.
  set_shaders_use_state_blocks(true);
  const char *name = "levels/a.bin";
  set_shader_load_file_name(name);
  // Both sides are const char pointers, so this compares addresses, not text. The caller's string
  // must therefore outlive its use as the file name.
  EXPECT_EQ(get_shader_load_file_name(), name); // borrowed, not copied
  set_shader_load_file_name(nullptr);
  EXPECT_FALSE(get_current_lightmap(0));
  EXPECT_EQ(get_shaders_ps_level(), 255);
}

// Init pairs, texture captures and arrays read from snapshots, on a source of their own.
TEST_F(DumpLoad, InitPairsAndSnapshotReadsAreChecked)
{
  const char *source = R"(registers:i=16
global{ name:t="env"; type:t="texture"; }
global{ name:t="fade"; type:t="real"; }
class{ name:t="c"
  var{ name:t="t"; type:t="texture"; }
  variant{ bind:t="t"; blockSize:i=32; init{ ofs:i=16; code:i=59; } init{ ofs:i=0; code:i=11; }
    dyn{ pass{ draw{ op:t="GET_GTEX: reg=0 var_ofs=env"; op:t="VPR_ARRAY: reg=8 count=2"; } }
      capture{ op:t="GET_GREAL src=fade target=0"; op:t="GET_GTEX src=env target=0"; op:t="VPR_ARRAY src=8 target=8"; } }
  }
}
)";
  std::vector<uint8_t> good = compile_shader_dump(source);
  ASSERT_TRUE(load_dump_bytes(good));
  // These records are read from the intact dump, and their offsets hold for every copy of it,
  // since the cases overwrite bytes without moving anything.
  const Class c = peek<Class>(good, table_ref(good, TAB_CLASSES).ofs);
  const VariantCode v = peek<VariantCode>(good, c.variants.ofs);
  const DynVariant d = peek<DynVariant>(good, c.dynVariants.ofs);
  // The block is 32 bytes. The colour's 16 bytes at offset 16 just fit, while from 17 they would
  // end at 33; the texture's 8 bytes from 28 would end at 36.
  const std::vector<Damage> cases = {
    {"colour init past the block", [&](auto &b) { poke<int32_t>(b, v.initCode.ofs, 17); }},
    {"texture init past the block", [&](auto &b) { poke<int32_t>(b, v.initCode.ofs + 8, 28); }}, // 8 bytes from 28
    {"texture global captured as a real", [&](auto &b) { poke<uint32_t>(b, d.code.ofs, stcode_ab(SHCOD_GET_GREAL, 0, 0)); }},
    {"texture global bound to another value", [&](auto &b) {
       // Binding records are 8 bytes, so +8 and +12 are the two fields of the second one. The
       // capture is changed along with it, so that the mismatch lies in what the draw program
       // receives.
       poke<uint32_t>(b, d.code.ofs + 4, stcode_ab(SHCOD_GET_GREAL, 0, 0));
       poke<int32_t>(b, d.bindings.ofs + 8, 0); // env's binding at fade's real
       poke<int32_t>(b, d.bindings.ofs + 12, 4);
     }},
  };
  for (size_t k = 0; k < cases.size(); k++)
  {
    std::vector<uint8_t> bytes = good;
    cases[k].apply(bytes);
    EXPECT_FALSE(load_dump_bytes(bytes)) << cases[k].name;
  }
  // Records are packed and read at any alignment: init pairs moved two bytes on still load.
  std::vector<uint8_t> moved = good;
  VariantCode shifted = v;
  shifted.initCode.ofs += 2;
  poke(moved, c.variants.ofs, shifted);
  // Two init pairs of 8 bytes are copied. They are taken from the untouched dump because the
  // ranges overlap: a forward copy within one buffer would read bytes it had already overwritten.
  std::copy_n(good.begin() + v.initCode.ofs, 16, moved.begin() + shifted.initCode.ofs);
  ASSERT_TRUE(load_dump_bytes(moved));
  // The cast makes a copy, since the macro binds its arguments by reference and a field of a
  // packed record may be misaligned.
  EXPECT_EQ(int(shader_dump.classes.data[0].variants[0].initCode[1].ofs), 0);
  // The array's binding moved before the others: the draw program's array would read a real.
  std::vector<uint8_t> bytes = good;
  const GlobalVarBinding first = peek<GlobalVarBinding>(bytes, d.bindings.ofs), last = peek<GlobalVarBinding>(bytes, d.bindings.ofs + 16);
  // Confirms that the third record is the array's, which names no global and carries -1, before it
  // changes places with the first.
  ASSERT_EQ(last.global, -1);
  poke(bytes, d.bindings.ofs, last);
  poke(bytes, d.bindings.ofs + 16, first);
  EXPECT_FALSE(load_dump_bytes(bytes));
}
