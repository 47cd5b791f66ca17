/*
 * Checks the name maps from outside: ids, case rules, the saved byte form and the reuse of freed
 * ids. Small cases pin exact ids and bytes, while larger ones put 20000 names through the hashed
 * index and run a random sequence against a simple model. Fatal errors are caught as text by
 * fatal_text_of, so the message and its location can be compared too.
 */
#include <nameMap/mvu_nameMap.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::HasSubstr;

TEST(NameMap, IdsAreDenseAndCaseDecides)
{
  NameMap cs;
  NameMapCI ci;
  EXPECT_EQ(cs.addNameId("a"), 0);
  EXPECT_EQ(cs.addNameId("a"), 0);
  EXPECT_EQ(cs.addNameId("A"), 1);
  EXPECT_EQ(ci.addNameId("a"), 0);
  EXPECT_EQ(ci.addNameId("A"), 0);
  EXPECT_EQ(ci.getNameId("A"), 0);
  EXPECT_EQ(cs.getNameId("b"), -1);
  EXPECT_EQ(cs.addNameId(nullptr), -1);
  EXPECT_EQ(cs.getNameId(nullptr), -1);
  // The empty string is a real name here and takes an id, whereas GlobalNameMap answers -1 for it.
  EXPECT_EQ(cs.addNameId(""), 2);
  EXPECT_STREQ(cs.getName(2), "");
  EXPECT_EQ(cs.getName(3), nullptr);
  EXPECT_EQ(cs.getName(-1), nullptr);
  EXPECT_EQ(cs.nameCount(), 3);
  EXPECT_STREQ(cs.getClassName(), "NameMap");
  EXPECT_STREQ(ci.getClassName(), "NameMapCI");
  cs.clear();
  EXPECT_EQ(cs.nameCount(), 0);
}

TEST(NameMap, StreamFormByteForByte)
{
  NameMap m;
  m.addNameId("ab");
  m.addNameId("");
  MemorySaveStream cwr;
  m.save(cwr);
  // The count 2 as a little-endian int, then for each name a 16-bit length and its bytes without a
  // terminator. The empty name is just the length 0.
  EXPECT_EQ(cwr.bytes(), (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 'a', 'b', 0, 0}));
  MemoryLoadStream crd(cwr.bytes().data(), int(cwr.bytes().size()));
  NameMap back;
  // load clears the map first, so this name must neither survive nor shift the loaded ids.
  back.addNameId("stale");
  back.load(crd);
  EXPECT_EQ(back.nameCount(), 2);
  EXPECT_EQ(back.getNameId("ab"), 0);
  EXPECT_EQ(back.getNameId(""), 1);
}

TEST(NameMap, LoadTakesStoredOrderAndSurvivesBadCounts)
{
  // Duplicates are not merged; a negative count reads no names.
  std::vector<uint8_t> dup = {2, 0, 0, 0, 1, 0, 'x', 1, 0, 'x'};
  MemoryLoadStream crd(dup.data(), int(dup.size()));
  NameMap m;
  m.load(crd);
  EXPECT_EQ(m.nameCount(), 2);
  EXPECT_STREQ(m.getName(1), "x");
  std::vector<uint8_t> neg = {0xFF, 0xFF, 0xFF, 0xFF};
  MemoryLoadStream crdNeg(neg.data(), 4);
  m.load(crdNeg);
  EXPECT_EQ(m.nameCount(), 0);
  // A count beyond the data ends in the stream's read error, not an overrun.
  std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 3, 0, 'a'};
  // The count is 0x7FFFFFFF, but the first name claims 3 bytes and has one, so the load stops
  // there.
  MemoryLoadStream crdHuge(huge.data(), int(huge.size()));
  EXPECT_THAT(mvu::fatal_text_of([&] { m.load(crdHuge); }), HasSubstr("read error"));
}

TEST(NameMap, TooLongNameIsFatalOnSave)
{
  NameMap m;
  // 65536 is the first length that no longer fits the 16-bit length field; 65535 below is the
  // longest that does.
  m.addNameId(std::string(65536, 'q').c_str());
  MemorySaveStream cwr;
  EXPECT_THAT(mvu::fatal_text_of([&] { m.save(cwr); }), HasSubstr("baseUtil/baseNameMap,34:\n    NameMap string is too long to save"));
  NameMap ok;
  ok.addNameId(std::string(65535, 'q').c_str());
  MemorySaveStream cwr2;
  ok.save(cwr2);
  EXPECT_EQ(cwr2.bytes().size(), 4u + 2u + 65535u);
}

TEST(GlobalNameMap, ReusesLastFreedIdFirst)
{
  GlobalNameMap g("TestGlobalNameMap");
  EXPECT_EQ(g.addNameId("a"), 0);
  EXPECT_EQ(g.addNameId("b"), 1);
  g.delRef(0);
  // The entry still holds its old string, but a count of 0 makes getName answer with an empty one.
  EXPECT_STREQ(g.getName(0), "");
  EXPECT_EQ(g.getRefCount(0), 0);
  EXPECT_EQ(g.addNameId("c"), 0);
  EXPECT_STREQ(g.getName(0), "c");

  for (const char *n : {"d", "e", "f", "g"})
    g.addNameId(n); // ids 2..5
  g.delRef(3);
  g.delRef(5);
  // The free list is 3, 5 and is taken from its end: 5, then 3. With the list empty, the next name
  // is appended as 6.
  EXPECT_EQ(g.addNameId("x"), 5);
  EXPECT_EQ(g.addNameId("y"), 3);
  EXPECT_EQ(g.addNameId("z"), 6);
}

TEST(GlobalNameMap, LiveNamesTakeReferences)
{
  GlobalNameMap g("TestGlobalNameMap");
  EXPECT_EQ(g.addNameId(nullptr), -1);
  EXPECT_EQ(g.addNameId(""), -1);
  int id = g.addNameId("wheel");
  EXPECT_EQ(g.addNameId("wheel"), id);
  EXPECT_EQ(g.getRefCount(id), 2);
  g.addRef(id);
  g.addRef(99); // ignored
  // The count is 3 by now, so two releases leave one reference and the name stays live.
  g.delRef(id);
  g.delRef(id);
  EXPECT_STREQ(g.getName(id), "wheel");
  g.delRef(id);
  EXPECT_STREQ(g.getName(id), "");
  g.addRef(id); // free ids take no reference
  EXPECT_EQ(g.getRefCount(id), 0);
  // Ids out of range are ignored, while releasing a free id in range is fatal, as checked below.
  // That message can still show the name because the freed entry keeps its string.
  g.delRef(-1);
  g.delRef(42);
  EXPECT_THAT(mvu::fatal_text_of([&] { g.delRef(id); }), HasSubstr("baseUtil/globNameMap,108:\n    attempt to decrement refcount 0 of name='wheel', id=0 in global name map TestGlobalNameMap"));
}

// Many names through the hashed index: ids stay the insertion order, other spellings find the same
// id only without regard to case, and long names differ in their tails.
TEST(NameMap, ManyNamesKeepInsertionIds)
{
  NameMap cs;
  NameMapCI ci;
  // The running number makes each name unique, while the long shared beginnings leave the
  // difference near the end.
  auto name = [](int i) { return "textures/Level_" + std::to_string(i % 7) + "/Part" + std::to_string(i) + "_diffuse"; };
  auto upper = [](std::string s) {
    for (char &c : s)
      c = char(toupper((unsigned char)c));
    return s;
  };
  const int n = 20000;
  for (int i = 0; i < n; i++)
  {
    ASSERT_EQ(cs.addNameId(name(i).c_str()), i);
    ASSERT_EQ(ci.addNameId(name(i).c_str()), i);
  }
  for (int i = 0; i < n; i += 7)
  {
    EXPECT_EQ(cs.getNameId(name(i).c_str()), i);
    EXPECT_EQ(cs.getNameId(upper(name(i)).c_str()), -1);
    EXPECT_EQ(ci.getNameId(upper(name(i)).c_str()), i);
    EXPECT_EQ(ci.addNameId(upper(name(i)).c_str()), i);
  }
  EXPECT_EQ(ci.nameCount(), n);
  // One letter more than a stored name, and below only its first 9 characters, "textures/":
  // neither may match.
  EXPECT_EQ(cs.getNameId((name(5) + "x").c_str()), -1);
  EXPECT_EQ(cs.getNameId(name(5).substr(0, 9).c_str()), -1);
  // Bytes above 127 and punctuation next to the letters are not folded.
  EXPECT_EQ(ci.addNameId("caf\xE9"), n);
  EXPECT_EQ(ci.addNameId("CAF\xC9"), n + 1);
  // '@' and '`' lie 32 apart in ASCII, as do '[' and '{', just like the two cases of a letter.
  // Folding by that bit alone would merge them, so the swapped spelling below must not be found.
  EXPECT_EQ(ci.addNameId("a@[`{"), n + 2);
  EXPECT_EQ(ci.getNameId("A@[`{"), n + 2);
  EXPECT_EQ(ci.getNameId("a`[@{"), -1);
}

TEST(NameMap, LoadedDuplicatesAndCaseFindTheFirstId)
{
  NameMap cs;
  for (const char *n : {"x", "X", "y"})
    cs.addNameId(n);
  MemorySaveStream cwr;
  cs.save(cwr);
  std::vector<uint8_t> bytes = cwr.bytes();
  bytes.insert(bytes.end(), {1, 0, 'x'});
  // Changes the low byte of the little-endian count from 3 to 4 to take in the record appended
  // above.
  bytes[0] = 4; // the stored x once more at the end
  MemoryLoadStream crd(bytes.data(), int(bytes.size()));
  NameMapCI ci;
  ci.load(crd);
  EXPECT_EQ(ci.nameCount(), 4);
  // The stored names are x, X, y, x. Without regard to case, ids 0, 1 and 3 are the same name, and
  // only 0 enters the index.
  EXPECT_EQ(ci.getNameId("X"), 0);
  EXPECT_EQ(ci.getNameId("y"), 2);
  EXPECT_EQ(ci.addNameId("Y"), 2);
  // A new id follows the number of stored entries, duplicates included, so it is 4 and not 2.
  EXPECT_EQ(ci.addNameId("z"), 4);
  crd.seekAbsolute(0);
  NameMap back;
  back.load(crd);
  EXPECT_EQ(back.getNameId("x"), 0);
  EXPECT_EQ(back.getNameId("X"), 1);
  EXPECT_STREQ(back.getName(3), "x");
}

// Random adds and releases against a plain model of the map's rules (live names searched in id
// order, the last freed id reused first).
TEST(GlobalNameMap, AgreesWithAPlainModel)
{
  // The expected behaviour in its plainest form: a linear scan in place of the hash index. A freed
  // name stays in the array with count 0 and is skipped by the scan.
  struct Model
  {
    std::vector<std::string> names;
    std::vector<int> refs, freeIds;
    int add(const std::string &s)
    {
      for (size_t id = 0; id < names.size(); id++)
        if (refs[id] > 0 && names[id] == s)
          return refs[id]++, int(id);
      if (!freeIds.empty())
      {
        int id = freeIds.back();
        freeIds.pop_back();
        names[id] = s, refs[id] = 1;
        return id;
      }
      names.push_back(s), refs.push_back(1);
      return int(names.size()) - 1;
    }
    void del(int id)
    {
      if (--refs[id] == 0)
        freeIds.push_back(id);
    }
  } model;
  GlobalNameMap g("ModelCheck");
  uint32_t seed = 12345;
  // The fixed seed makes a failure repeatable, and unsigned overflow wraps by definition. The
  // shift drops the low bits, which have short periods in a generator of this kind.
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int step = 0; step < 60000; step++)
  {
    // With 3000 possible names over 60000 steps, names repeat often, so both added references and
    // reused ids occur.
    std::string s = "gui_class_" + std::to_string(next() % 3000);
    if (next() % 3 != 0)
      ASSERT_EQ(g.addNameId(s.c_str()), model.add(s)) << step;
    else if (!model.names.empty())
    {
      int id = int(next() % model.names.size());
      // A freed id has to be skipped, since delRef on it would be fatal.
      if (model.refs[id] > 0)
      {
        g.delRef(id);
        model.del(id);
      }
    }
  }
  for (size_t id = 0; id < model.names.size(); id++)
  {
    EXPECT_EQ(g.getRefCount(int(id)), model.refs[id]);
    EXPECT_STREQ(g.getName(int(id)), model.refs[id] > 0 ? model.names[id].c_str() : "");
  }
}
