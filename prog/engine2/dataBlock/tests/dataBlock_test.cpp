#include "blkTestUtil.h"
#include <ioSys/mvu_memIo.h>
#include <gtest/gtest.h>

TEST(DataBlockParams, FirstMatchDecidesAndSetterAppends)
{
  DataBlock blk;
  blk.addInt("a", 7);
  blk.addStr("a", "text");
  EXPECT_EQ(blk.getInt("a", 5), 7);
  EXPECT_STREQ(blk.getStr("a", "def"), "def");
  EXPECT_EQ(blk.setStr("a", "new"), 2); // the first "a" is an int: appended
  EXPECT_EQ(blk.paramCount(), 3);
  EXPECT_STREQ(blk.getStr(1), "text");
  EXPECT_EQ(blk.setInt("a", 8), 0); // overwritten in place
  EXPECT_EQ(blk.getInt("a", 0), 8);
  EXPECT_EQ(blk.paramCount(), 3);
  EXPECT_EQ(blk.addInt("a", 9), 3); // adders always append
  EXPECT_EQ(blk.getInt("a", 0), 8);
}

TEST(DataBlockParams, TypedGettersNeedTheExactType)
{
  DataBlock blk;
  blk.addReal("r", 2.5f);
  blk.addBool("b", true);
  blk.addColor("c", E3DCOLOR(1, 2, 3, 4));
  blk.addPoint2("p2", {1, 2});
  blk.addIPoint2("ip", {3, 4});
  EXPECT_EQ(blk.getInt("r", -1), -1);
  EXPECT_EQ(blk.getReal("r", 0), 2.5f);
  EXPECT_TRUE(blk.getBool("b", false));
  EXPECT_EQ(blk.getColor("c", E3DCOLOR()).u, E3DCOLOR(1, 2, 3, 4).u);
  EXPECT_EQ(blk.getPoint3("p2", {9, 9, 9}), Point3(9, 9, 9));
  EXPECT_EQ(blk.getIPoint2("ip", {}), (IPoint2{3, 4}));
  EXPECT_EQ(blk.getTm("r", TMatrix::ZERO), TMatrix::ZERO);
  // By index: out of range or another type gives the zero values (identity for matrices).
  EXPECT_EQ(blk.getStr(0), nullptr);
  EXPECT_EQ(blk.getInt(99), 0);
  EXPECT_EQ(blk.getTm(0), TMatrix::IDENT);
  EXPECT_EQ(blk.getParamType(99), DataBlock::TYPE_NONE);
  EXPECT_EQ(blk.getParamNameId(-1), -1);
  EXPECT_STREQ(blk.getParamName(1), "b");
}

TEST(DataBlockParams, SettersOverwriteAndRemove)
{
  DataBlock blk;
  blk.setReal("x", 1);
  blk.setReal("x", 2);
  blk.setPoint3("p", {1, 2, 3});
  blk.setColor("c", E3DCOLOR(9, 9, 9));
  blk.setTm("m", TMatrix::IDENT);
  blk.setBool("b", true);
  blk.setBool("b", false);
  EXPECT_EQ(blk.paramCount(), 5);
  EXPECT_EQ(blk.getReal("x", 0), 2);
  EXPECT_FALSE(blk.getBool("b", true));
  blk.addInt("x", 1);
  EXPECT_TRUE(blk.removeParam("x"));
  EXPECT_FALSE(blk.paramExists("x"));
  EXPECT_FALSE(blk.removeParam("never"));
  EXPECT_EQ(blk.paramCount(), 4);
}

TEST(DataBlockParams, WalkAllOfOneName)
{
  DataBlock blk;
  blk.addInt("k", 1);
  blk.addInt("other", 0);
  blk.addInt("k", 2);
  int id = blk.getNameId("k");
  int sum = 0;
  for (int i = blk.findParam(id); i >= 0; i = blk.findParam(id, i))
    sum += blk.getInt(i);
  EXPECT_EQ(sum, 3);
}

TEST(DataBlockParams, UnknownAndNullNames)
{
  DataBlock blk;
  blk.addInt(nullptr, 4);
  blk.addNewBlock(nullptr);
  EXPECT_EQ(blk.getParamNameId(0), -1);
  EXPECT_EQ(blk.getName(-1), nullptr);
  EXPECT_EQ(blk.getBlock(0)->getBlockNameId(), -1);
  // The never-null texts that callers compare read them as "".
  EXPECT_STREQ(block_name_text(*blk.getBlock(0)), "");
  EXPECT_STREQ(param_name_text(blk, 0), "");
  EXPECT_STREQ(param_name_text(blk, 7), "");
  // A name the map does not hold finds nothing, not the unnamed entries.
  EXPECT_EQ(blk.getInt("unknown", 5), 5);
  EXPECT_EQ(blk.getBlockByName("unknown"), nullptr);
}

TEST(DataBlockBlocks, AddFindRemove)
{
  DataBlock blk;
  DataBlock *a = blk.addBlock("a");
  EXPECT_EQ(blk.addBlock("a"), a);
  DataBlock *n1 = blk.addNewBlock("n");
  DataBlock *n2 = blk.addNewBlock("n");
  EXPECT_NE(n1, n2);
  int nid = blk.getNameId("n");
  EXPECT_EQ(blk.getBlockByName(nid), n1);
  EXPECT_EQ(blk.getBlockByName(nid, 1), n2);
  EXPECT_EQ(blk.getBlockByName(nid, 2), nullptr);
  EXPECT_STREQ(n2->getBlockName(), "n");
  EXPECT_FALSE(blk.removeBlock("never"));
  EXPECT_EQ(blk.blockCount(), 3);
  EXPECT_TRUE(blk.removeBlock("n"));
  EXPECT_EQ(blk.blockCount(), 1);
  EXPECT_TRUE(blk.removeBlockById(0));
  EXPECT_FALSE(blk.removeBlockById(0));
  EXPECT_EQ(blk.getBlock(0), nullptr);
}

TEST(DataBlockBlocks, SharedEmptyBlockIsResetEveryCall)
{
  DataBlock blk;
  blk.addNewBlock("real")->addInt("v", 1);
  DataBlock *empty = blk.getBlockByNameEx("missing");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->paramCount(), 0);
  empty->addInt("junk", 1);
  EXPECT_EQ(blk.getBlockByNameEx("real")->getInt("v", 0), 1);
  EXPECT_EQ(blk.getBlockByNameEx("missing")->paramCount(), 0);
}

TEST(DataBlockCopy, DeepCopiesAreIndependent)
{
  DataBlock src;
  src.addStr("s", "orig");
  src.addNewBlock("c")->addInt("i", 1);
  DataBlock copy(src);
  copy.setStr("s", "changed");
  copy.getBlockByName("c")->setInt("i", 2);
  EXPECT_STREQ(src.getStr("s", nullptr), "orig");
  EXPECT_EQ(src.getBlockByName("c")->getInt("i", 0), 1);
  EXPECT_EQ(written(copy), "s:t=\"changed\"\n\nc{\n  i:i=2\n}\n");

  DataBlock other;
  other.addInt("gone", 1);
  other = src;
  EXPECT_EQ(written(other), written(src));
  DataBlock holder;
  DataBlock *added = holder.addNewBlockCopy(&src, "named");
  EXPECT_STREQ(added->getBlockName(), "named");
  EXPECT_EQ(added->getBlockByName("c")->getInt("i", 0), 1);
  EXPECT_EQ(holder.addNewBlockCopy(nullptr), nullptr);
  other.copyFrom(nullptr);
  EXPECT_EQ(other.paramCount() + other.blockCount(), 0);
}

TEST(DataBlockCopy, CopiesWithinOneTree)
{
  DataBlock root;
  root.addInt("r", 1);
  DataBlock *child = root.addNewBlock("child");
  child->addInt("c", 2);
  child->addNewBlock("grand")->addInt("g", 3);
  root.addNewBlockCopy(&root, "self");
  EXPECT_EQ(written(*root.getBlockByName("self")), "r:i=1\n\nchild{\n  c:i=2\n  \n  grand{\n    g:i=3\n  }\n}\n");
  child->addNewBlockCopy(&root, nullptr); // an ancestor into a descendant
  EXPECT_EQ(child->blockCount(), 2);
  root.copyFrom(child); // a descendant over its ancestor
  EXPECT_EQ(root.getInt("c", 0), 2);
  EXPECT_EQ(root.getBlockByName("grand")->getInt("g", 0), 3);
  EXPECT_EQ(root.blockCount(), 2);

  // The same with a child reset to a map of its own: still one of the tree's blocks.
  DataBlock *own = root.addNewBlock("own");
  own->reset();
  own->addInt("o", 4);
  own->addNewBlock("under")->addInt("u", 5);
  own->addNewBlockCopy(&root, "up"); // the root as it was, the copy not copied again
  EXPECT_EQ(written(*own->getBlockByName("up")->getBlock(2)), "o:i=4\n\nunder{\n  u:i=5\n}\n");
  EXPECT_EQ(own->getBlockByName("up")->getBlock(2)->blockCount(), 1);
  root.copyFrom(own);
  EXPECT_EQ(root.getInt("o", 0), 4);
  EXPECT_EQ(root.getBlockByName("under")->getInt("u", 0), 5);
  EXPECT_EQ(root.blockCount(), 2);
}

// A reset child becomes unnamed with a map of its own: its parent no longer finds it by its old
// name, and both writers give the tree as it now reads.
TEST(DataBlockCopy, ResetChildLeavesItsTreesNames)
{
  DataBlock root;
  DataBlock *child = root.addNewBlock("child");
  child->addInt("before", 1);
  root.addNewBlock("other")->addInt("o", 3);
  child->reset();
  EXPECT_EQ(child->getBlockNameId(), -1);
  EXPECT_EQ(child->getBlockName(), nullptr);
  EXPECT_EQ(root.getBlockByName("child"), nullptr);
  EXPECT_EQ(root.blockCount(), 2);
  child->addInt("after", 2);
  child->addNewBlock("other")->addStr("deep", "x");
  EXPECT_EQ(root.getNameId("after"), -1); // the child's names are its own now
  const char *expected = "\"\"{\n  after:i=2\n  \n  other{\n    deep:t=\"x\"\n  }\n}\n\nother{\n  o:i=3\n}\n";
  EXPECT_EQ(written(root), expected);
  MemorySaveStream cwr;
  root.saveBinary(cwr);
  MemoryLoadStream crd(cwr.bytes().data(), int(cwr.bytes().size()));
  DataBlock back;
  ASSERT_TRUE(back.loadFromStream(crd, nullptr));
  EXPECT_EQ(written(back), expected);
  EXPECT_EQ(back.getBlock(0)->getInt("after", 0), 2);

  // A copy shares its source's map until it is reset.
  DataBlock copy(root);
  copy.reset();
  EXPECT_EQ(root.getBlockByName("other")->getInt("o", 0), 3);
  root.reset();
  EXPECT_EQ(root.blockCount(), 0);
  EXPECT_EQ(root.getNameId("child"), -1);
}
