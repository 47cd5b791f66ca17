// Pack tables: both versions alike, other tags and versions give nothing, and every count, offset,
// size and name terminator that leaves the file refuses the pack.
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <texPack/mvu_texPack.h>
#include <texWriters.h>

#include <gtest/gtest.h>
#include <string>

namespace
{
// Results of one read, with the names copied out so that they outlive the pack's name block.
struct Tables
{
  bool ok = false;
  std::vector<std::string> names;
  std::vector<TexPackEntry> entries;
};

Tables read(const std::vector<uint8_t> &file)
{
  MemoryLoadStream stream(file.data(), int(file.size()));
  char *names;
  TexPackEntry *entries;
  int count;
  Tables t;
  t.ok = read_tex_pack_tables(stream, int(file.size()), names, entries, count);
  // Runs after a refusal too, so the reader must set count to 0 then, and leave both pointers in a
  // state that can be freed.
  for (int i = 0; i < count; i++)
  {
    t.names.push_back(entries[i].name);
    // The copied entry's name pointer dangles once names is freed below, so tests must use t.names
    // instead.
    t.entries.push_back(entries[i]);
  }
  main_allocator->free(names);
  main_allocator->free(entries);
  return t;
}

// Different sizes and fill bytes let the tests tell the two entries' data apart.
std::vector<uint8_t> two_entry_pack(uint32_t version = DTBP_VERSION_1111)
{
  TexPackWriter w;
  w.add("tex/a", std::vector<uint8_t>(50, 1));
  w.add("tex/bb", std::vector<uint8_t>(70, 2));
  return w.bytes(version);
}

void put32(std::vector<uint8_t> &bytes, size_t at, int32_t v)
{
  for (int i = 0; i < 4; i++)
    bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}
} // namespace

TEST(TexPackTables, BothVersionsReadAlike)
{
  for (uint32_t version : {DTBP_VERSION_1111, DTBP_VERSION_1112})
  {
    const std::vector<uint8_t> file = two_entry_pack(version);
    Tables t = read(file);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.names, (std::vector<std::string>{"tex/a", "tex/bb"}));
    EXPECT_EQ(t.entries[0].size, 50);
    EXPECT_EQ(t.entries[1].size, 70);
    EXPECT_EQ(t.entries[1].offset, t.entries[0].offset + 50);
    // The last entry ends exactly at the end of the file, which the size case of 71 in the next
    // test relies on.
    EXPECT_EQ(t.entries[1].offset + 70, int(file.size()));
    EXPECT_EQ(file[size_t(t.entries[1].offset)], 2);
  }
}

// Each case changes one int32 of a good pack, so the refusal can come only from that field.
TEST(TexPackTables, DamagedTablesGiveNoEntries)
{
  const std::vector<uint8_t> good = two_entry_pack();
  const int s = int(good[12] | good[13] << 8); // name block size: "tex/a\0tex/bb\0"
  // The entries follow the 16-byte header and the name block. Each takes 16 bytes, with the name
  // offset at 0, the data offset at 4 and the size at 8.
  const size_t table = 16 + size_t(s);
  const int n = int(good.size());
  // The limits are missed by one where possible: n - 49 leaves 49 bytes for a 50-byte entry, and
  // 71 is one more than the second entry has. 0x7FFFFFFF makes offset + size overflow an int32.
  struct Case
  {
    const char *what;
    size_t at;
    int32_t value;
  } cases[] = {
    {"tag", 0, 0x50425445},
    {"version", 4, 0x33313131},
    {"negative count", 8, -1},
    {"count past the file", 8, 0x10000000},
    {"negative name block", 12, -2},
    {"name block past the file", 12, n},
    {"name offset negative", table, -1},
    {"name offset at the block's end", table, s},
    {"data offset negative", table + 4, -1},
    {"data past the file", table + 4, n - 49},
    {"negative size", table + 8, -1},
    {"size past the file", table + 16 + 8, 71},
    {"size overflowing", table + 8, 0x7FFFFFFF},
  };
  for (const Case &c : cases)
  {
    std::vector<uint8_t> file = good;
    put32(file, c.at, c.value);
    Tables t = read(file);
    EXPECT_FALSE(t.ok) << c.what;
    EXPECT_TRUE(t.names.empty()) << c.what;
  }
  // A last name without its terminator.
  std::vector<uint8_t> unterminated = good;
  // The byte before the entries is the final terminator, so without it the last name would run on
  // into the table.
  unterminated[table - 1] = 'x';
  EXPECT_FALSE(read(unterminated).ok);
  // A file cut inside its header.
  EXPECT_FALSE(read(std::vector<uint8_t>(good.begin(), good.begin() + 12)).ok);
}
