#include "blkTestUtil.h"
#include "blkWriter.h"
#include <ioSys/mvu_zlibIo.h>
#include <testing/mvu_testing.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <zlib.h>

using testing::HasSubstr;

// Relative names resolve against the test's scratch folder.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
DataBlock load_bytes(const std::vector<uint8_t> &bytes, bool *ok = nullptr)
{
  MemoryLoadStream crd(bytes.data(), int(bytes.size()));
  DataBlock blk;
  bool res = blk.loadFromStream(crd, nullptr);
  if (ok)
    *ok = res;
  return blk;
}

uint32_t bits(float f)
{
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

int32_t le32_at(const std::vector<uint8_t> &b, size_t at)
{
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
} // namespace

TEST(BlkBinary, RoundTripIsExact)
{
  DataBlock blk;
  blk.addReal("third", 1.0f / 3.0f);
  blk.addReal("denormal", 1e-42f);
  blk.addPoint3("p3", {0.1f, -0.0f, 123456.789f});
  blk.addTm("tm", {{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, {1.1f, 1.2f, 1.3f}}});
  blk.addColor("c", E3DCOLOR(1, 2, 3, 4));
  blk.addIPoint3("ip3", {-1, 0, 1});
  blk.addBool("b", true);
  blk.addStr("s", "x");
  blk.addNewBlock("child")->addNewBlock("grand")->addInt("i", 5);
  blk.addNewBlock(nullptr);
  DataBlock back = load_bytes(blk_bytes(blk, BlkForm::Binary));
  EXPECT_EQ(written(back), written(blk));
  EXPECT_EQ(back.getBlockName(), nullptr); // the root's own name is not stored
  EXPECT_EQ(bits(back.getReal("third", 0)), bits(1.0f / 3.0f));
  EXPECT_EQ(bits(back.getReal("denormal", 0)), bits(1e-42f));
  EXPECT_EQ(bits(back.getPoint3("p3", {}).z), bits(123456.789f));
  EXPECT_EQ(bits(back.getPoint3("p3", {}).y), bits(-0.0f));
  EXPECT_EQ(back.getTm("tm", TMatrix::IDENT), blk.getTm("tm", TMatrix::IDENT));
  EXPECT_EQ(back.getColor("c", E3DCOLOR()).u, E3DCOLOR(1, 2, 3, 4).u);
  EXPECT_EQ(back.getBlock(1)->getBlockNameId(), -1);
  for (int i = 0; i < blk.paramCount(); i++)
    EXPECT_EQ(back.getParamType(i), blk.getParamType(i));
}

// Loading resets the child: it reads into a map of its own and is unnamed in its tree afterwards.
TEST(BlkBinary, LoadIntoAChildLeavesItUnnamed)
{
  DataBlock part;
  part.addInt("inner", 5);
  part.addNewBlock("deep")->addStr("s", "x");
  std::vector<uint8_t> bytes = blk_bytes(part, BlkForm::Binary);
  DataBlock root;
  root.addInt("outer", 1);
  DataBlock *child = root.addNewBlock("child");
  MemoryLoadStream crd(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(child->loadFromStream(crd, nullptr));
  EXPECT_EQ(root.getBlockByName("child"), nullptr);
  EXPECT_EQ(child->getBlockNameId(), -1);
  EXPECT_EQ(written(root), "outer:i=1\n\n\"\"{\n  inner:i=5\n  \n  deep{\n    s:t=\"x\"\n  }\n}\n");
  DataBlock back = load_bytes(blk_bytes(root, BlkForm::Binary));
  EXPECT_EQ(written(back), written(root));
}

TEST(BlkBinary, LayoutHeaderAndDeduplicatedStrings)
{
  DataBlock blk;
  blk.addStr("a", "same");
  blk.addNewBlock("k")->addStr("b", "same");
  blk.addStr("c", "other");
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{'b', 'l', 'k', ' ', 0, '1', '.', '1'}));
  EXPECT_EQ(le32_at(bytes, 8), int(bytes.size()));
  // Names table: a, k, b, c.
  size_t at = 12;
  EXPECT_EQ(le32_at(bytes, at), 4);
  at += 4 + 4 * 3;
  // Strings table: "same" once, then "other" (the root's params before its children's).
  EXPECT_EQ(le32_at(bytes, at), 2);
  EXPECT_EQ(std::string(bytes.begin() + at + 6, bytes.begin() + at + 10), "same");
  DataBlock back = load_bytes(bytes);
  EXPECT_STREQ(back.getStr("a", nullptr), "same");
  EXPECT_STREQ(back.getBlockByName("k")->getStr("b", nullptr), "same");
  EXPECT_STREQ(back.getStr("c", nullptr), "other");
}

// Enough strings to outgrow the first string table and a body of more than one 64 KB buffer, each
// value met twice: indices written back into early buffers, each value stored once, in first-met order.
TEST(BlkBinary, ManyStringsAcrossBodyBuffers)
{
  constexpr int DISTINCT = 3000;
  DataBlock blk;
  for (int i = 0; i < 2 * DISTINCT; i++)
    blk.addNewBlock("b")->addStr("v", ("value" + std::to_string(i % DISTINCT)).c_str());
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  ASSERT_GT(bytes.size(), size_t(2 * DISTINCT * 13)); // 13 bytes per string param at least: over 64 KB
  size_t at = 12 + 4 + 2 * 3; // names "b", "v"
  EXPECT_EQ(le32_at(bytes, at), DISTINCT);
  EXPECT_EQ(std::string(bytes.begin() + at + 6, bytes.begin() + at + 12), "value0");
  at += 4 + 2 + 6;
  EXPECT_EQ(std::string(bytes.begin() + at + 2, bytes.begin() + at + 8), "value1");
  DataBlock back = load_bytes(bytes);
  ASSERT_EQ(back.blockCount(), 2 * DISTINCT);
  EXPECT_STREQ(back.getBlock(DISTINCT + 7)->getStr("v", nullptr), "value7");
  EXPECT_STREQ(back.getBlock(2 * DISTINCT - 1)->getStr("v", nullptr), ("value" + std::to_string(DISTINCT - 1)).c_str());
  EXPECT_EQ(written(back), written(blk));
}

// Values of every length up to 24 bytes, apart in one byte (first, middle or last), each met twice:
// equal values share one entry, values apart in any byte never do.
TEST(BlkBinary, StringsApartInOneByteStayApart)
{
  DataBlock blk;
  std::vector<std::string> distinct = {""};
  for (size_t len = 1; len <= 24; len++)
    for (size_t at : {size_t(0), len / 2, len - 1})
    {
      std::string v(len, 'q');
      v[at] = 'z';
      if (std::find(distinct.begin(), distinct.end(), v) == distinct.end())
        distinct.push_back(v);
      if (std::find(distinct.begin(), distinct.end(), std::string(len, 'q')) == distinct.end())
        distinct.push_back(std::string(len, 'q'));
    }
  for (int pass = 0; pass < 2; pass++)
    for (const std::string &v : distinct)
      blk.addStr("v", v.c_str());
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  EXPECT_EQ(le32_at(bytes, 12 + 4 + 2 + 1), int(distinct.size())); // behind the names table: "v"
  DataBlock back = load_bytes(bytes);
  ASSERT_EQ(back.paramCount(), 2 * int(distinct.size()));
  for (int i = 0; i < back.paramCount(); i++)
    EXPECT_EQ(back.getStr(i), distinct[size_t(i) % distinct.size()]);
}

TEST(BlkBinary, NamesTableKeepsUnusedNames)
{
  DataBlock blk;
  blk.addInt("gone", 1);
  blk.addInt("kept", 2);
  blk.removeParam("gone");
  DataBlock back = load_bytes(blk_bytes(blk, BlkForm::Binary));
  EXPECT_EQ(back.getNameId("gone"), 0);
  EXPECT_EQ(back.getInt("kept", 0), 2);
}

TEST(BlkBinary, BadIdsGiveUnnamedAndEmpty)
{
  DataBlock blk;
  blk.addStr("s", "v");
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  // names: count 1, "s"; strings: count 1, "v"; body: 1 param {name id, type, string index}, 0 blocks.
  size_t body = 12 + 4 + 2 + 1 + 4 + 2 + 1;
  bytes[body + 4] = 9;  // name id out of range
  bytes[body + 9] = 77; // string index out of range
  bool ok;
  DataBlock back = load_bytes(bytes, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.getParamNameId(0), -1);
  EXPECT_STREQ(back.getStr(0), "");
}

TEST(BlkBinary, UnknownTypeByteFailsTheLoad)
{
  DataBlock blk;
  blk.addInt("a", 1);
  blk.addInt("b", 2);
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  size_t typeAt = 12 + 4 + 3 + 3 + 4 + 4 + 4;
  ASSERT_EQ(bytes[typeAt], DataBlock::TYPE_INT);
  for (uint8_t bad : {0, 12, 200})
  {
    bytes[typeAt] = bad;
    bool ok = true;
    DataBlock back = load_bytes(bytes, &ok);
    EXPECT_FALSE(ok) << int(bad);
    EXPECT_EQ(back.paramCount(), 0);
  }
}

TEST(BlkBinary, TruncatedIsTheStreamsReadError)
{
  DataBlock blk;
  blk.addTm("tm", TMatrix::IDENT);
  blk.addNewBlock("c")->addStr("s", "abc");
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  for (size_t cut = 13; cut < bytes.size(); cut += 7)
  {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
    SCOPED_TRACE(cut);
    EXPECT_THAT(mvu::fatal_text_of([&] { load_bytes(part); }), HasSubstr("read error"));
  }
}

TEST(BlkBinary, ZlibCompressedBlockLoads)
{
  std::vector<DataBlock> trees = blk_sample_trees();
  for (const DataBlock &tree : trees)
  {
    std::vector<uint8_t> z = blk_bytes(tree, BlkForm::ZlibBinary);
    z.push_back(0x5A); // something the caller reads after the block
    MemoryLoadStream mem(z.data(), int(z.size()));
    DataBlock back;
    {
      ZlibLoadStream zs(mem);
      EXPECT_TRUE(back.loadFromStream(zs, nullptr));
    }
    EXPECT_EQ(written(back), written(tree));
    EXPECT_EQ(mem.readUInt8(), 0x5A);
  }
}

TEST(BlkBinary, CompressedTextLoadsWithoutSeeking)
{
  // A stream that cannot seek back still gives the loader its first 12 bytes as text.
  DataBlock tree = blk_sample_trees()[1];
  std::vector<uint8_t> text = blk_bytes(tree, BlkForm::Text);
  uLongf len = compressBound(uLong(text.size()));
  std::vector<uint8_t> z(len);
  ASSERT_EQ(compress2(z.data(), &len, text.data(), uLong(text.size()), 6), Z_OK);
  z.resize(len);
  MemoryLoadStream mem(z.data(), int(z.size()));
  ZlibLoadStream zs(mem);
  DataBlock back;
  EXPECT_TRUE(back.loadFromStream(zs, nullptr));
  EXPECT_EQ(written(back), written(tree));
}

TEST(BlkForms, TextContainerAndShortAndEmpty)
{
  DataBlock tree = blk_sample_trees()[0];
  bool ok;
  EXPECT_EQ(written(load_bytes(blk_bytes(tree, BlkForm::TextContainer), &ok)), written(tree));
  EXPECT_TRUE(ok);
  std::vector<uint8_t> cut = blk_bytes(tree, BlkForm::TextContainer);
  cut.resize(cut.size() - 1);
  DataBlock back = load_bytes(cut, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(back.paramCount(), 0);
  std::vector<uint8_t> negative = {0, 0, 'S', 'B', 0xFF, 0xFF, 0xFF, 0xFF, 0, 'b', 'l', 'k'};
  load_bytes(negative, &ok);
  EXPECT_FALSE(ok);

  EXPECT_EQ(written(load_bytes({}, &ok)), "");
  EXPECT_TRUE(ok);
  std::string shortText = "a:i=1\n";
  EXPECT_EQ(written(load_bytes(std::vector<uint8_t>(shortText.begin(), shortText.end()))), "a:i=1\n");
  std::vector<uint8_t> otherVersion = {'b', 'l', 'k', ' ', 0, '2', '.', '0', 0, 0, 0, 0};
  EXPECT_THAT(mvu::fatal_text_of([&] { load_bytes(otherVersion); }), HasSubstr("ioSys/datablk,87:"));
}

// A memory stream's text is parsed where it lies: its bytes stay as they were, and the stream ends up
// where a copying read would leave it (past the container's text, at the end of plain text).
TEST(BlkForms, TextInAMemoryStreamIsLeftAsRead)
{
  DataBlock tree = blk_sample_trees()[0];
  std::vector<uint8_t> inner = blk_bytes(tree, BlkForm::Text), bytes = {'p', 'r', 'e'};
  ASSERT_EQ(inner.back(), '\n');
  std::vector<uint8_t> container = blk_bytes(tree, BlkForm::TextContainer);
  bytes.insert(bytes.end(), container.begin(), container.end());
  const int afterContainer = int(bytes.size());
  bytes.insert(bytes.end(), {'x', ':', 'i', '=', '1', '\n'});
  MemoryLoadStream crd(bytes.data(), int(bytes.size()));
  crd.seekAbsolute(3);
  DataBlock blk;
  ASSERT_TRUE(blk.loadFromStream(crd, nullptr));
  EXPECT_EQ(written(blk), written(tree));
  EXPECT_EQ(crd.tell(), afterContainer);
  ASSERT_TRUE(blk.loadFromStream(crd, nullptr));
  EXPECT_EQ(written(blk), "x:i=1\n");
  EXPECT_EQ(crd.tell(), int(bytes.size()));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), crd.data()));
}

TEST(BlkFiles, LoadTriesTheFourNames)
{
  DataBlock a;
  a.addInt("which", 1);
  DataBlock b;
  b.addInt("which", 2);
  ASSERT_TRUE(a.saveToTextFile("cand.blk"));
  ASSERT_TRUE(b.saveToBinaryFile("cand.bin"));
  DataBlock blk;
  EXPECT_TRUE(blk.load("cand"));
  EXPECT_EQ(blk.getInt("which", 0), 1); // "cand" is missing, "cand.blk" comes next
  ASSERT_TRUE(b.saveToBinaryFile("only.blk.bin"));
  EXPECT_TRUE(blk.load("only.blk"));
  EXPECT_EQ(blk.getInt("which", 0), 2);
  EXPECT_TRUE(blk.load("only"));
  EXPECT_FALSE(blk.load("nothing_like_it"));
  EXPECT_FALSE(blk.load(""));
  EXPECT_FALSE(blk.load(nullptr));
  EXPECT_EQ(blk.paramCount(), 0);
  DataBlock fromCtor("cand.blk");
  EXPECT_EQ(fromCtor.getInt("which", 0), 1);
}

// The length in the header must match the body: a body shorter or longer than it is refused.
TEST(BlkBinary, LengthFieldIsChecked)
{
  DataBlock blk;
  blk.addInt("a", 1);
  blk.addNewBlock("b")->addStr("s", "x");
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  bool ok = false;
  EXPECT_EQ(written(load_bytes(bytes, &ok)), written(blk));
  EXPECT_TRUE(ok);
  for (int delta : {-1, 1, 1000})
  {
    std::vector<uint8_t> bad = bytes;
    uint32_t len = uint32_t(bytes.size()) + delta;
    memcpy(&bad[8], &len, 4);
    bad.insert(bad.end(), 8, 0); // bytes the longer lengths may take
    DataBlock back = load_bytes(bad, &ok);
    EXPECT_FALSE(ok) << delta;
    EXPECT_EQ(back.paramCount() + back.blockCount(), 0);
  }
}

// tryLoad: a damaged file gives false and an empty block where load would stop the program.
TEST(BlkFiles, TryLoadAnswersDamageWithFalse)
{
  DataBlock good;
  good.addStr("cmd", "first");
  good.addStr("cmd", "second line");
  ASSERT_TRUE(good.saveToTextFile("history.blk"));
  std::vector<uint8_t> text = blk_bytes(good, BlkForm::Text), binary = blk_bytes(good, BlkForm::Binary);
  DataBlock blk;
  EXPECT_TRUE(blk.tryLoad("history.blk"));
  EXPECT_EQ(written(blk), written(good));
  struct Damage
  {
    const char *what;
    std::vector<uint8_t> bytes;
  };
  const Damage damaged[] = {{"cut in a quoted value", std::vector<uint8_t>(text.begin(), text.begin() + 20)},
    {"close in top", {'a', ':', 'i', '=', '1', ';', '}'}}, {"bad include", {'i', 'n', 'c', 'l', 'u', 'd', 'e', ' ', 'x', '\n'}},
    {"out of range", {'a', ':', 'i', '=', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '\n'}},
    {"close taken by a value", {'a', '{', 'x', ':', 'r', '=', '1', ' ', '}', '\n', 'b', ':', 'i', '=', '2', '\n'}},
    {"cut binary", std::vector<uint8_t>(binary.begin(), binary.end() - 3)}};
  for (const Damage &d : damaged)
  {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(write_bytes_file("damaged.blk", d.bytes));
    blk.addInt("stale", 1);
    EXPECT_FALSE(blk.tryLoad("damaged.blk"));
    EXPECT_EQ(blk.paramCount() + blk.blockCount(), 0);
    EXPECT_NE(mvu::fatal_text_of([&] { blk.load("damaged.blk"); }), ""); // load stays fatal
  }
  EXPECT_FALSE(blk.tryLoad("missing.blk"));
  EXPECT_TRUE(blk.tryLoad("history.blk"));
  EXPECT_STREQ(blk.getStr(1), "second line");
}

// Counts and the length from a file reserve no more than the bytes at hand could fill.
TEST(BlkBinary, HugeCountsReserveNothingUpFront)
{
  DataBlock blk;
  blk.addInt("a", 1);
  std::vector<uint8_t> bytes = blk_bytes(blk, BlkForm::Binary);
  size_t body = 12 + 4 + 3 + 4; // names "a", no strings
  for (size_t at : {body, body + 4 + 9})
  {
    std::vector<uint8_t> bad = bytes;
    bad.resize(std::max(bad.size(), at + 4));
    const uint8_t huge[4] = {0x10, 0x00, 0x00, 0x6E};
    memcpy(&bad[8], huge, 4); // the declared length too
    memcpy(&bad[at], huge, 4);
    SCOPED_TRACE(at);
    MemStats before = get_mem_stats();
    bool ok = true;
    std::string fatal;
    try
    {
      fatal = mvu::fatal_text_of([&] { load_bytes(bad, &ok); });
    }
    catch (const std::exception &)
    {
      // no fatal error: the load ended with false
    }
    EXPECT_TRUE(fatal.empty() || fatal.find("read error") != std::string::npos) << fatal;
    EXPECT_LE(get_mem_stats().memoryMax, std::max(before.memoryMax, before.memoryNow + (int64_t(16) << 20)));
  }
}
