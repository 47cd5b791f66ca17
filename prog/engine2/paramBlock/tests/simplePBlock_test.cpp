// Parameter blocks: codes, loading from a DataBlock, typed getters, strings and the dump.
#include <paramBlock/mvu_simplePBlock.h>

#include <dataBlock/mvu_dataBlock.h>
#include <testing/mvu_testing.h>
#include <util/mvu_string.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
constexpr uint32_t code(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

TEST(SimplePBlock, Codes)
{
  EXPECT_EQ(SimplePBlock::makeId("mass"), code('m', 'a', 's', 's'));
  EXPECT_EQ(SimplePBlock::makeId("massive"), code('m', 'a', 's', 's'));
  EXPECT_EQ(SimplePBlock::makeId("k"), code('k', ' ', ' ', ' '));
  EXPECT_EQ(SimplePBlock::makeId(nullptr), code(' ', ' ', ' ', ' '));
  EXPECT_EQ(SimplePBlock::makeId(""), code(' ', ' ', ' ', ' '));
}

TEST(SimplePBlock, LoadFromDataBlock)
{
  DataBlock blk;
  blk.addReal("friction", 0.5f);
  blk.addReal("frictionScale", 2);
  blk.addInt("k", 3);
  blk.addPoint3("offs", Point3(1, 2, 3));
  blk.addStr("name", "asphalt");
  blk.addBool("dead", true);
  blk.addColor("tint", E3DCOLOR(1, 2, 3, 4));
  SimplePBlock pb;
  pb.loadFromDataBlock(blk);
  EXPECT_EQ(pb.paramCount(), 6);
  EXPECT_EQ(pb.param(0).id, code('f', 'r', 'i', 'c'));
  EXPECT_EQ(pb.getReal(code('f', 'r', 'i', 'c'), -1), 2.0f);
  EXPECT_EQ(pb.getInt(code('k', ' ', ' ', ' '), -1), 3);
  EXPECT_EQ(pb.getInt(code('q', ' ', ' ', ' '), -1), -1);
  Point3 def(9, 9, 9);
  EXPECT_EQ(*pb.getPoint3(code('o', 'f', 'f', 's'), &def), Point3(1, 2, 3));
  EXPECT_EQ(pb.getPoint3(code('n', 'o', 'n', 'e'), &def), &def);
  // Loading again starts afresh.
  DataBlock other;
  other.addInt("k", 4);
  pb.loadFromDataBlock(other);
  EXPECT_EQ(pb.paramCount(), 1);
  EXPECT_EQ(pb.getInt(SimplePBlock::makeId("k"), -1), 4);
}

// The stored type decides: a getter of another type answers its default.
TEST(SimplePBlock, GettersAnswerTheDefaultForAnotherType)
{
  SimplePBlock pb;
  uint32_t r = SimplePBlock::makeId("real"), i = SimplePBlock::makeId("int"), s = SimplePBlock::makeId("str");
  pb.setReal(r, 1.5f);
  pb.setInt(i, 7);
  pb.setStr(s, "text");
  Point3 def;
  EXPECT_EQ(pb.getInt(r, -1), -1);
  EXPECT_EQ(pb.getReal(i, -1), -1.0f);
  EXPECT_EQ(pb.getPoint3(s, &def), &def);
  EXPECT_EQ(pb.getInt(s, -1), -1);
  EXPECT_EQ(pb.getReal(r, -1), 1.5f);
  EXPECT_EQ(pb.getInt(i, -1), 7);
}

// An id keeps its first type: a value of another type is not stored, and no string is ever freed from a
// parameter that does not hold one.
TEST(SimplePBlock, ValueOfAnotherTypeIsNotStored)
{
  SimplePBlock pb;
  uint32_t id = SimplePBlock::makeId("mixd");
  pb.setInt(id, 0x1234);
  pb.setStr(id, "would free an int");
  EXPECT_EQ(pb.getInt(id, -1), 0x1234);
  EXPECT_EQ(pb.param(0).type, DataBlock::TYPE_INT);
  uint32_t text = SimplePBlock::makeId("text");
  pb.setStr(text, "first");
  pb.setInt(text, 5);
  pb.setStr(text, "second");
  pb.setStr(text, nullptr);
  EXPECT_EQ(pb.paramCount(), 2);
  DataBlock clash;
  clash.addStr("material", "asphalt");
  clash.addReal("materialScale", 2);
  pb.loadFromDataBlock(clash);
  DynString out;
  pb.dump(out);
  EXPECT_STREQ(out.str(), "count=1 mate(0):s=asphalt");
}

TEST(SimplePBlock, Dump)
{
  DataBlock blk;
  blk.addBool("dead", true);
  blk.addInt("hits", 7);
  SimplePBlock pb;
  pb.loadFromDataBlock(blk);
  DynString out;
  pb.dump(out);
  EXPECT_STREQ(out.str(), "count=2 dead(0):b=true hits(1):i=7");
  pb.setReal(SimplePBlock::makeId("r"), 0.25f);
  pb.setPoint3(SimplePBlock::makeId("pos"), Point3(1, -2, 0.5f));
  pb.setColor(SimplePBlock::makeId("col"), E3DCOLOR(10, 20, 30, 40));
  pb.setStr(SimplePBlock::makeId("name"), "x");
  pb.setBool(SimplePBlock::makeId("dead"), false);
  pb.dump(out);
  EXPECT_STREQ(out.str(), "count=6 dead(0):b=false hits(1):i=7 r   (2):r=0.2500 pos (3):p=(1.0000 -2.0000 0.5000) "
                          "col (4):c=(10 20 30 40) name(5):s=x");
  pb.clear();
  pb.dump(out);
  EXPECT_STREQ(out.str(), "count=0");
}

TEST(SimplePBlock, UnsupportedTypeIsFatal)
{
  DataBlock root;
  DataBlock *material = root.addNewBlock("concrete");
  material->addReal("friction", 1);
  material->addPoint2("uv", Point2(1, 2));
  SimplePBlock pb;
  std::string text = mvu::fatal_text_of([&] { pb.loadFromDataBlock(*material); });
  EXPECT_THAT(text, testing::HasSubstr("coreUtil/simplePBlock,64"));
  EXPECT_THAT(text, testing::EndsWith("param type 4 of param uv in concrete is not supported!"));
}
} // namespace
