// A tree's memory: what its blocks, lists and strings take goes back when the tree goes, and what
// is freed while it lives is used again, so a tree edited in a loop does not grow.
#include "blkTestUtil.h"
#include <memory/mvu_mem.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Strings short and long (past the largest piece kept by size), a reset child with a map of its
// own and its children, a removed block and param.
void build_and_edit(DataBlock &root, int round)
{
  const std::string longText(2000, char('a' + round % 26));
  for (int i = 0; i < 20; i++)
  {
    DataBlock *b = root.addNewBlock("b");
    b->addStr("s", "short text");
    b->addStr("long", longText.c_str());
    b->addTm("tm", TMatrix::IDENT);
    b->addNewBlock("inner")->addInt("i", i);
  }
  DataBlock *own = root.getBlock(3);
  own->reset();
  own->addNewBlock("sub")->addStr("x", longText.c_str());
  root.removeBlockById(5);
  root.getBlock(7)->removeParam("long");
  root.getBlock(8)->setStr("s", longText.c_str());
}

TEST(BlkMemory, TreesGiveBackAllTheyTook)
{
  for (bool viaReset : {false, true})
  {
    SCOPED_TRACE(viaReset);
    MemStats before = get_mem_stats();
    {
      DataBlock root;
      build_and_edit(root, 0);
      std::string text = written(root);
      DataBlock loaded;
      loaded.loadTextCopy(text.data(), int(text.size()), nullptr);
      EXPECT_EQ(written(loaded), text);
      if (viaReset)
      {
        root.reset();
        loaded.reset();
        EXPECT_EQ(root.blockCount() + loaded.blockCount(), 0);
      }
    }
    MemStats after = get_mem_stats();
    EXPECT_EQ(after.pointersNow, before.pointersNow);
    EXPECT_EQ(after.memoryNow, before.memoryNow);
  }
}

TEST(BlkMemory, EditingInALoopReusesWhatWasFreed)
{
  DataBlock root;
  DataBlock *keep = root.addNewBlock("keep");
  auto round = [&](int n) {
    // Replaced strings of the same lengths, and blocks removed and made again.
    keep->setStr("name", n % 2 ? "odd round" : "even round");
    DataBlock *b = root.addNewBlock("temp");
    b->addStr("t", "temporary");
    b->addInt("n", n);
    b->addNewBlock("below")->addReal("r", 1.5f);
    root.removeBlock("temp");
    DataBlock *child = root.addNewBlock("child");
    child->reset(); // a map of its own, then gone with the block
    child->addInt("x", n);
    root.removeBlockById(root.blockCount() - 1);
  };
  for (int n = 0; n < 4; n++)
    round(n);
  MemStats settled = get_mem_stats();
  for (int n = 4; n < 1000; n++)
    round(n);
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.memoryNow, settled.memoryNow);
  EXPECT_EQ(after.pointersNow, settled.pointersNow);
  EXPECT_STREQ(keep->getStr("name", ""), "odd round"); // the last round was 999
  EXPECT_EQ(root.blockCount(), 1);
}

// A child reset while its tree lives has a map of its own; the tree's other names stay.
TEST(BlkMemory, ResetChildKeepsTheTreesMap)
{
  DataBlock root;
  root.addInt("top", 1);
  DataBlock *a = root.addNewBlock("a");
  a->addInt("inA", 2);
  DataBlock *b = root.addNewBlock("b");
  b->reset();
  EXPECT_EQ(root.getInt("top", 0), 1);
  EXPECT_EQ(root.getBlockByName("a")->getInt("inA", 0), 2);
  b->addInt("inB", 3);
  b->reset(); // its own map, held by it alone: emptied
  EXPECT_EQ(b->getNameId("inB"), -1);
  EXPECT_EQ(a->getInt("inA", 0), 2);
}
} // namespace
