// Bad level dumps: every count, offset and index is checked, include paths stay in the dump's folder,
// include cycles are fatal, and a failed load leaves no texture, pack, occluder or client result behind.
#include "binDumpFixture.h"

#include <testing/mvu_testing.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>

#include <functional>
#include <gmock/gmock.h>

using namespace leveltest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
const uint32_t TAG_TEX = level_tag('\0', 'T', 'E', 'X');
const uint32_t TAG_FRT = level_tag('\0', 'F', 'R', 'T');

// One malformed dump. The writer callback appends its bad section after the good prefix, so the
// load has things to undo by the time it fails.
struct BadCase
{
  // Printed on failure, and also searched for the word "scene" by the test, which then makes the
  // scene reader fail. Keep that word out of the labels of other cases.
  const char *what;
  std::function<void(LevelDumpWriter &)> write;
};

// Builds a payload of bare 32-bit words. A negative field is given as its two's complement, so
// 0xFFFFFFFB stands for -5.
std::vector<uint8_t> u32s(std::initializer_list<uint32_t> values)
{
  std::vector<uint8_t> out;
  for (uint32_t v : values)
    put_u32(out, v);
  return out;
}

// Builds a payload that opens with a well-formed string, so that the words after it are the part
// under test.
std::vector<uint8_t> string_then(const std::string &s, std::initializer_list<uint32_t> values)
{
  std::vector<uint8_t> out;
  put_string(out, s);
  for (uint32_t v : values)
    put_u32(out, v);
  return out;
}

// The labels tell which field is wrong. In the first case the string claims 1000 bytes while only
// four more follow its length. In the element size case 0xFFFFFFF4 is -12. Index 3 is the first
// one past the pack, which SetUp fills with three textures.
const BadCase BAD_CASES[] = {
  {"string longer than its section", [](LevelDumpWriter &w) { w.section(TAG_TEX, u32s({1000, 0})); }},
  {"negative string length", [](LevelDumpWriter &w) { w.section(level_tag('\0', 'I', 'N', 'C'), u32s({0xFFFFFFFB, 0})); }},
  {"texture of size 0", [](LevelDumpWriter &w) { w.section(TAG_TEX, string_then("bad/t0", {0})); }},
  {"pack index past the pack", [](LevelDumpWriter &w) { w.texturePack("badpack.dtbp", {0, 3}); }},
  {"negative pack index", [](LevelDumpWriter &w) { w.texturePack("badpack.dtbp", {-1}); }},
  {"pack count into the next section's index 4", [](LevelDumpWriter &w) { w.section(level_tag('T', 'E', 'X', 'P'), string_then("badpack.dtbp", {2, 0})); }},
  {"negative pack count", [](LevelDumpWriter &w) { w.section(level_tag('T', 'E', 'X', 'P'), string_then("badpack.dtbp", {0xFFFFFFFF})); }},
  {"second texture pack", [](LevelDumpWriter &w) {
     // Both indices are valid in the three-texture pack, so neither section is wrong by itself. It
     // is the second pack in one dump that has to be refused.
     w.texturePack("badpack.dtbp", {0});
     w.texturePack("badpack.dtbp", {1});
   }},
  {"negative shared count", [](LevelDumpWriter &w) { w.section(level_tag('s', 'T', 'X', 'P'), u32s({0x80000000})); }},
  {"occluder count past its section", [](LevelDumpWriter &w) { w.section(level_tag('O', 'C', 'C', 'L'), u32s({0, 1000, 12, 0})); }},
  {"occluder array past its section",
   [](LevelDumpWriter &w) { w.section(level_tag('O', 'C', 'C', 'L'), u32s({0, 1, 12, 1000000, 2, 0, 0, 0, 0, 0, 0})); }},
  {"negative occluder element size",
   [](LevelDumpWriter &w) { w.section(level_tag('O', 'C', 'C', 'L'), u32s({0, 1, 0xFFFFFFF4, 1, 2, 0, 0, 0, 0, 0, 0})); }},
  {"include climbing out of the folder (the target exists)", [](LevelDumpWriter &w) { w.include(".d/../../outside.inc"); }},
  {"include of an absolute path", [](LevelDumpWriter &w) { w.include("/etc/passwd"); }},
  {"include of a backslash root", [](LevelDumpWriter &w) { w.include("\\root.bin"); }},
  {"include of a drive path", [](LevelDumpWriter &w) { w.include("C:/x.bin"); }},
  {"include that does not open", [](LevelDumpWriter &w) { w.include(".missing"); }},
  {"client section refused by its handler", [](LevelDumpWriter &w) { w.section(level_tag('N', 'O', 'P', 'E'), {}); }},
  {"scene the reader cannot make", [](LevelDumpWriter &w) { w.scene(level_tag('E', 'N', 'V', 'I'), {}); }},
};

class LevelDumpFaults : public LevelDumpTest
{
protected:
  // The base SetUp must run first, because file() builds its paths from the folder name that is
  // set there.
  void SetUp() override
  {
    LevelDumpTest::SetUp();
    TexPackWriter pack;
    for (int i = 0; i < 3; i++)
      pack.add("badpk/t" + std::to_string(i), with_texture_footer(sample_dds(), TextureFileInfo()));
    ASSERT_TRUE(pack.save(file("badpack.dtbp").c_str()));
    // The dumps name the pack without a folder, so the client has to point the loader at the test
    // folder.
    client.folder = dir;
    // An include suffix is joined to the dump's path, so the climbing case becomes
    // "<dir>/bad.bin.d/../../outside.inc". This folder must exist for that path to resolve; the
    // two steps up then lead to the working directory.
    std::filesystem::create_directories(file("bad.bin.d"));
    // The include target is a well-formed file that really exists, so a refusal cannot be put down
    // to a missing or broken file.
    LevelDumpWriter outside(false);
    outside.end();
    EXPECT_TRUE(outside.save("outside.inc"));
    client.handlers.add(TAG_FRT, &tracers);
    client.handlers.add(level_tag('N', 'O', 'P', 'E'), &refusing);
    refusing.answer = false;
  }

  // A texture, a scene, occluders and a client section, all to be undone when the load fails.
  static void write_prefix(LevelDumpWriter &w)
  {
    w.texture("bad/own", sample_dds());
    w.scene(level_tag('\0', 'S', 'C', 'N'), scene_section_payload(SCENE_FIRST_VERSIONED, 0, {}));
    LevelOccluder o;
    o.vertices = {0, 0, 0};
    w.occluders({o});
    w.section(TAG_FRT, {1});
  }

  // Holds only if the load ran with dump id 5 and both unloadedIds lists were empty before it:
  // ElementsAre(5) accepts exactly one unload, so a missing one and a second one both fail.
  void expect_undone(const char *what)
  {
    for (const char *name : {"bad/own", "badpk/t0", "badpk/t1", "badpk/t2"})
      EXPECT_EQ(texmgr_find(name), BAD_TEXTUREID) << what << ": " << name;
    // Handles leave this set when the loader removes the occluder list, so an empty set means that
    // the prefix's occluders were taken back.
    EXPECT_TRUE(sink.live.empty()) << what;
    EXPECT_THAT(client.unloadedIds, ElementsAre(5)) << what;
    EXPECT_THAT(tracers.unloadedIds, ElementsAre(5)) << what;
  }

  RecordingHandler tracers, refusing;
};
} // namespace

// These cases must end in a null result, unlike the read errors and include cycles below, which
// are fatal. Each case gets a new dump with the same prefix, and the fixture's client and handlers
// are used again.
TEST_F(LevelDumpFaults, BadSectionsFailTheLoadAndUndoEverything)
{
  for (const BadCase &c : BAD_CASES)
  {
    LevelDumpWriter w(true, 1);
    write_prefix(w);
    c.write(w);
    w.end();
    // The previous case left its 5 in both lists, and expect_undone wants exactly one entry.
    client.unloadedIds.clear();
    tracers.unloadedIds.clear();
    // The flag holds for the whole load, so the first scene asked for, which is the prefix's own,
    // already comes back null.
    reader.failNext = std::string(c.what).find("scene") != std::string::npos;
    EXPECT_EQ(load_binary_dump(save("bad.bin", w).c_str(), client, 5, nullptr), nullptr) << c.what;
    // createScene does not lower the flag itself; left up, it would make the prefix fail in the
    // cases that follow.
    reader.failNext = false;
    expect_undone(c.what);
  }
}

// The indices and a texture's bytes are read as counted, so a count past the file meets the end of
// the file.
TEST_F(LevelDumpFaults, TextureCountsPastTheFileEndInTheStreamsReadError)
{
  // Claims 0x7FFFFFFF indices and supplies two.
  const std::vector<uint8_t> packCount = string_then("badpack.dtbp", {0x7FFFFFFF, 0, 1});
  const std::vector<uint8_t> sharedCount = u32s({1000, 0, 0});
  const std::vector<uint8_t> textureBytes = string_then("bad/t1", {100000, 0, 0});
  const struct
  {
    uint32_t tag;
    // Only a reference, so the payloads are named vectors that outlive the table.
    const std::vector<uint8_t> &payload;
  } cases[] = {{level_tag('T', 'E', 'X', 'P'), packCount}, {level_tag('s', 'T', 'X', 'P'), sharedCount}, {TAG_TEX, textureBytes}};
  for (const auto &c : cases)
  {
    LevelDumpWriter w(true, 1);
    write_prefix(w);
    // No end section is written: the bad section is the last thing in the file, so an overlong
    // read meets the end of the file and not further sections.
    w.section(c.tag, c.payload);
    client.unloadedIds.clear();
    tracers.unloadedIds.clear();
    const std::string path = save("bad.bin", w);
    EXPECT_THAT(mvu::fatal_text_of([&] { load_binary_dump(path.c_str(), client, 5, nullptr); }),
      HasSubstr("LoadException(\"read error\""));
    expect_undone("count past the file");
  }
}

TEST_F(LevelDumpFaults, TextureSlotCountsTheFileCannotHoldGiveNull)
{
  // One count is negative, the other is 1073741824 slots in a dump that holds nothing but its end
  // section.
  for (int slots : {-1, 1 << 30})
  {
    LevelDumpWriter w(true, slots);
    w.end();
    EXPECT_EQ(load_binary_dump(save("slots.bin", w).c_str(), client, -1, nullptr), nullptr) << slots;
  }
}

TEST_F(LevelDumpFaults, IncludesMayNestToTheLimitButNoFurther)
{
  // Writes a main dump and a straight chain of depth includes, and returns the main path. Every
  // suffix is joined to the main dump's path: ".d2" inside chain.bin.d1 means chain.bin.d2, not
  // chain.bin.d1.d2.
  auto write_chain = [&](int depth) {
    LevelDumpWriter main;
    write_prefix(main);
    main.include(".d1");
    main.end();
    for (int k = 1; k <= depth; k++)
    {
      LevelDumpWriter inc(false);
      // The last file includes nothing, so the chain stops at exactly the requested depth.
      if (k < depth)
        inc.include(".d" + std::to_string(k + 1));
      inc.section(TAG_FRT, {uint8_t(k)});
      inc.end();
      save("chain.bin.d" + std::to_string(k), inc);
    }
    return save("chain.bin", main);
  };
  BinaryDump *dump = load_binary_dump(write_chain(DUMP_MAX_INCLUDE_DEPTH).c_str(), client, 5, nullptr);
  ASSERT_TRUE(dump);
  // One section from the prefix and one from each include: with the limit of 16 named in the fatal
  // text below, that makes 17.
  EXPECT_EQ(tracers.loaded.size(), size_t(DUMP_MAX_INCLUDE_DEPTH) + 1);
  // The good load has to be taken down completely before the next one, since its live texture,
  // occluders and recorded ids would make expect_undone fail.
  unload_binary_dump(dump, false);
  client.unloadDump(5);
  client.unloadedIds.clear();
  tracers.unloadedIds.clear();

  const std::string path = write_chain(DUMP_MAX_INCLUDE_DEPTH + 1);
  EXPECT_THAT(mvu::fatal_text_of([&] { load_binary_dump(path.c_str(), client, 5, nullptr); }), HasSubstr("nested deeper than 16"));
  expect_undone("too deep");
}

TEST_F(LevelDumpFaults, SelfIncludesAndCyclesAreFatalAndUndone)
{
  LevelDumpWriter self;
  write_prefix(self);
  self.include("");
  self.end();
  const std::string selfPath = save("self.bin", self);
  // The message must name the file that is entered again, which here is the dump itself.
  EXPECT_THAT(mvu::fatal_text_of([&] { load_binary_dump(selfPath.c_str(), client, 5, nullptr); }), HasSubstr("include cycle through '" + selfPath + "'"));
  expect_undone("self");

  client.unloadedIds.clear();
  tracers.unloadedIds.clear();
  // The main dump is not part of this loop: it includes .1, which includes .2, which includes .1
  // again. The message therefore has to name cyc.bin.1 and not cyc.bin.
  LevelDumpWriter main, one(false), two(false);
  write_prefix(main);
  main.include(".1");
  main.end();
  one.include(".2");
  one.end();
  two.include(".1");
  two.end();
  save("cyc.bin.1", one);
  save("cyc.bin.2", two);
  const std::string cycPath = save("cyc.bin", main);
  EXPECT_THAT(mvu::fatal_text_of([&] { load_binary_dump(cycPath.c_str(), client, 5, nullptr); }), HasSubstr("include cycle through '" + cycPath + ".1'"));
  expect_undone("cycle");
}
