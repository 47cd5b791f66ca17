// The script class DataBlock: owning and referring instances, typed getters and setters.
#include "sqbind_test_vm.h"
#include <dataBlock/mvu_dataBlock.h>
#include <memory/mvu_mem.h>

namespace
{
using DataBlockTest = SqBindTest;

TEST_F(DataBlockTest, NewBlockIsAnEmptyRoot)
{
  // A root has no name, which scripts see as null and not as an empty string. Constructor
  // arguments are accepted and have no effect.
  EXPECT_EQ(run("return DataBlock().getBlockName()").GetType(), OT_NULL);
  EXPECT_EQ(run("return DataBlock(1, \"ignored\").blockCount() + DataBlock().paramCount()").ToInteger(), 0);
}

TEST_F(DataBlockTest, SharedEmptyBlockIsResetOnEveryCall)
{
  // The <- puts b into the root table, so the later runs still find it; a local would end with its
  // run.
  run("b <- DataBlock(); b.addBlock(\"real\").setInt(\"n\", 1);");
  EXPECT_EQ(run("local e = b.getBlockByNameEx(\"missing\"); e.setInt(\"x\", 5); return e.paramCount()").ToInteger(), 1);
  // The x written by the run before is gone, because asking for a missing block clears the shared
  // one first.
  EXPECT_EQ(run("local e = b.getBlockByNameEx(\"missing\"); return e.paramCount()").ToInteger(), 0);
  // Even a call that finds its block clears the shared one, so e loses its parameter. A script
  // must not hold on to this result across another getBlockByNameEx.
  EXPECT_EQ(run("local e = b.getBlockByNameEx(\"missing\"); e.setInt(\"x\", 5); b.getBlockByNameEx(\"real\"); return e.paramCount()").ToInteger(), 0);
  EXPECT_EQ(run("return b.getBlockByNameEx(\"real\").getInt(\"n\", 0)").ToInteger(), 1);
  EXPECT_EQ(run("return b.getBlockByName(\"missing\")").GetType(), OT_NULL);
}

TEST_F(DataBlockTest, SetOverAnotherTypeAppends)
{
  // The existing "k" is a string, so setInt leaves it alone and appends a second "k" at index 1,
  // which it returns.
  run("b <- DataBlock(); b.setStr(\"k\", \"text\"); idx <- b.setInt(\"k\", 3);");
  EXPECT_EQ(run("return idx").ToInteger(), 1);
  EXPECT_EQ(run("return b.paramCount()").ToInteger(), 2);
  EXPECT_EQ(run("return b.getInt(\"k\", 77)").ToInteger(), 77); // the first "k" is the string
  EXPECT_EQ(run("return b.getStr(\"k\", \"\")").ToString(), std::string("text"));
  // setStr meets a first "k" of its own type and overwrites it in place, so the count stays 2 and
  // the joined text is "new2".
  EXPECT_EQ(run("b.setStr(\"k\", \"new\"); return b.getStr(\"k\", \"\") + b.paramCount()").ToString(), std::string("new2"));
}

// A script expression and the error text it must raise; "ok" stands for no error.
struct ArgCase
{
  const char *call, *error;
};

// The checks do not convert between types, with one exception shown here: a real getter takes an
// integer default. An integer is no bool, a float is no index or integer default, and null is no
// string. The last row calls a method on an instance of another class.
const ArgCase datablock_arg_cases[] = {
  {"b.getBlock(1.0)", "Incorrect function argument"},
  {"b.getInt(\"i\", 1.5)", "Incorrect function argument"},
  {"b.getReal(\"r\", 1)", "ok"},
  {"b.getBool(\"b\", 1)", "Incorrect function argument"},
  {"b.getStr(\"s\", null)", "Incorrect function argument"},
  {"b.getPoint3(\"p\", TMatrix())", "Incorrect function argument"},
  {"b.setTm(\"m\", Point3())", "Incorrect function argument"},
  {"b.setInt(5, 5)", "Incorrect function argument"},
  {"b.load()", "Incorrect function argument"},
  {"b.getParamValue(\"0\")", "Incorrect function argument"},
  {"DataBlock.blockCount.call(Point3())", "Invalid Instance Type"},
};

TEST_F(DataBlockTest, ArgumentErrorsTable)
{
  run("b <- DataBlock();");
  for (const ArgCase &c : datablock_arg_cases)
    EXPECT_EQ(error_of(c.call), c.error) << c.call;
  EXPECT_EQ(run("return b.paramCount()").ToInteger(), 0); // nothing was changed
}

TEST_F(DataBlockTest, ChildBlocks)
{
  // addBlock returns the existing child of that name, while addNewBlock appends another. The third
  // call therefore reaches the first "car", which leaves two blocks with the wheels on block 0.
  run("b <- DataBlock(); b.addBlock(\"car\"); b.addNewBlock(\"car\"); b.addBlock(\"car\").setInt(\"wheels\", 4);");
  EXPECT_EQ(run("return b.blockCount()").ToInteger(), 2);
  EXPECT_EQ(run("return b.getBlock(0).getInt(\"wheels\", 0)").ToInteger(), 4);
  EXPECT_EQ(run("return b.getBlock(-1)").GetType(), OT_NULL);
  EXPECT_EQ(run("return b.getBlock(2)").GetType(), OT_NULL);
  EXPECT_EQ(run("return b.getBlock(1).getBlockName()").ToString(), std::string("car"));
  // two instances of one child see each other's changes
  EXPECT_EQ(run("local x = b.getBlock(1), y = b.getBlock(1); x.setReal(\"r\", 2); return y.getReal(\"r\", 0) == 2.0 && x != y").ToBool(), true);
  EXPECT_EQ(run("return b.removeBlockById(5)").ToBool(), false);
  // removeBlock takes out every child of the name, here both, and gives false when none is left.
  EXPECT_EQ(run("return b.removeBlock(\"car\") && b.blockCount() == 0 && !b.removeBlock(\"car\")").ToBool(), true);
}

TEST_F(DataBlockTest, ParamValuesByType)
{
  // The order of these calls fixes the indices 0 to 5 that the checks below read by.
  run("b <- DataBlock(); b.addStr(\"s\", \"t\"); b.addInt(\"i\", 3); b.addReal(\"r\", 1.5); b.addPoint3(\"p\", Point3(1, 2, 3));"
      " b.addBool(\"b\", true); local m = TMatrix(); m[3] = Point3(7, 8, 9); b.addTm(\"m\", m);");
  EXPECT_EQ(run("return b.getParamValue(0)").ToString(), std::string("t"));
  EXPECT_EQ(run("return b.getParamValue(1)").ToInteger(), 3);
  EXPECT_EQ(run("return b.getParamValue(2)").ToFloat(), 1.5f);
  EXPECT_EQ(run("return b.getParamValue(3).z").ToFloat(), 3.f);
  EXPECT_EQ(run("return b.getParamValue(4)").ToBool(), true);
  EXPECT_EQ(run("return b.getParamValue(5)[3].y").ToFloat(), 8.f);
  EXPECT_EQ(run("return b.getParamValue(6)").GetType(), OT_NULL);
  // findParam gives the index, or -1 for an unknown name; joined to the name this reads "i", "2",
  // "-1".
  EXPECT_EQ(run("return b.getParamName(1) + b.findParam(\"r\") + b.findParam(\"none\")").ToString(), std::string("i2-1"));
  EXPECT_EQ(run("return b.getParamName(9)").GetType(), OT_NULL);
  // 2 comes from the stored point and 5 from the default of the missing one.
  EXPECT_EQ(run("return b.getPoint3(\"p\", Point3()).y + b.getPoint3(\"none\", Point3(0, 5, 0)).y").ToFloat(), 7.f);
  EXPECT_EQ(run("return b.getTm(\"m\", TMatrix())[3].x").ToFloat(), 7.f);
  EXPECT_EQ(run("return b.paramExists(\"b\") && !b.paramExists(\"c\") && b.removeParam(\"b\") && !b.paramExists(\"b\")").ToBool(), true);
}

TEST_F(DataBlockTest, ColourParamReadsAsNull)
{
  SquirrelObject root = SquirrelVM::GetRootTable();
  run("b <- DataBlock();");
  // The colour is added from C++, so the test needs the native block behind the script instance.
  // The class tag makes the lookup fail for an instance of another type.
  DataBlock *b = static_cast<DataBlock *>(root.GetValue("b").GetInstanceUP(SqPlus::ClassType<DataBlock>::tag()));
  ASSERT_NE(b, nullptr);
  b->addColor("c", E3DCOLOR(1, 2, 3));
  // The parameter exists, but getParamValue has no script value for a colour, so the script gets
  // the same null as for a bad index.
  EXPECT_EQ(run("return b.getParamValue(0)").GetType(), OT_NULL);
}

TEST_F(DataBlockTest, SaveAndLoad)
{
  run("b <- DataBlock(); b.addBlock(\"track\").setStr(\"name\", \"docks\"); b.setInt(\"laps\", 3);");
  EXPECT_TRUE(run("return b.saveToTextFile(\"race.blk\") && b.saveToBinaryFile(\"race.bin\")").ToBool());
  // A name without an extension is found as well.
  EXPECT_EQ(run("local c = DataBlock(); c.load(\"race\"); return c.getBlockByName(\"track\").getStr(\"name\", \"\")").ToString(),
    std::string("docks"));
  EXPECT_EQ(run("local c = DataBlock(); c.load(\"race.bin\"); return c.getInt(\"laps\", 0)").ToInteger(), 3);
  // A failed load still empties the block: the x set before it is gone.
  EXPECT_EQ(run("local c = DataBlock(); c.setInt(\"x\", 1); return !c.load(\"nowhere\") && c.paramCount() == 0").ToBool(), true);
  EXPECT_EQ(run("b.reset(); return b.blockCount() + b.paramCount()").ToInteger(), 0);
}

TEST_F(DataBlockTest, OwningInstancesFreeTheirTrees)
{
  SquirrelObject script = SquirrelVM::CompileBuffer(
    "for (local i = 0; i < 50; i++) { local b = DataBlock(); local c = b.addBlock(\"child\"); c.setStr(\"s\", \"text\" + i);"
    " c.addNewBlock(\"deeper\").setPoint3(\"p\", Point3(i, 0, 0)); b.getBlock(0); }"
    " collectgarbage();",
    "blocks");
  // The first run lets lasting allocations settle, so that the two snapshots around the second run
  // differ only by what the script fails to free.
  SquirrelVM::RunScript(script);
  MemStats before = get_mem_stats();
  SquirrelVM::RunScript(script);
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
}
} // namespace

namespace
{
using DataBlockRefTest = SqBindTest;

// A name for the failure message and the script text that deletes the blocks.
struct StaleCase
{
  const char *name, *deletion;
};

// Each deletion leaves c (a child) and g (a grandchild) without their blocks.
const StaleCase stale_cases[] = {
  {"reset", "b.reset()"},
  {"load", "b.load(\"nowhere\")"},
  {"removeBlock", "b.removeBlock(\"child\")"},
  {"removeBlockById", "b.removeBlockById(0)"},
  {"shared empty block", "b = b.getBlockByNameEx(\"none\"); b.addBlock(\"child\"); c = b.getBlock(0); g = c.addBlock(\"g\"); root.getBlockByNameEx(\"other\")"},
};

TEST_F(DataBlockRefTest, ReferencesToDeletedBlocksAreCutOff)
{
  for (const StaleCase &c : stale_cases)
  {
    // Every case starts from a fresh tree: root holds "top", which holds "child" (with "g" inside)
    // and "other".
    run(std::string("root <- DataBlock(); b <- root.addBlock(\"top\"); c <- b.addBlock(\"child\"); g <- c.addBlock(\"g\");"
                    " keep <- b.addBlock(\"other\"); ") + c.deletion + ";");
    EXPECT_EQ(error_of("c.setInt(\"n\", 1)"), "Invalid Instance Type") << c.name;
    // g must be cut off too, although the deletion names at most its parent: a whole subtree goes
    // with its top.
    EXPECT_EQ(error_of("g.paramCount()"), "Invalid Instance Type") << c.name;
    EXPECT_EQ(error_of("root.paramCount()"), "ok") << c.name;
  }
  // Checks the keep of the last case only. There b was moved to the shared empty block, so "top"
  // and its "other" were left whole; b.reset() would have deleted "other" too.
  EXPECT_EQ(error_of("keep.setInt(\"n\", 1)"), "ok"); // a block not deleted stays reachable
}

TEST_F(DataBlockRefTest, ReferenceKeepsItsOwnerAlive)
{
  // No script variable holds the root here, so the reference to the inner block must itself keep
  // the whole tree alive through the collection.
  EXPECT_EQ(run("local c = DataBlock().addBlock(\"a\").addBlock(\"b\"); collectgarbage(); c.setInt(\"n\", 4); return c.getInt(\"n\", 0)").ToInteger(), 4);
  EXPECT_EQ(run("local c = DataBlock().getBlockByNameEx(\"a\"); collectgarbage(); c.setInt(\"n\", 5); return c.getInt(\"n\", 0)").ToInteger(), 5);
}

TEST_F(DataBlockRefTest, ResetOfAChildKeepsTheChildUsable)
{
  // reset deletes what is inside c, not c's own block, so the reference to c stays good. Resetting
  // b instead would cut it off.
  EXPECT_EQ(run("local b = DataBlock(); local c = b.addBlock(\"c\"); c.setInt(\"n\", 1); c.reset(); return c.paramCount()").ToInteger(), 0);
}
} // namespace

namespace
{
using DataBlockFatalTest = SqBindTest;

TEST_F(DataBlockFatalTest, BlockResultIsFatalWhenTheClassIsGone)
{
  // b was made while the class was still registered. addBlock needs a new instance for its result,
  // and that can no longer be created. The parentheses are escaped because the expected text is a
  // pattern.
  EXPECT_SCRIPT_FATAL("local b = DataBlock(); delete ::DataBlock; b.addBlock(\"x\")",
    "Push\\(\\): could not create INSTANCE \\(check registration name\\)");
}
} // namespace
