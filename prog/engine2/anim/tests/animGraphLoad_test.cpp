// The graph description loader: leaves, controllers, name resolution order, errors and the cache.
#include "animTestUtil.h"
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <anim/mvu_animPostBlendCtrl.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>
#include <fstream>
#include <sys/stat.h>

namespace
{
// An ASSERT needs a void function, so a parse error is recorded with EXPECT and the block is
// returned regardless.
DataBlock blk(const std::string &text)
{
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(text.data(), int(text.size()), "test.blk")) << text;
  return b;
}

AnimWriterClip walk_clip()
{
  AnimWriterClip c;
  // The leaves find their keys through these notes: a leaf called walk looks for walk_start and
  // walk_end, and the still leaf stand for a note of its own name.
  c.notes = {{"walk_start", 10}, {"walk_end", 19}, {"stand", 4}, {"aim_start", 0}, {"aim_end", 8}, {"sync", 12}};
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis").point3(0, {0, 0, 0});
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "Head").point3(0, {0, 1, 0});
  return c;
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything loads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

struct LoadFixture : ::testing::Test
{
  // An implicit destructor takes the loosest exception rule among its members, and an override may
  // not be looser than the one in Test. Writing noexcept out settles this whatever the members
  // declare.
  ~LoadFixture() noexcept override {}
  DObjectRef<AnimData> clip = load_clip(walk_clip());
  // Plain pointers, indexed by a2d_id; the clip member above holds the reference that keeps the
  // entry alive.
  Tab<AnimData *, 4> clips{data_allocator};
  LoadFixture() { clips.append(clip.get()); }
  DObjectRef<AnimationGraph> make(const std::string &text)
  {
    // The description is gone once make returns, so the graph has to stand on its own by then.
    DataBlock d = blk(text);
    return DObjectRef<AnimationGraph>(create_anim_graph(d, &clips));
  }
  std::string fatal(const std::string &text)
  {
    return mvu::fatal_text_of([&] {
      DataBlock d = blk(text);
      // Held by a reference so that a description which unexpectedly loads is released again,
      // leaving an empty text for the caller to fail on.
      DObjectRef<AnimationGraph> g(create_anim_graph(d, &clips));
    });
  }
};

// Added to the descriptions of several tests. The a2d_id 5 in the last block is deliberate: the
// fixture has a single clip, so that block has to be passed over without an error.
const char *const LEAVES = R"(
AnimBlendNodeLeaf{ a2d_id:i=0
  continuous{ name:t="walk" }
  single{ name:t="jump"; start:i=0; end:i=9; time:r=0.5; }
  still{ name:t="stand" }
  parametric{ name:t="aim"; varname:t="aimParam"; p_start:r=-1; p_end:r=1; }
  continuous{ name:t="walk2"; key_start:t="walk_start"; key_end:t="walk_end"; sync_time:t="sync"; own_timer:b=yes; }
}
AnimBlendNodeLeaf{ a2d_id:i=5; continuous{ name:t="ghost" } }
)";
} // namespace

TEST_F(LoadFixture, DontUseAnimGivesAnEmptyGraph)
{
  DObjectRef<AnimationGraph> g = make("dont_use_anim:b=yes");
  EXPECT_EQ(g->getRoot(), nullptr);
  EXPECT_EQ(g->paramCount(), 0);
  EXPECT_EQ(g->blendNodes.size(), 0);
}

TEST_F(LoadFixture, LeavesTakeTheirRangesTimersAndLabels)
{
  // The result holds the graph's reference, so g must stay in scope while the raw node pointers
  // below are in use.
  DObjectRef<AnimationGraph> g = make(std::string(LEAVES) + "root:t=\"walk\"");
  EXPECT_EQ(g->getRoot(), g->getBlendNode("walk"));
  EXPECT_EQ(g->getBlendNode("ghost"), nullptr); // clip index out of range: skipped
  auto *walk = static_cast<AnimBlendNodeContinuousLeaf *>(g->getBlendNode("walk"));
  ASSERT_TRUE(walk->isSubOf(ANIM_CONTINUOUS_LEAF_CID));
  EXPECT_EQ(walk->startKey, 10);
  // Both end keys count: 19 - 10 + 1 = 10. The aim leaf below gets 8 - 0 + 1 = 9 in the same way.
  EXPECT_EQ(walk->keySpan, 10);
  // A continuous leaf runs on the shared global time unless it asks for own_timer, as walk2 does.
  EXPECT_EQ(walk->timerParam, g->globalTimeParam);
  EXPECT_FLOAT_EQ(walk->syncOffset, 0.0f);
  EXPECT_TRUE(walk->rewind);
  auto *jump = static_cast<AnimBlendNodeSingleLeaf *>(g->getBlendNode("jump"));
  ASSERT_TRUE(jump->isSubOf(ANIM_SINGLE_LEAF_CID));
  EXPECT_EQ(jump->timerParam, g->paramNames.getNameId("jump::timer"));
  // Keys per second: 10 keys, 0 to 9, in 0.5 seconds.
  EXPECT_FLOAT_EQ(jump->rate, 20.0f);
  // With no start given, the key comes from the note that has the leaf's own name.
  EXPECT_EQ(static_cast<AnimBlendNodeLeaf *>(g->getBlendNode("stand"))->currentKey, 4);
  auto *aim = static_cast<AnimBlendNodeParametricLeaf *>(g->getBlendNode("aim"));
  EXPECT_EQ(aim->paramId, g->paramNames.getNameId("aimParam"));
  // The width of the parameter range, 1 - (-1).
  EXPECT_FLOAT_EQ(aim->pRange, 2.0f);
  EXPECT_EQ(aim->keySpan, 9);
  auto *walk2 = static_cast<AnimBlendNodeContinuousLeaf *>(g->getBlendNode("walk2"));
  // The sync note is at 12 and the range starts at 10, so the offset is 2 keys out of a span of
  // 10.
  EXPECT_FLOAT_EQ(walk2->syncOffset, 2.0f / 10.0f);
  EXPECT_EQ(walk2->timerParam, g->paramNames.getNameId("walk2::timer"));
}

TEST_F(LoadFixture, ControllersNameLeavesAnywhereAndEarlierControllersOnly)
{
  // The leaves are appended after the controllers and are still found by them, so leaves are
  // created first wherever they stand. Controllers have no such freedom: bis can name queue, and
  // all can name move, only because those come earlier.
  const std::string text = std::string(R"(
AnimBlendCtrl{
  linear{ name:t="move"; child{ name:t="walk"; start:r=0; end:r=1; } child{ name:t="walk2"; start:r=1; end:r=2; } }
  fifo3{ name:t="queue"; varname:t="queueVar" }
  fifo{ varname:t="hidden" }
  BIS{ name:t="bis"; node1:t="walk"; node2:t="stand"; fifo:t="queue"; maskAnd:i=1; maskEq:i=1; }
  hub{ name:t="all"; const:b=yes; child{ name:t="move" } child{ name:t="queue"; weight:r=0.5; } }
  randomSwitch{ name:t="idle"; weight{ walk:r=1; stand:r=3; jump:i=5; nosuch:r=1; } maxrepeat{ stand:i=4; } }
  paramSwitch{ name:t="ps"; nodes{ a{ name:t="walk"; rangeFrom:r=0; rangeTo:r=1; } b{ name:t="nosuch" } } }
  blender{ name:t="blend"; node1:t="walk"; node2:t="jump"; duration:r=2; }
  null{ name:t="stand" }
  stub{ name:t="walk" }
  planar{ name:t="flat" }
  alignNode{ name:t="align"; targetNode:t="Head"; srcNode:t="::root" }
  rotateNode{ name:t="turn"; param:t="angle"; axis_course:t="course"; targetNode:t="Head"; targetNode:t="Pelvis" }
}
AnimBlendCtrl{ use:b=no; null{ name:t="unused" } }
root:t="all"
)") + LEAVES;
  DObjectRef<AnimationGraph> g = make(text);
  EXPECT_TRUE(g->getRoot()->isSubOf(ANIM_CTRL_HUB_CID));
  EXPECT_TRUE(g->getBlendNode("walk")->isSubOf(ANIM_CONTINUOUS_LEAF_CID)); // stub kept it
  EXPECT_TRUE(g->getBlendNode("stand")->isSubOf(ANIM_PLAIN_NODE_CID)); // null replaced it
  // A planar block loads without an error but yields no node.
  EXPECT_EQ(g->getBlendNode("flat"), nullptr);
  EXPECT_EQ(g->getBlendNode("unused"), nullptr);
  // This fifo has no name, yet its parameter is still registered.
  EXPECT_GE(g->paramNames.getNameId("hidden"), 0);
  // A constant hub needs no parameter. Without a varname the others use "var" plus their own name,
  // as varps and varmove show.
  EXPECT_EQ(g->paramNames.getNameId("varall"), -1);
  auto *idle = static_cast<AnimBlendCtrlRandomSwitch *>(g->getBlendNode("idle"));
  ASSERT_EQ(idle->children.size(), 2u); // the int weight and the unknown name are ignored
  // Chances are normalized over the accepted entries: walk 1 and stand 3 give 1 / 4. Had the
  // integer weight of jump counted, the share would be smaller.
  EXPECT_FLOAT_EQ(idle->children[0].chance, 0.25f);
  EXPECT_EQ(idle->children[1].maxRepeat, 4);
  // An entry not listed under maxrepeat gets 1.
  EXPECT_EQ(idle->children[0].maxRepeat, 1);
  auto *ps = static_cast<AnimBlendCtrlParamSwitch *>(g->getBlendNode("ps"));
  // The entry naming an unknown node is dropped without an error, so only walk remains.
  EXPECT_EQ(ps->children.size(), 1u);
  EXPECT_FLOAT_EQ(ps->morphTime, 0.15f);
  EXPECT_EQ(ps->switchParam, g->paramNames.getNameId("varps"));
  auto *bl = static_cast<AnimBlendCtrlBlender *>(g->getBlendNode("blend"));
  EXPECT_FLOAT_EQ(bl->duration, 2.0f);
  EXPECT_EQ(g->paramType(bl->timerParam), ANIM_PARAM_TIMER);
  auto *turn = static_cast<AnimPostBlendCtrlRotateNode *>(g->getBlendNode("turn"));
  EXPECT_EQ(turn->targets, (std::vector<std::string>{"Head", "Pelvis"}));
  // The align and rotate nodes are the two post-blend controllers; they can be found by name like
  // the others but are also listed here.
  EXPECT_EQ(g->blender.pbCtrl.size(), 2);
  // A character can blend the loaded graph.
  AnimGraphState s(*g);
  g->resetBlendNodes(s);
  g->buildBlendState();
  // The position 0.5 falls in the 0 to 1 range that the move controller gives to walk.
  s.setParamFloat(g->paramNames.getNameId("varmove"), 0.5f);
  EXPECT_TRUE(g->blend(s, g->getRoot()));
}

// Each description has one error and must stop with a fatal message that holds the given text.
// Cases about a controller or leaf leave out the root, as their error is raised before the root is
// looked up.
TEST_F(LoadFixture, DescriptionErrorsNameWhatIsMissing)
{
  struct Case
  {
    std::string text, message;
  } cases[] = {
    {"", "'root' not defined!"},
    {"root:t=\"x\"", "root node 'x' not found!"},
    {"AnimBlendCtrl{ linear{ name:t=\"a\"; child{ name:t=\"later\" } } null{ name:t=\"later\" } } root:t=\"a\"",
      "blend node <later> not found!"},
    {"AnimBlendCtrl{ linear{ varname:t=\"v\" } }", "not found 'name' param"},
    {"AnimBlendCtrl{ fifo3{ name:t=\"f\" } }", "not found 'varname' param"},
    {"AnimBlendCtrl{ hub{ name:t=\"h\"; child{ weight:r=1; } } }", "<name> is not defined in hub child"},
    {"AnimBlendCtrl{ directSync{ name:t=\"d\"; child{ name:t=\"walk\" } } }", "<linked_to> is not defined in DirectSync child"},
    {"AnimBlendCtrl{ BIS{ name:t=\"b\"; node2:t=\"walk\" } }", "node1 not defined!"},
    {"AnimBlendCtrl{ BIS{ name:t=\"b\"; node1:t=\"walk\"; node2:t=\"walk\"; fifo:t=\"none\" } }", "blend node <none> (fifo) not found!"},
    {"AnimBlendCtrl{ BIS{ name:t=\"b\"; node1:t=\"walk\"; node2:t=\"walk\"; fifo:t=\"walk\" } }", "blend node <walk> is not fifo3!"},
    {"AnimBlendCtrl{ rotateNode{ name:t=\"r\"; param:t=\"p\" } }", "not found 'axis_course' param"},
    {"AnimBlendNodeLeaf{ a2d_id:i=0; parametric{ name:t=\"p\" } }", "not found 'varname' param"},
    {"AnimBlendNodeLeaf{ a2d_id:i=0; continuous{ name:t=\"run\" } }", "label <run_start> not found"},
    {"AnimBlendCtrl{ linear{ name:t=\"x\"; varname:t=\"v\" } blender{ name:t=\"y\"; varname:t=\"v\" } }",
      "adding param <v> type=3 while such param with type 1 already exists!"},
    // Post-blend controllers whose parameters clash fail before they register with the graph.
    {"AnimBlendCtrl{ linear{ name:t=\"x\"; varname:t=\"varal\" } alignNode{ name:t=\"al\" } }",
      "adding param <varal> type=5 while such param with type 1 already exists"},
    {"AnimBlendCtrl{ blender{ name:t=\"y\"; varname:t=\"c\" } rotateNode{ name:t=\"r\"; param:t=\"p\"; axis_course:t=\"c\" } }",
      "adding param <c> type=1 while such param with type 3 already exists!"},
  };
  for (const Case &c : cases)
  {
    // The leaves go in front so that walk resolves in each case, leaving the intended mistake as
    // the one to be reported.
    const std::string text = fatal(std::string(LEAVES) + c.text);
    EXPECT_NE(text.find(c.message), std::string::npos) << c.text << "\n" << text;
  }
  // The report names the block being read.
  const std::string text = fatal(std::string(LEAVES) + "AnimBlendCtrl{ hub{ name:t=\"h\"; child{ name:t=\"zz\" } } }");
  // The unknown child zz sits inside the hub h, and it is the enclosing controller that the
  // message names.
  EXPECT_NE(text.find("ctrl: h"), std::string::npos) << text;
}

// Unnamed blocks and params (a damaged binary file's name ids outside its table give them) match no
// kind or name: the rest of the description loads as without them.
TEST_F(LoadFixture, UnnamedBlocksAndParamsAreSkipped)
{
  DataBlock d = blk(std::string(LEAVES) + "nodeMask{ name:t=\"m\"; node:t=\"Head\" } AnimBlendCtrl{ null{ name:t=\"n\" } } root:t=\"walk\"");
  // A null name cannot be written in text, so the unnamed entries are added to the parsed block,
  // one at each level the loader walks: top level, leaf block, controller block and node mask.
  d.addNewBlock(nullptr)->addStr("name", "unnamed");
  // Block 0 is the first leaf block, because the leaves open the text.
  d.getBlock(0)->addNewBlock(nullptr)->addStr("name", "unnamedLeaf");
  d.getBlockByName("AnimBlendCtrl")->addNewBlock(nullptr)->addStr("name", "unnamedCtrl");
  d.getBlockByName("nodeMask")->addStr(nullptr, "Pelvis");
  DObjectRef<AnimationGraph> g(create_anim_graph(d, &clips));
  EXPECT_EQ(g->getRoot(), g->getBlendNode("walk"));
  EXPECT_NE(g->getBlendNode("n"), nullptr);
  for (const char *name : {"unnamed", "unnamedLeaf", "unnamedCtrl"})
    EXPECT_EQ(g->getBlendNode(name), nullptr) << name;
}

TEST_F(LoadFixture, MasksFilterTheClipOncePerLeafBlock)
{
  // The integer node entry in the mask is ignored, as only strings name nodes. The mask lower is
  // not defined, and a leaf that asks for it is left out instead of getting the full clip.
  DObjectRef<AnimationGraph> g = make(R"(
nodeMask{ name:t="upper"; node:t="Head"; node:i=3; }
AnimBlendNodeLeaf{ a2d_id:i=0
  still{ name:t="look"; start:i=1; apply_node_mask:t="upper" }
  still{ name:t="look2"; start:i=2; apply_node_mask:t="upper" }
  still{ name:t="none"; start:i=2; apply_node_mask:t="lower" }
}
root:t="look")");
  auto *look = static_cast<AnimBlendNodeLeaf *>(g->getBlendNode("look"));
  auto *look2 = static_cast<AnimBlendNodeLeaf *>(g->getBlendNode("look2"));
  EXPECT_EQ(g->getBlendNode("none"), nullptr);
  // Two leaves of one block with the same mask share one filtered copy, which is distinct from the
  // fixture's clip.
  EXPECT_EQ(look->anim.get(), look2->anim.get());
  EXPECT_NE(look->anim.get(), clip.get());
  // Pelvis is gone and Head remains, so the mask lists the nodes to keep.
  ASSERT_EQ(look->anim->posView().nodeCount, 1);
  EXPECT_STREQ(look->anim->posView().nodeNames[0], "Head");
}

TEST(AnimGraphCache, FilesLoadOnceAndBlocksByExactName)
{
  add_base_path("");
  // The result is not checked, since the folder may be there already; it has to exist before the
  // files are written into it.
  mkdir("chars", 0777);
  write_file("chars/walk.a2d", anim_clip_bytes(walk_clip(), 0x200));
  // A leading "./" is taken relative to the folder of the description, so ./walk.a2d means
  // chars/walk.a2d. The other blocks hold a clip path that does not exist and a leaf block with no
  // clip at all.
  const std::string text = "animGraph{ AnimBlendNodeLeaf{ a2d:t=\"./walk.a2d\" continuous{ name:t=\"walk\" } } root:t=\"walk\" }\n"
                           "other{ AnimBlendNodeLeaf{ a2d:t=\"chars/missing.a2d\" continuous{ name:t=\"w\" } } null{ name:t=\"x\" } "
                           "AnimBlendCtrl{ null{ name:t=\"x\" } } root:t=\"x\" }\n"
                           "broken{ AnimBlendNodeLeaf{ continuous{ name:t=\"w\" } } }\n";
  std::ofstream("chars/man.blk") << text;
  AnimationGraph *g = load_anim_graph("chars/man.blk", "animGraph");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->getBlendNode("walk")->isSubOf(ANIM_CONTINUOUS_LEAF_CID));
  // The same pointer shows that the graph came from the cache and that file names match in any
  // case.
  EXPECT_EQ(load_anim_graph("CHARS/Man.blk", "animGraph"), g);
  AnimationGraph *other = load_anim_graph("chars/man.blk", "other");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, g);
  EXPECT_EQ(other->getBlendNode("w"), nullptr); // the clip file is missing: the block is skipped
  // Block names, unlike file names, are compared exactly, so the capital A finds nothing.
  EXPECT_EQ(load_anim_graph("chars/man.blk", "AnimGraph"), nullptr);
  EXPECT_EQ(load_anim_graph("chars/none.blk", "animGraph"), nullptr);
  // A clip file that does not exist only skips its leaves, whereas a leaf block that names no clip
  // is fatal; the message gives the index of that block.
  const std::string fatal = mvu::fatal_text_of([] { load_anim_graph("chars/man.blk", "broken"); });
  EXPECT_NE(fatal.find("a2d not defined for block #0"), std::string::npos) << fatal;
}
