/*
 * Checks loading, lookup, copying and world-matrix updates on trees built as bytes in memory. Most
 * cases load the six-node skeleton, whose root is turned by 90 degrees, so that a wrong order of
 * multiplication shows in the positions. The refusal cases damage a valid tree and look at the
 * text of the fatal error.
 */
#include <nodeTree/mvu_geomNodeTree.h>
#include <nodeTreeWriter.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <cstring>

namespace
{
TMatrix translation(float x, float y, float z)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(x, y, z);
  return tm;
}

// The columns are the images of the axes: x goes to y and y to -x, and t is the translation.
TMatrix rotation_z90(const Point3 &t)
{
  TMatrix tm = TMatrix::ZERO;
  tm.col[0] = Point3(0, 1, 0);
  tm.col[1] = Point3(-1, 0, 0);
  tm.col[2] = Point3(0, 0, 1);
  tm.col[3] = t;
  return tm;
}

void load_tree(GeomNodeTree &tree, const std::vector<uint8_t> &bytes)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  tree.load(stream);
}

// root -> spine -> head, root -> leg; "spine" appears twice in different case.
std::vector<NodeTreeWriterNode> skeleton()
{
  // The second field is the parent's index. Children of one node must be neighbours, because a
  // record holds just the first child and a count: Spine and Leg are 1 and 2, Head and the last
  // Spine are 4 and 5.
  return {{"Root", -1, rotation_z90(Point3(10, 0, 0))}, {"Spine", 0, translation(1, 0, 0)}, {"Leg", 0, translation(0, -1, 0)},
    {"spine", 1, translation(0, 2, 0)}, {"Head", 3, translation(0, 0, 5)}, {"Spine", 3, translation(1, 1, 1)}};
}

void expect_near(const Point3 &a, const Point3 &b)
{
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}
} // namespace

TEST(GeomNodeTree, LoadTurnsOffsetsIntoNativeRecords)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  ASSERT_EQ(tree.nodesCount(), 6);
  EXPECT_EQ(tree.lastValidWtmIndex(), -1);
  GeomNode *root = tree.getNode(0);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(root->childCount, 2);
  EXPECT_EQ(root->firstChild, tree.getNode(1));
  EXPECT_EQ(tree.getNode(4)->parent, tree.getNode(3));
  EXPECT_STREQ(tree.getNode(4)->name, "Head");
  EXPECT_EQ(tree.getNode(3)->firstChild, tree.getNode(4));
  EXPECT_EQ(tree.getNode(3)->childCount, 2);
  EXPECT_EQ(tree.getNode(2)->local, translation(0, -1, 0));
}

TEST(GeomNodeTree, LookupsByNameExactAndWithoutCase)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  // Nodes 1 and 5 have the same name and the scan returns the lower index.
  EXPECT_EQ(tree.findNodeIndex("Spine"), 1);
  EXPECT_EQ(tree.findNodeIndex("spine"), 3);
  EXPECT_EQ(tree.findNodeIndexCI("SPINE"), 1);
  EXPECT_EQ(tree.findNodeIndex("SPINE"), -1);
  EXPECT_EQ(tree.findNode("Head"), tree.getNode(4));
  EXPECT_EQ(tree.findNodeCI("head"), tree.getNode(4));
  EXPECT_EQ(tree.findNode("none"), nullptr);
  EXPECT_EQ(tree.getNodeIndex(tree.getNode(5)), 5);
  GeomNode outside{};
  EXPECT_EQ(tree.getNodeIndex(&outside), -1);
}

TEST(GeomNodeTree, WorldMatricesCombineParentAndLocal)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  tree.calcWtm();
  // A full update stores nodeCount as the mark, so it is 6 and not the last index 5.
  EXPECT_EQ(tree.lastValidWtmIndex(), 6);
  EXPECT_EQ(tree.getNode(0)->world, rotation_z90(Point3(10, 0, 0)));
  // Root turns x into y: spine's (1,0,0) lands at (10,1,0); its child's (0,2,0) at (8,1,0).
  expect_near(tree.getNode(1)->world.col[3], Point3(10, 1, 0));
  expect_near(tree.getNode(3)->world.col[3], Point3(8, 1, 0));
  expect_near(tree.getNode(4)->world.col[3], Point3(8, 1, 5));
  // The nodes below the root only translate, so they keep the root's axes.
  expect_near(tree.getNode(4)->world.col[0], Point3(0, 1, 0));
}

TEST(GeomNodeTree, OneNodeTreeWorldIsLocal)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes({{"only", -1, translation(4, 5, 6)}}));
  tree.calcWtm();
  EXPECT_EQ(tree.lastValidWtmIndex(), 1);
  EXPECT_EQ(tree.getNode(0)->world, translation(4, 5, 6));
}

TEST(GeomNodeTree, LazyUpdateStopsAtTheNodeAskedForAndGoesOnFromThere)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  tree.calcWtmUpTo(3);
  EXPECT_EQ(tree.lastValidWtmIndex(), 3);
  EXPECT_EQ(tree.getNode(4)->world, TMatrix::ZERO); // as loaded, not computed yet
  // A later local change of a node already valid is not seen until invalidated.
  tree.getNode(1)->local = translation(2, 0, 0);
  // Nodes 4 and 5 are built on the stored world matrix of node 3, which still reflects the old
  // local matrix of node 1.
  tree.calcWtm();
  expect_near(tree.getNode(4)->world.col[3], Point3(8, 1, 5));
  // The argument is the last node that stays valid, not the first stale one: 0 keeps the root and
  // recomputes from node 1.
  tree.invalidateWtmFrom(0);
  EXPECT_EQ(tree.lastValidWtmIndex(), 0);
  tree.calcWtmUpTo(4);
  // Node 1 now lands at (10,2,0) and node 3 at (8,2,0), and the head adds 5 in z.
  expect_near(tree.getNode(4)->world.col[3], Point3(8, 2, 5));
  EXPECT_EQ(tree.lastValidWtmIndex(), 4);
}

TEST(GeomNodeTree, InvalidateFromClampsBelowAndNeverRaises)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  tree.calcWtmUpTo(4);
  // An index above the mark must not declare uncomputed nodes valid.
  tree.invalidateWtmFrom(10);
  EXPECT_EQ(tree.lastValidWtmIndex(), 4);
  tree.invalidateWtmFrom(-5);
  EXPECT_EQ(tree.lastValidWtmIndex(), -1);
  tree.calcWtm();
  tree.invalidateWtm();
  EXPECT_EQ(tree.lastValidWtmIndex(), -1);
}

TEST(GeomNodeTree, CopyHasItsOwnBlockWithRelocatedPointers)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  tree.calcWtmUpTo(2);
  GeomNodeTree copy(tree);
  EXPECT_EQ(copy.lastValidWtmIndex(), 2);
  ASSERT_NE(copy.getNode(0), tree.getNode(0));
  EXPECT_EQ(copy.getNode(0)->parent, nullptr);
  EXPECT_EQ(copy.getNode(4)->parent, copy.getNode(3));
  EXPECT_EQ(copy.getNode(0)->firstChild, copy.getNode(1));
  // Compares the pointers: equal ones would mean that the copy still refers to the source's block.
  EXPECT_NE(copy.getNode(4)->name, tree.getNode(4)->name);
  EXPECT_STREQ(copy.getNode(4)->name, "Head");

  GeomNodeTree other;
  load_tree(other, node_tree_bytes({{"x", -1}}));
  // The one-node block has another size, so it is freed and a new one allocated.
  other = tree;
  EXPECT_EQ(other.getNode(5)->parent, other.getNode(3));
  other = copy; // same sizes: the block is reused
  EXPECT_EQ(other.getNode(5)->parent, other.getNode(3));
  EXPECT_EQ(other.findNodeIndex("Leg"), 2);
  GeomNodeTree empty;
  other = empty;
  EXPECT_EQ(other.nodesCount(), 0);
  // With no nodes, the update must return before it touches the root.
  other.calcWtm();
}

TEST(GeomNodeTreeScaled, ScalesMultiplyLocalAxesButNotTranslation)
{
  GeomNodeTreeScaled tree;
  std::vector<NodeTreeWriterNode> nodes = {{"root", -1, translation(0, 0, 1)}, {"child", 0, translation(3, 0, 0)}};
  load_tree(tree, node_tree_bytes(nodes));
  // Three factors per node, in node order. The first three belong to the root and have no effect.
  const float scales[] = {5, 5, 5, 2, 1, 1};
  tree.setNodeScales(scales);
  tree.calcWtm();
  EXPECT_EQ(tree.getNode(0)->world, translation(0, 0, 1)); // the root stays unscaled
  expect_near(tree.getNode(1)->world.col[0], Point3(2, 0, 0));
  expect_near(tree.getNode(1)->world.col[1], Point3(0, 1, 0));
  // The child's scale of 2 in x lengthens its axis, but its offset of 3 stays 3.
  expect_near(tree.getNode(1)->world.col[3], Point3(3, 0, 1));
  tree.setNodeScales(nullptr);
  // The full update left the mark at nodeCount, where further updates return at once, so it has to
  // be lowered for the matrices to be computed again.
  tree.invalidateWtm();
  tree.calcWtmUpTo(1);
  expect_near(tree.getNode(1)->world.col[0], Point3(1, 0, 0));
}

// One record field to overwrite with a value, and the error text that the load must then give.
struct Damage
{
  const char *what;
  int node, field;
  int32_t value;
};

TEST(GeomNodeTree, MalformedTreesAreRefused)
{
  const std::vector<uint8_t> good = node_tree_bytes(skeleton());
  const int namesStart = 6 * NODE_RECORD_SIZE;
  // Parent offsets: -1 is reserved for the root, 7 is not a multiple of the record size, and 6
  // records is one past the end. Offsets 2 and 4 for node 2 are the node itself and a later one.
  // Six children starting at record 1 would need a seventh record. Name offsets count from the
  // start of the data, so 0 falls into the records instead of the names.
  const Damage damages[] = {
    {"the root has a parent", 0, NODE_PARENT, 0},
    {"parent outside the records", 2, NODE_PARENT, -1},
    {"parent outside the records", 2, NODE_PARENT, 7},
    {"parent outside the records", 2, NODE_PARENT, 6 * NODE_RECORD_SIZE},
    {"a parent that does not come before its child", 2, NODE_PARENT, 2 * NODE_RECORD_SIZE},
    {"a parent that does not come before its child", 2, NODE_PARENT, 4 * NODE_RECORD_SIZE},
    {"child count out of range", 0, NODE_CHILD_COUNT, -1},
    {"children beyond the last record", 0, NODE_CHILD_COUNT, 6},
    {"first child outside the records", 3, NODE_FIRST_CHILD, 50},
    {"a name that does not end inside the data", 1, NODE_NAME, 0},
    {"a name that does not end inside the data", 1, NODE_NAME, int32_t(good.size())},
    {"a name that does not end inside the data", 1, NODE_NAME, -namesStart},
  };
  for (const Damage &d : damages)
  {
    std::vector<uint8_t> bytes = good;
    // Writes the value in little-endian order, the byte order get_int reads.
    for (int i = 0; i < 4; i++)
      bytes[NODE_TREE_HEADER + d.node * NODE_RECORD_SIZE + d.field + i] = uint8_t(uint32_t(d.value) >> (8 * i));
    GeomNodeTree tree;
    std::string text = mvu::fatal_text_of([&] { load_tree(tree, bytes); });
    EXPECT_NE(text.find(d.what), std::string::npos) << d.what << ": " << text;
    // load sets the tree's members after the last check, so a refused load leaves the new tree
    // empty.
    EXPECT_EQ(tree.nodesCount(), 0);
  }
}

TEST(GeomNodeTree, BadSizesAndUnterminatedNamesAreRefused)
{
  std::vector<uint8_t> bytes = node_tree_bytes({{"root", -1}});
  std::vector<uint8_t> noTerminator = bytes;
  noTerminator.pop_back();
  noTerminator[0]--; // data size one less: the last name loses its NUL
  std::vector<uint8_t> tooMany = bytes;
  // Byte 4 is the low byte of the node count. Two records do not fit into data that holds one
  // record and a short name.
  tooMany[4] = 2;
  std::vector<uint8_t> negative = bytes;
  // Sets the top bit of the little-endian data size, which makes it negative.
  negative[3] = 0x80;
  for (const auto *b : {&noTerminator, &tooMany, &negative})
  {
    GeomNodeTree tree;
    std::string text = mvu::fatal_text_of([&] { load_tree(tree, *b); });
    EXPECT_NE(text.find("invalid node tree"), std::string::npos) << text;
  }
  // A data size beyond the stream is the stream's own error.
  std::vector<uint8_t> longer = bytes;
  // Adds 0x700000 to the data size, about 7 MB. That passes the range check in load, so the
  // failure comes from reading.
  longer[2] = 0x70;
  GeomNodeTree tree;
  std::string text = mvu::fatal_text_of([&] { load_tree(tree, longer); });
  EXPECT_NE(text.find("exception:"), std::string::npos) << text;
}

TEST(GeomNodeTree, ReloadReplacesTheTreeAndEmptyTreeIsValid)
{
  GeomNodeTree tree;
  load_tree(tree, node_tree_bytes(skeleton()));
  tree.calcWtm();
  load_tree(tree, node_tree_bytes({}));
  EXPECT_EQ(tree.nodesCount(), 0);
  tree.calcWtm();
  // Neither form of the update may read a root that does not exist.
  tree.calcWtmUpTo(0);
  EXPECT_EQ(tree.findNode("Root"), nullptr);
}
