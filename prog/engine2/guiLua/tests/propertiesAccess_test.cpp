// The accessors of nodes, visuals, rectangles and distances, and trees loaded from data blocks.
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nameMap/mvu_nameMap.h>
#include <gtest/gtest.h>

// Runs the three parallel orders, index to name, name to index and index to type, against one
// table, because the numbers used below (0 for the name, 2 for the parent, 4 for hidden) depend on
// that order.
TEST(GuiPropertiesAccess, NodePropertiesInOrder)
{
  GuiNode node;
  PropertiesAccess *pa = node.getPropertiesAccess();
  // Asking twice gives the same accessor.
  EXPECT_EQ(pa, node.getPropertiesAccess());
  const char *names[] = {"name", "rect", "parent", "child", "hidden", "pressed", "hilited", "grayed"};
  const int types[] = {PROPTYPE_TEXT, PROPTYPE_SUBPROP, PROPTYPE_SUBPROP, PROPTYPE_SUBPROP, PROPTYPE_BOOL, PROPTYPE_BOOL,
    PROPTYPE_BOOL, PROPTYPE_BOOL};
  ASSERT_EQ(pa->getPropCount(), 8);
  for (int i = 0; i < 8; i++)
  {
    EXPECT_STREQ(pa->getPropName(i), names[i]);
    EXPECT_EQ(pa->getPropType(i), types[i]);
    EXPECT_EQ(pa->getPropIndex(names[i]), i);
  }
  // The valid indices are 0 to 7. One past the end, a negative index, a null name and a name in
  // the wrong case each get an answer that means "none".
  EXPECT_EQ(pa->getPropType(8), PROPTYPE_NONE);
  EXPECT_EQ(pa->getPropName(-1), nullptr);
  EXPECT_EQ(pa->getPropIndex(nullptr), -1);
  EXPECT_EQ(pa->getPropIndex("Name"), -1);
  // "hidden" is the flag alone: no blocker, no events.
  EXPECT_TRUE(pa->setBool(4, true));
  EXPECT_FALSE(node.isVisible());
  EXPECT_EQ(node.preList.size(), 0);
  EXPECT_EQ(pa->getSubProp(2), nullptr); // a root has no parent
  EXPECT_TRUE(pa->setText(0, "renamed"));
  EXPECT_STREQ(node.getName(), "renamed");
  EXPECT_TRUE(pa->setText(0, ""));
  // Setting an empty text takes the name away, so the node is back at name id -1.
  EXPECT_EQ(node.name, -1);
}

TEST(GuiPropertiesAccess, RectangleAlignmentAndReadOnlyValues)
{
  GuiVisual v;
  // Index 1 is the visual's rectangle, whose properties 4 and 5 are the two alignments.
  PropertiesAccess *rect = v.getPropertiesAccess()->getSubProp(1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->getInt(4), 0);
  EXPECT_EQ(rect->getInt(5), 0);
  const struct
  {
    // Only the sign of the written number counts, and it is stored plus one in two bits: 7 becomes
    // 1 and is kept as 2, -3 becomes -1 and is kept as 0.
    int written, readBack, bits;
  } xCases[] = {{7, 1, 2}, {-3, -1, 0}, {0, 0, 1}};
  for (const auto &c : xCases)
  {
    EXPECT_TRUE(rect->setInt(4, c.written));
    EXPECT_EQ(rect->getInt(4), c.readBack);
    EXPECT_EQ(v.rect.align & 3, c.bits);
    EXPECT_EQ(v.rect.align & 12, 4); // the other axis is kept
  }
  EXPECT_TRUE(rect->setInt(5, 1));
  // The second axis sits two bits higher, so 1 is stored as 2 << 2 = 8.
  EXPECT_EQ(v.rect.align & 12, 8);
  v.rect.width = 12;
  EXPECT_FLOAT_EQ(rect->getReal(8), 12);
  // Property 8 can be read but not written, and the refusal shows as false.
  EXPECT_FALSE(rect->setReal(8, 3));
  // Distances list their terms in their own order.
  PropertiesAccess *size = rect->getSubProp(2);
  const char *terms[] = {"pixels", "screenWidth", "screenHeight", "parentWidth", "parentHeight", "fontWidth", "fontHeight"};
  for (int i = 0; i < 7; i++)
    EXPECT_STREQ(size->getPropName(i), terms[i]);
  EXPECT_TRUE(size->setReal(5, 2));
  EXPECT_EQ(v.rect.xSize.fontWidth, 2);
}

TEST(GuiPropertiesAccess, DataBlockBuildsChildrenWithStandardRenderers)
{
  // The child built from the block below gets its renderer and hit tester through these two names,
  // so both must be registered before the load.
  int boxName = gui_name_map().addNameId("StdBox"), solidName = gui_name_map().addNameId("SolidBox");
  GuiRenderer *box = new GuiRenderer;
  GuiHittester *solid = new GuiHittester;
  add_gui_renderer(boxName, box);
  add_gui_hittester(solidName, solid);

  DataBlock blk;
  blk.setBool("grayed", true);
  blk.setInt("hidden", 1);  // an int is no bool: skipped
  blk.setStr("unknown", "x"); // no such property
  DataBlock *child = blk.addNewBlock("Node");
  child->setStr("name", "okButton");
  child->addNewBlock("rect")->addNewBlock("xSize")->setReal("pixels", 40);
  blk.addNewBlock("Button"); // no button class registered here: skipped
  blk.addNewBlock("Nodes");

  GuiNode root;
  root.getPropertiesAccess()->loadFromBlk(blk);
  EXPECT_TRUE(root.isGrayed());
  EXPECT_TRUE(root.isVisible());
  ASSERT_EQ(root.children.size(), 1);
  GuiNode *made = root.children[0];
  EXPECT_STREQ(made->getName(), "okButton");
  EXPECT_EQ(made->renderer, box);
  EXPECT_EQ(made->hitTester, solid);
  EXPECT_EQ(made->rect.xSize.pixels, 40);

  // "child" blocks address existing children by 0-based number.
  DataBlock again;
  // The root has one child, so only "0" finds a node; "1" is past the end and "x" is no number,
  // and the load passes over both.
  DataBlock *children = again.addNewBlock("child");
  children->addNewBlock("0")->setBool("pressed", true);
  children->addNewBlock("1")->setBool("pressed", true);
  children->addNewBlock("x")->setBool("pressed", true);
  root.getPropertiesAccess()->loadFromBlk(again);
  EXPECT_TRUE(made->flags & GuiNode::FLAG_PRESSED);

  // The registries and the name map are shared by the whole process, so the entries and the two
  // name references go before the next test.
  remove_gui_renderer(boxName);
  clear_gui_hittesters();
  gui_name_map().delRef(boxName);
  gui_name_map().delRef(solidName);
}
