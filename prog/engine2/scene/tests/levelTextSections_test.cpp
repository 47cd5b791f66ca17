// Sections of the level text that carry a file the build made: the file's bytes under the tag, after
// the scene and the collision, named from the written level's folder; and the entries the writer refuses.
#include "binDumpFixture.h"

#include <dataBlock/mvu_dataBlock.h>
#include <scene/mvu_rayTracerSection.h>

#include <levelText.h>

#include <gmock/gmock.h>

#include <fstream>
#include <stdexcept>

using namespace leveltest;

namespace
{
// With collision:b=yes, this one floor quad yields one scene record and one ray-tracer section
// ahead of the files. That is why expectLandThenGrass counts one reader record but three handled
// sections for two section blocks.
const char *const NODE = R"(collision:b=yes
texture{ name:t="t"; size:i=4; }
material{ name:t="m"; class:t="level_lightmap"; texture:t="t" }
node{ name:t="floor"; material:t="m"; quad{ p:p3=0, 0, 0; p:p3=0, 0, 1; p:p3=1, 0, 1; p:p3=1, 0, 0; } }
)";

DataBlock parse(const std::string &text)
{
  // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns a
  // value. A text that fails to parse is reported and the block is still returned.
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(text.data(), int(text.size()), "level text"));
  return b;
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before anything reads it. An empty vector still creates the file, with no
  // bytes in it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

class LevelTextSections : public LevelDumpTest
{
protected:
  void SetUp() override
  {
    LevelDumpTest::SetUp();
    write_file(file("land.bin"), land);
    write_file(file("grass.bin"), grass);
    // One handler serves all three tags, so handler.loaded is a single sequence and the order of
    // sections with different tags can be checked.
    for (uint32_t tag : {uint32_t(RAYTRACER_SECTION_TAG), level_tag('h', 'm', 'a', 'p'), level_tag('g', 'r', 's', 'L')})
      client.handlers.add(tag, &handler);
  }
  void TearDown() override
  {
    // A test that loads nothing leaves dump null, and this call then gets null.
    unload_binary_dump(dump, false);
    LevelDumpTest::TearDown();
  }

  // The size is asserted before the entries are indexed. A failed ASSERT leaves only this helper,
  // so the calling test goes on after it.
  void expectLandThenGrass(const std::string &level)
  {
    dump = load_binary_dump(level.c_str(), client, 0, nullptr);
    ASSERT_TRUE(dump);
    ASSERT_EQ(reader.records.size(), 1u);
    ASSERT_EQ(handler.loaded.size(), 3u);
    EXPECT_EQ(handler.loaded[0].tag, uint32_t(RAYTRACER_SECTION_TAG));
    EXPECT_EQ(handler.loaded[1].tag, level_tag('h', 'm', 'a', 'p'));
    EXPECT_EQ(handler.loaded[1].payload, land);
    EXPECT_EQ(handler.loaded[2].tag, level_tag('g', 'r', 's', 'L'));
    EXPECT_EQ(handler.loaded[2].payload, grass);
  }

  // Odd lengths: the payload is carried as is, the loader's blocks keep their step.
  const std::vector<uint8_t> land = {'l', 'n', 'd', '1', 7, 0, 0, 0, 0xAB}, grass = {'v', '1', '.', '1', 1, 2, 3};
  RecordingHandler handler;
  BinaryDump *dump = nullptr;
};
} // namespace

TEST_F(LevelTextSections, FilesFollowTheSceneAndCollisionInTextOrder)
{
  const DataBlock text = parse(std::string(NODE) + R"(section{ tag:t="hmap"; file:t="land.bin"; }
section{ tag:t="grsL"; file:t="grass.bin"; }
)");
  // dir is the folder that the relative names land.bin and grass.bin are looked up in. No level
  // file exists yet when the bytes are made.
  const std::vector<uint8_t> bytes = text_level_bytes(text, 1, dir);
  ASSERT_TRUE(save_bytes(file("level.bin").c_str(), bytes));
  expectLandThenGrass(file("level.bin"));
}

TEST_F(LevelTextSections, TheWriterNamesSectionFilesFromTheLevelsFolder)
{
  const std::string source = std::string(NODE) + R"(section{ tag:t="hmap"; file:t="land.bin"; }
section{ tag:t="grsL"; file:t="grass.bin"; }
)";
  std::ofstream(file("level.blk")) << source; // in the test's folder, beside the files; the working folder has none
  ASSERT_TRUE(write_text_level(file("level.blk").c_str(), file("level.bin").c_str()));
  expectLandThenGrass(file("level.bin"));

  // The text is the same as above and only the folder differs, so a false result here comes from
  // the lookup of the section files.
  std::ofstream("level.blk") << source;
  EXPECT_FALSE(write_text_level("level.blk", "level.bin")); // no land.bin in the working folder
}

TEST_F(LevelTextSections, EntriesTheWriterRefuses)
{
  // This file exists but holds no bytes. The writer refuses it with the same message as none.bin,
  // which doesn't exist.
  write_file(file("empty.bin"), {});
  // The tags have three, five and no characters, either side of the required four. A block without
  // a tag is reported as the empty tag ''.
  const struct
  {
    const char *entry, *message;
  } cases[] = {
    {R"(section{ tag:t="hma"; file:t="land.bin"; })", "section tag 'hma' is not four characters"},
    {R"(section{ tag:t="hmaps"; file:t="land.bin"; })", "section tag 'hmaps' is not four characters"},
    {R"(section{ file:t="land.bin"; })", "section tag '' is not four characters"},
    {R"(section{ tag:t="hmap"; })", "section 'hmap' names no file"},
    {R"(section{ tag:t="hmap"; file:t="none.bin"; })", "can't read section file"},
    {R"(section{ tag:t="hmap"; file:t="empty.bin"; })", "can't read section file"},
  };
  for (const auto &c : cases)
  {
    const DataBlock text = parse(std::string(NODE) + c.entry);
    try
    {
      // Returning normally is the failure here. Only std::invalid_argument counts as a refusal; an
      // exception of another type passes the handler below.
      text_level_bytes(text, 1, dir);
      ADD_FAILURE() << c.entry;
    }
    catch (const std::invalid_argument &e)
    {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.message)) << c.entry;
    }
  }
}
