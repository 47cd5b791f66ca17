// Streamed parts: the folder's ".pak.bin" pack, its entries read as files (clamped, short reads fatal),
// broken directories, and what unloading a streamed part evicts.
#include "binDumpFixture.h"

#include <testing/mvu_testing.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>

#include <gmock/gmock.h>

using namespace leveltest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
const uint32_t TAG_LITE = level_tag('L', 'I', 'T', 'E');

// A complete dump with a single section. The marker byte shows later which part was actually read.
std::vector<uint8_t> part_with_section(uint8_t marker)
{
  LevelDumpWriter w;
  w.section(TAG_LITE, {marker});
  w.end();
  return w.bytes();
}

// Reads what its section asks of the stream: readUpTo of 1000 bytes, or read of 100.
class GreedyHandler final : public IBinDumpSectionHandler
{
public:
  bool loadSection(int, uint32_t tag, IGenLoad &stream, Tab<TextureId> &) override
  {
    // Larger than either request, so a stream that delivered too much would still write inside the
    // buffer.
    std::vector<uint8_t> buf(1000);
    if (tag == level_tag('R', 'U', 'P', 'T'))
      gotUpTo = stream.readUpTo(buf.data(), 1000);
    else
      stream.read(buf.data(), 100);
    // Answers false in both cases, so the load gives null even when the read itself went through.
    return false;
  }
  void unloadDump(int) override {}
  void unloadAll() override {}
  // -1 until a readUpTo has taken place, which tells "not called" from "got nothing".
  int gotUpTo = -1;
};

class DumpPackTest : public LevelDumpTest
{
protected:
  void SetUp() override
  {
    LevelDumpTest::SetUp();
    client.handlers.add(TAG_LITE, &lights);
  }
  // The same full path serves as the entry's name in the pack and as the path to load, so both
  // have to come from here.
  std::string part(const std::string &folder, const std::string &name) const { return file(folder + "/" + name); }
  void savePack(const std::string &folder, const DumpPackWriter &pack) const
  {
    // The pack lies beside the folder and takes its name: "city" has "city.pak.bin".
    ASSERT_TRUE(pack.save(file(folder + ".pak.bin").c_str()));
  }
  // Always passes the stall callback. This is what makes the loader look for the folder's pack;
  // without one the part is read as a plain file.
  BinaryDump *loadStreamed(const std::string &path, int id = 1) { return load_binary_dump_streamed(path.c_str(), client, shared, id, &stall); }

  RecordingHandler lights;
  Tab<TextureId> shared;
  CountingStall stall;
};
} // namespace

TEST_F(DumpPackTest, EntriesAreFoundByFullPathWithoutRegardToCase)
{
  DumpPackWriter pack;
  pack.add(part("city", "part1.strlev.bin"), part_with_section(1));
  pack.add(part("city", "Part7.strlev.bin"), part_with_section(7));
  savePack("city", pack);
  // Asked for in another letter case than stored, and in reverse order, so the markers must come
  // back as 7 and then 1.
  for (const char *name : {"part7.strlev.bin", "PART1.STRLEV.BIN"})
  {
    BinaryDump *dump = loadStreamed(part("city", name));
    ASSERT_TRUE(dump) << name;
    unload_binary_dump(dump, false);
  }
  ASSERT_EQ(lights.loaded.size(), 2u);
  EXPECT_THAT(lights.loaded[0].payload, ElementsAre(7));
  EXPECT_THAT(lights.loaded[1].payload, ElementsAre(1));
  EXPECT_GT(stall.points, 0);
}

TEST_F(DumpPackTest, AnEntryMissingFromAnExistingPackFailsEvenWhenTheFileExists)
{
  DumpPackWriter pack;
  pack.add(part("town", "a.bin"), part_with_section(1));
  savePack("town", pack);
  // The loose file needs a real folder, while pack entries do not.
  std::filesystem::create_directories(file("town"));
  ASSERT_TRUE(save_bytes(part("town", "b.bin").c_str(), part_with_section(2)));
  // Once a pack exists it decides alone: the loader does not fall back to the file on disk.
  EXPECT_EQ(loadStreamed(part("town", "b.bin")), nullptr);
  // Without a callback the file is read directly.
  BinaryDump *dump = load_binary_dump_streamed(part("town", "b.bin").c_str(), client, shared, 2, nullptr);
  ASSERT_TRUE(dump);
  unload_binary_dump(dump, false);
}

TEST_F(DumpPackTest, WithoutAPackThePartFileIsRead)
{
  std::filesystem::create_directories(file("loose"));
  ASSERT_TRUE(save_bytes(part("loose", "p.bin").c_str(), part_with_section(4)));
  BinaryDump *dump = loadStreamed(part("loose", "p.bin"));
  ASSERT_TRUE(dump);
  EXPECT_THAT(lights.loaded.at(0).payload, ElementsAre(4));
  unload_binary_dump(dump, false);
  // With neither a pack nor a file the result is null and not a fatal error.
  EXPECT_EQ(loadStreamed(part("loose", "absent.bin")), nullptr);
}

TEST_F(DumpPackTest, TwoPartsOfOneFolderOpenThePackOnce)
{
  DumpPackWriter pack;
  pack.add(part("once", "a.bin"), part_with_section(1));
  pack.add(part("once", "b.bin"), part_with_section(2));
  savePack("once", pack);
  BinaryDump *a = loadStreamed(part("once", "a.bin"));
  ASSERT_TRUE(a);
  // The open pack is kept: its file may go.
  std::filesystem::remove(file("once.pak.bin"));
  // Can only come from the pack opened for the first part, because neither the pack file nor a
  // loose b.bin is on disk now.
  BinaryDump *b = loadStreamed(part("once", "b.bin"));
  ASSERT_TRUE(b);
  EXPECT_THAT(lights.loaded.at(1).payload, ElementsAre(2));
  unload_binary_dump(a, false);
  unload_binary_dump(b, false);
}

TEST_F(DumpPackTest, UnloadingAStreamedPartEvictsItsOwnTexturesOnly)
{
  TexPackWriter texPack;
  texPack.add("stp/t0", with_texture_footer(sample_dds(), TextureFileInfo()));
  ASSERT_TRUE(texPack.save(file("st.dtbp").c_str()));
  // Stands for a texture owned outside the part. Its id is entry 0 of the table that loadStreamed
  // passes along.
  shared.append(texmgr_add_with_factory("shared/a", get_stub_texture_factory()));
  LevelDumpWriter w(true, 2);
  w.texture("st/own", sample_dds());
  // Named by its path in the test folder, because the client has no texture folder here.
  w.texturePack(file("st.dtbp"), {0});
  // Comes after the pack and overwrites the list from its start, so slot 0 ends up holding the
  // shared id.
  w.sharedTextures({0});
  w.textureListDone();
  w.end();
  DumpPackWriter pack;
  pack.add(part("st", "p.bin"), w.bytes());
  savePack("st", pack);
  BinaryDump *dump = loadStreamed(part("st", "p.bin"));
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->textureIds.size(), 0);
  EXPECT_EQ(client.textureLists.at(0)[0], shared[0]);
  unload_binary_dump(dump, false);
  // The inline texture and the pack's texture belong to the part and go with it, while the shared
  // one keeps its name.
  EXPECT_EQ(texmgr_find("st/own"), BAD_TEXTUREID);
  EXPECT_EQ(texmgr_find("stp/t0"), BAD_TEXTUREID);
  EXPECT_STREQ(texmgr_get_name(shared[0]), "shared/a");
}

TEST_F(DumpPackTest, ReadsStayInsideTheirEntry)
{
  GreedyHandler greedy;
  client.handlers.add(level_tag('R', 'U', 'P', 'T'), &greedy);
  client.handlers.add(level_tag('R', 'E', 'A', 'D'), &greedy);
  auto truncated = [](uint32_t tag) {
    LevelDumpWriter w;
    // The section announces 1000 bytes, but the entry ends after 8 of them, so a handler that
    // trusts the section size runs into the entry's end.
    w.rawSection(1000, tag, {1, 2, 3, 4, 5, 6, 7, 8});
    return w.bytes();
  };
  DumpPackWriter pack;
  pack.add(part("greedy", "upto.bin"), truncated(level_tag('R', 'U', 'P', 'T')));
  pack.add(part("greedy", "read.bin"), truncated(level_tag('R', 'E', 'A', 'D')));
  pack.add(part("greedy", "ok.bin"), part_with_section(9));
  // Extra data in the same pack: bytes beyond a short entry do exist, and a read must stop at the
  // entry even so.
  pack.add(part("greedy", "tail.bin"), std::vector<uint8_t>(4096, 0xAB));
  savePack("greedy", pack);
  EXPECT_EQ(loadStreamed(part("greedy", "upto.bin")), nullptr);
  // 1000 bytes were asked for, and the 8 up to the end of the entry were delivered.
  EXPECT_EQ(greedy.gotUpTo, 8);
  // read has to deliver its full 100 bytes, so the same shortage is fatal here, where readUpTo
  // merely returned less.
  EXPECT_THAT(mvu::fatal_text_of([&] { loadStreamed(part("greedy", "read.bin")); }), HasSubstr("LoadException(\"eof\""));
  // The stream is fit for the next part after the fatal one.
  BinaryDump *dump = loadStreamed(part("greedy", "ok.bin"));
  ASSERT_TRUE(dump);
  EXPECT_THAT(lights.loaded.at(0).payload, ElementsAre(9));
  unload_binary_dump(dump, false);
}

TEST_F(DumpPackTest, BrokenDirectoriesFailTheLoad)
{
  DumpPackWriter pack;
  pack.add(part("broken", "a.bin"), part_with_section(1));
  // A good pack with one entry, from which every broken one is made by changing a single field or
  // byte.
  const std::vector<uint8_t> good = pack.bytes();
  struct Patch
  {
    const char *what;
    size_t at;
    uint32_t value;
  };
  const Patch patches[] = {
    {"directory size past the file", 4, 100000},
    {"entries past the directory", 8, 50},
    {"name offset past the directory", 12, 5000},
    {"data past the file", 16, 0x7FFFFFF0},
    {"size past the file", 20, 100000},
  };
  for (const Patch &p : patches)
  {
    std::vector<uint8_t> bytes = good;
    // Writes the value low byte first: 100000, or 0x186A0, becomes A0 86 01 00.
    for (int i = 0; i < 4; i++)
      bytes[p.at + i] = uint8_t(p.value >> (8 * i));
    // The pointer difference is the patch's index, giving broken0 to broken4. Packs stay open once
    // used, so each patch needs a folder name of its own to have its file read.
    const std::string folder = std::string("broken") + std::to_string(&p - patches);
    ASSERT_TRUE(save_bytes(file(folder + ".pak.bin").c_str(), bytes));
    EXPECT_EQ(loadStreamed(part(folder, "a.bin")), nullptr) << p.what;
  }
  // The name without its terminator inside the directory.
  std::vector<uint8_t> bytes = good;
  // The directory starts at byte 12 and its size is stored at byte 4, so this is its last byte,
  // the one that ends the name. With a size of 40 it would be byte 51. Only the low byte of the
  // size is used, which holds while the directory is under 256 bytes.
  bytes[12 + bytes[4] - 1] = 'x';
  ASSERT_TRUE(save_bytes(file("unterminated.pak.bin").c_str(), bytes));
  EXPECT_EQ(loadStreamed(part("unterminated", "a.bin")), nullptr);
}
