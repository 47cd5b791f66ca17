// Building a graph from its data-block description: node masks, leaf blocks with their clips,
// controller blocks and the root; the graph cache of descriptions loaded by file name.
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animData.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animPostBlendCtrl.h>
#include <dataBlock/mvu_dataBlock.h>
#include <generic/mvu_dynArray.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_path.h>
#include <util/mvu_string.h>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// Builds an AnimationGraph from nested data blocks, in an order the lookups depend on: node masks,
// then leaves, then controllers, then the root. Readers register their nodes by name, and later
// blocks refer to them by that name, so a child must come before its parent. A missing mandatory
// value ends in a fatal error carrying the block context, while some unknown names are just
// skipped. load_anim_graph adds a cache on top that keeps one reference to every graph it made.
[[noreturn]] void load_error(const char *format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  set_fatal_location("anim/animGraph", 1);
  fatal_error_no_callbacks("%s", text);
}

// A context line of fatal reports while a block is read.
class BlockContext
{
public:
  // The line is pushed here and popped by the destructor, so nested contexts must end in reverse
  // order, which scoped objects do, also when an error unwinds.
  BlockContext(const char *format, ...)
  {
    DynString line;
    va_list args;
    va_start(args, format);
    line.vprintf(256, format, args);
    va_end(args);
    push_fatal_context(line.str());
  }
  ~BlockContext() { pop_fatal_context(); }
  BlockContext(const BlockContext &) = delete;
  BlockContext &operator=(const BlockContext &) = delete;
};

const float PI = 3.1415927f;

// A named set of node names. maskedClip is the filtered form of the clip now being read, made by
// the first leaf that asks for it and shared by the rest of that block.
struct NodeMask
{
  NameMap nodes;
  std::string name;
  DObjectRef<AnimData> maskedClip;
};
using NodeMasks = std::vector<std::unique_ptr<NodeMask>>;

// Only a missing key is an error; a key with empty text passes.
const char *required(const DataBlock &b, const char *key)
{
  const char *v = b.getStr(key, nullptr);
  if (!v)
    load_error("not found '%s' param", key);
  return v;
}

// Without "varname", a controller called "move" is driven by the parameter "varmove".
std::string param_name(const DataBlock &b, const char *name)
{
  const char *v = b.getStr("varname", nullptr);
  return v ? v : std::string("var") + name;
}

// For references that must resolve. Readers that tolerate unknown names call getBlendNode
// themselves and test for null.
IAnimBlendNode *existing(AnimationGraph &graph, const char *name)
{
  IAnimBlendNode *node = graph.getBlendNode(name);
  if (!node)
    load_error("blend node <%s> not found!", name);
  return node;
}

// A child block's "name", which must be given.
const char *child_name(const DataBlock &c, const char *kind)
{
  const char *name = c.getStr("name", nullptr);
  if (!name)
    load_error("<name> is not defined in %s child", kind);
  return name;
}

// Visits direct children only, in file order, and matches the name with its letter case.
template <class F>
void for_blocks(const DataBlock &b, const char *name, F f)
{
  for (int i = 0; i < b.blockCount(); i++)
    if (strcmp(block_name_text(*b.getBlock(i)), name) == 0)
      f(*b.getBlock(i));
}

// "%s_start" / "%s_end" of the key, or none without a key.
std::string label_default(const char *key, const char *suffix)
{
  if (!key)
    return std::string();
  DynString s;
  s.printf(128, "%s%s", key, suffix);
  return s.str();
}

// With key "run" and suffix "_start" the default is "run_start". The result may point into store,
// so the caller's string must outlive its use and each label needs a string of its own.
const char *label(const DataBlock &c, const char *name, const char *key, const char *suffix, std::string &store)
{
  store = label_default(key, suffix);
  const char *v = c.getStr(name, nullptr);
  return v ? v : store.c_str();
}

Point3 move_velocity(const DataBlock &c, float dist)
{
  // Angles are in degrees. Both at 0 give (dist, 0, 0); H = 90 turns the move to z and V = 90 to
  // y.
  const float h = c.getReal("addMoveDirH", 0.0f) * PI / 180, v = c.getReal("addMoveDirV", 0.0f) * PI / 180;
  return Point3(dist * std::cos(v) * std::cos(h), dist * std::sin(v), dist * std::cos(v) * std::sin(h));
}

void register_named(AnimationGraph &graph, IAnimBlendNode *node, const char *name)
{
  // A leaf without a name stays out of the name table, so controllers cannot refer to it.
  if (name)
    graph.registerBlendNode(node, name);
}

// Leaf readers.

void read_timed_leaf(AnimationGraph &graph, const DataBlock &c, AnimData *clip, bool single)
{
  const char *name = c.getStr("name", nullptr);
  std::string timer;
  // A single leaf has its own timer by default, such as "jump::timer", while a continuous one runs
  // on the shared global time. "own_timer" overrides either.
  if (c.getBool("own_timer", single))
    timer = std::string(name ? name : "") + "::timer";
  else
    timer = c.getStr("timer", "::GlobalTime");
  AnimBlendNodeContinuousLeaf *leaf = single ? new AnimBlendNodeSingleLeaf(graph, clip, timer.c_str())
                                             : new AnimBlendNodeContinuousLeaf(graph, clip, timer.c_str());
  leaf->setDisableOriginVel(c.getBool("disable_origin_vel", false));
  // The label base falls back to the leaf's name and may be null, in which case the default labels
  // are empty.
  const char *key = c.getStr("key", name);
  std::string s0, s1;
  const char *startLabel = label(c, "key_start", key, "_start", s0), *endLabel = label(c, "key_end", key, "_end", s1);
  const int s = c.getInt("start", -1), e = c.getInt("end", -1);
  const float t = c.getReal("time", 1.0f);
  // Explicit keys count only when both are given; if either is negative the range comes from the
  // labels. The sync offset is set only on this path.
  if (s < 0 || e < 0)
  {
    leaf->setRangeByLabels(startLabel, endLabel, t);
    leaf->setSyncOffsetByLabel(c.getStr("sync_time", startLabel));
  }
  else
    leaf->setRange(s, e, t);
  leaf->setNamedRanges(c.getBlockByName("labels"));
  leaf->setAdditive(c.getBool("additive", false));
  // The distance is covered in t seconds, so the velocity is distance / t: 3 units in 1.5 seconds
  // give 2. A zero time would divide by zero.
  if (t > 0)
    leaf->setAddMoveVel(move_velocity(c, c.getReal("addMoveDist", 0.0f) / t));
  // The two keys are read for continuous leaves only; on a single leaf they have no effect.
  if (!single)
  {
    leaf->setEoaIrq(c.getBool("eoa_irq", false));
    leaf->setRewind(c.getBool("rewind", true));
  }
  leaf->setTimeScaleParam(c.getStr("timeScaleParam", nullptr));
  register_named(graph, leaf, name);
}

// Only moves of at least 2^-64 are kept for still and parametric leaves.
void set_still_move(AnimBlendNodeLeaf &leaf, const DataBlock &c)
{
  leaf.setDisableOriginVel(c.getBool("disable_origin_vel", false));
  const float d = c.getReal("addMoveDist", 0.0f);
  // With no duration to divide by, the distance is used as the velocity itself.
  if (std::fabs(d) >= 0x1p-64f)
    leaf.setAddMoveVel(move_velocity(c, d));
}

void read_still_leaf(AnimationGraph &graph, const DataBlock &c, AnimData *clip)
{
  const char *name = c.getStr("name", nullptr);
  const char *key = c.getStr("key", name);
  int k = c.getInt("start", -1);
  // Without a key to look up, the empty label is required (and reported missing).
  if (k < 0)
    k = clip->getLabel(key ? key : "", true);
  AnimBlendNodeStillLeaf *leaf = new AnimBlendNodeStillLeaf(graph, clip, k);
  set_still_move(*leaf, c);
  register_named(graph, leaf, name);
}

void read_parametric_leaf(AnimationGraph &graph, const DataBlock &c, AnimData *clip)
{
  const char *name = c.getStr("name", nullptr);
  const char *key = c.getStr("key", name);
  // The parameter has no default name here, unlike for controllers. It is read before the leaf is
  // created, so its absence leaves nothing half-made.
  const char *param = required(c, "varname");
  AnimBlendNodeParametricLeaf *leaf = new AnimBlendNodeParametricLeaf(graph, clip, param);
  std::string s0, s1;
  // p_start and p_end are the parameter values that belong to the two labels, 0 to 1 unless given.
  leaf->setRangeByLabels(label(c, "key_start", key, "_start", s0), label(c, "key_end", key, "_end", s1), c.getReal("p_start", 0.0f),
    c.getReal("p_end", 1.0f));
  leaf->setLooping(c.getBool("looping", false));
  set_still_move(*leaf, c);
  leaf->setMulAdd(c.getReal("mulk", 1.0f), c.getReal("addk", 0.0f));
  register_named(graph, leaf, name);
}

void read_leaf(AnimationGraph &graph, const DataBlock &c, AnimData *clip)
{
  const char *kind = block_name_text(c);
  // Kinds match in any letter case, and a block of another kind is passed over without an error.
  if (strcasecmp(kind, "continuous") == 0)
    read_timed_leaf(graph, c, clip, false);
  else if (strcasecmp(kind, "single") == 0)
    read_timed_leaf(graph, c, clip, true);
  else if (strcasecmp(kind, "still") == 0)
    read_still_leaf(graph, c, clip);
  else if (strcasecmp(kind, "parametric") == 0)
    read_parametric_leaf(graph, c, clip);
}

NodeMask *find_mask(NodeMasks &masks, const char *name)
{
  // The first mask of a name wins, so a later duplicate is not reached.
  for (auto &m : masks)
    if (m->name == name)
      return m.get();
  return nullptr;
}

void read_leaf_block(AnimationGraph &graph, const DataBlock &lb, int index, const char *base_folder, const DynArray *clips,
  NodeMasks &masks)
{
  DObjectRef<AnimData> clip;
  std::string path;
  // Created in one of two branches with different text, yet needed until the function ends, hence
  // a pointer rather than a local object.
  std::unique_ptr<BlockContext> context;
  if (clips)
  {
    const int i = lb.getInt("a2d_id", -1);
    // With a clip table, a missing or bad index or an empty entry skips the whole block and its
    // leaves are never registered. Without the table, a missing "a2d" is fatal.
    if (i < 0 || i >= clips->count)
      return;
    clip = static_cast<AnimData **>(clips->data)[i];
    if (!clip)
      return;
    context = std::make_unique<BlockContext>("a2d id: %d", i);
  }
  else
  {
    const char *s = lb.getStr("a2d", "");
    if (!*s)
      load_error("a2d not defined for block #%d", index);
    // Only a leading "./" is tied to the graph's folder: "./walk" with "anim/" gives "anim/walk".
    // The folder is joined as it is, so it must bring its own separator.
    path = strncmp(s, "./", 2) == 0 ? std::string(base_folder ? base_folder : "") + (s + 2) : std::string(s);
    context = std::make_unique<BlockContext>("a2d: %s", path.c_str());
    AnimData *loaded = AnimData::getByName(path.c_str());
    if (!loaded)
      return;
    clip = loaded;
    loaded->delRef(); // the holder keeps the one reference
  }
  // Masked clips belong to the previous block's clip. Kept, they would give this block's leaves
  // the wrong animation.
  for (auto &m : masks)
    m->maskedClip = nullptr;
  for (int j = 0; j < lb.blockCount(); j++)
  {
    const DataBlock &c = *lb.getBlock(j);
    AnimData *leafClip = clip.get();
    if (const char *maskName = c.getStr("apply_node_mask", nullptr))
    {
      NodeMask *mask = find_mask(masks, maskName);
      // An unknown mask drops the leaf instead of reading it unmasked, so a controller that needs
      // it fails later in its own lookup.
      if (!mask)
        continue;
      if (!mask->maskedClip)
      {
        // A clip from the table has no path to look up by, so its filtered form is built directly
        // from the clip. The other branch asks by path and node set, and hands the returned
        // reference over to the mask.
        if (clips)
          mask->maskedClip = new AnimData(clip.get(), mask->nodes, data_allocator);
        else
        {
          AnimData *filtered = AnimData::getFiltered(path.c_str(), mask->nodes);
          mask->maskedClip = filtered;
          filtered->delRef();
        }
      }
      leafClip = mask->maskedClip.get();
    }
    BlockContext leafContext("bnl: %s", c.getStr("name", "n/a"));
    read_leaf(graph, c, leafClip);
  }
}

// Controller readers.

void read_linear(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimBlendCtrlLinear *ctrl = new AnimBlendCtrlLinear(graph, param_name(k, name).c_str());
  // Holds the controller until it is registered, so an error in a child below still releases it.
  // The same pattern appears in the other controller readers.
  DObjectRef<IAnimBlendNode> hold(ctrl);
  for_blocks(k, "child", [&](const DataBlock &c) {
    // Children resolve before this controller is registered, so its own name cannot refer to
    // itself; it finds an earlier node of that name or fails.
    ctrl->addChild(existing(graph, child_name(c, "linear")), c.getReal("start", 0.0f), c.getReal("end", 1.0f));
  });
  graph.registerBlendNode(ctrl, name);
}

void read_linear_poly(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimBlendCtrlLinearPoly *ctrl = new AnimBlendCtrlLinearPoly(graph, param_name(k, name).c_str());
  DObjectRef<IAnimBlendNode> hold(ctrl);
  for_blocks(k, "child", [&](const DataBlock &c) { ctrl->addChild(existing(graph, child_name(c, "linearPoly")), c.getReal("val", 0.0f)); });
  graph.registerBlendNode(ctrl, name);
}

void read_hub(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  const std::string param = std::string("var") + name;
  // A constant hub gets a null parameter name. Otherwise the name is always "var" plus the hub's
  // name; "varname" is not read here.
  AnimHubCtrl *ctrl = new AnimHubCtrl(graph, k.getBool("const", false) ? nullptr : param.c_str());
  DObjectRef<IAnimBlendNode> hold(ctrl);
  for_blocks(k, "child", [&](const DataBlock &c) {
    ctrl->addChild(existing(graph, child_name(c, "hub")), c.getBool("enabled", true), c.getReal("weight", 1.0f));
  });
  graph.registerBlendNode(ctrl, name);
}

void read_direct_sync(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimDirectSyncCtrl *ctrl = new AnimDirectSyncCtrl(graph, param_name(k, name).c_str());
  DObjectRef<IAnimBlendNode> hold(ctrl);
  for_blocks(k, "child", [&](const DataBlock &c) {
    const char *child = child_name(c, "DirectSync");
    // The link is passed on as text and not looked up here, unlike the child itself.
    const char *linked = c.getStr("linked_to", nullptr);
    if (!linked)
      load_error("<linked_to> is not defined in DirectSync child");
    ctrl->addChild(existing(graph, child), linked, c.getReal("offset", 0.0f), c.getReal("scale", 1.0f), c.getReal("clamp0", 0.0f),
      c.getReal("clamp1", 0.999f));
  });
  graph.registerBlendNode(ctrl, name);
}

void read_random_switch(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimBlendCtrlRandomSwitch *ctrl = new AnimBlendCtrlRandomSwitch(graph, param_name(k, name).c_str());
  DObjectRef<IAnimBlendNode> hold(ctrl);
  if (const DataBlock *w = k.getBlockByName("weight"))
  {
    for (int i = 0; i < w->paramCount(); i++)
      if (w->getParamType(i) == DataBlock::TYPE_REAL)
        if (IAnimBlendNode *node = graph.getBlendNode(w->getParamName(i)))
          ctrl->addChild(node, w->getReal(i), 1);
    // Looked up only inside the "weight" branch, so limits without weights have no effect.
    if (const DataBlock *rep = k.getBlockByName("maxrepeat"))
      for (size_t i = ctrl->children.size(); i-- > 0;)
      {
        AnimBlendCtrlRandomSwitch::Child &c = ctrl->children[i];
        // Limits are found by the name the graph reports, so a node registered under several names
        // needs the one with the highest id. A child that is not listed keeps its value.
        if (const char *nodeName = graph.getBlendNodeName(c.node.get()))
          c.maxRepeat = rep->getInt(nodeName, c.maxRepeat);
      }
  }
  // Called once all weights and repeat limits are in place, so it sees the full child list.
  ctrl->finishChances(false);
  graph.registerBlendNode(ctrl, name);
}

void read_param_switch(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimBlendCtrlParamSwitch *ctrl = new AnimBlendCtrlParamSwitch(graph, param_name(k, name).c_str());
  DObjectRef<IAnimBlendNode> hold(ctrl);
  ctrl->morphTime = k.getReal("morphTime", 0.15f);
  if (const DataBlock *nodes = k.getBlockByName("nodes"))
    for (int i = 0; i < nodes->blockCount(); i++)
    {
      const DataBlock &c = *nodes->getBlock(i);
      // An unknown node is skipped here, and its range is then left without a child.
      if (IAnimBlendNode *node = graph.getBlendNode(c.getStr("name", "")))
        ctrl->addChild(node, c.getReal("rangeFrom", 0.0f), c.getReal("rangeTo", 0.0f));
    }
  graph.registerBlendNode(ctrl, name);
}

template <class Ctrl>
void read_queue(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = k.getStr("name", nullptr);
  // A queue must name its parameter, while its own name is optional; without one it is not
  // registered as a node.
  Ctrl *ctrl = new Ctrl(graph, required(k, "varname"));
  DObjectRef<IAnimBlendNode> hold(ctrl);
  register_named(graph, ctrl, name);
}

void read_blender(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimBlendCtrlBlender *ctrl = new AnimBlendCtrlBlender(graph, param_name(k, name).c_str());
  DObjectRef<IAnimBlendNode> hold(ctrl);
  // Both nodes are optional, but one that is given must exist.
  if (const char *n1 = k.getStr("node1", nullptr))
    ctrl->setNode(0, existing(graph, n1));
  if (const char *n2 = k.getStr("node2", nullptr))
    ctrl->setNode(1, existing(graph, n2));
  ctrl->setDuration(k.getReal("duration", 1.0f));
  ctrl->setMorph(k.getReal("morph", 1.0f));
  graph.registerBlendNode(ctrl, name);
}

const char *bis_key(const DataBlock &k, const char *key)
{
  const char *v = k.getStr(key, nullptr);
  if (!v)
    load_error("%s not defined!", key);
  return v;
}

void read_bis(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  AnimBISCtrl *ctrl = new AnimBISCtrl(graph, param_name(k, name).c_str(), k.getInt("maskAnd", 0), k.getInt("maskEq", 0));
  DObjectRef<IAnimBlendNode> hold(ctrl);
  IAnimBlendNode *n1 = existing(graph, bis_key(k, "node1"));
  IAnimBlendNode *n2 = existing(graph, bis_key(k, "node2"));
  const char *fifoName = bis_key(k, "fifo");
  IAnimBlendNode *fifo = graph.getBlendNode(fifoName);
  if (!fifo)
    load_error("blend node <%s> (fifo) not found!", fifoName);
  // The class is checked first because the static_cast below does no check of its own; another
  // node type would be used as a queue.
  if (!fifo->isSubOf(ANIM_CTRL_FIFO3_CID))
    load_error("blend node <%s> is not fifo3!", fifoName);
  ctrl->setNodes(n1, n2, k.getReal("morph1", 0.0f), k.getReal("morph2", 0.0f));
  ctrl->setFifo(static_cast<AnimBlendCtrlFifo3 *>(fifo));
  graph.registerBlendNode(ctrl, name);
}

void read_null(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  // Registers a plain base node, so a description can name a child that brings no clip of its own.
  // An earlier node of this name is replaced.
  graph.registerBlendNode(new IAnimBlendNode, name);
}

void read_stub(AnimationGraph &graph, const DataBlock &k)
{
  const char *name = required(k, "name");
  // A stub fills a name only while it is unused, so a real node defined earlier stays. The
  // spelling is compared exactly here, though the table matches any letter case.
  if (strcmp(block_name_text(k), "stub") == 0 && graph.getBlendNode(name))
    return;
  graph.registerBlendNode(new IAnimBlendNode, name);
}

void read_planar(AnimationGraph &, const DataBlock &) {}

struct ControllerReader
{
  const char *blockName;
  void (*read)(AnimationGraph &graph, const DataBlock &block);
};
// Maps block names to readers. A new controller kind needs only its reader and a row here, since
// createController compares the whole name.
const ControllerReader CONTROLLER_READERS[] = {
  {"fifo", read_queue<AnimBlendCtrlFifo>},
  {"fifo3", read_queue<AnimBlendCtrlFifo3>},
  {"linear", read_linear},
  {"linearPoly", read_linear_poly},
  {"randomSwitch", read_random_switch},
  {"paramSwitch", read_param_switch},
  {"hub", read_hub},
  {"directSync", read_direct_sync},
  {"planar", read_planar},
  {"null", read_null},
  {"stub", read_stub},
  {"blender", read_blender},
  {"BIS", read_bis},
  {"alignNode", anim_read_align_node},
  {"rotateNode", anim_read_rotate_node},
};
} // namespace

void AnimationGraph::createController(const DataBlock &k)
{
  BlockContext context("ctrl: %s", k.getStr("name", "n/a"));
  // The first matching row reads the block. A block that matches none creates nothing and raises
  // no error, so a misspelt kind shows up only when something refers to its name.
  for (const ControllerReader &r : CONTROLLER_READERS)
    if (strcasecmp(block_name_text(k), r.blockName) == 0)
      return r.read(*this, k);
}

bool AnimationGraph::load(const DataBlock &d, const char *base_folder, const DynArray *clips)
{
  // A graph that is switched off counts as loaded but has no root, and not even the global timer
  // is added.
  if (d.getBool("dont_use_anim", false))
  {
    setRoot(nullptr);
    return true;
  }
  // Added before any other parameter, so leaves that use the default timer find it with the right
  // type.
  globalTimeParam = addParam("::GlobalTime", ANIM_PARAM_TIMER);
  NodeMasks masks;
  for_blocks(d, "nodeMask", [&](const DataBlock &b) {
    auto mask = std::make_unique<NodeMask>();
    // A mask without nodes is still stored; only string parameters called "node" add to it.
    mask->name = b.getStr("name", "");
    for (int i = 0; i < b.paramCount(); i++)
      if (b.getParamType(i) == DataBlock::TYPE_STRING && strcmp(param_name_text(b, i), "node") == 0)
        mask->nodes.addNameId(b.getStr(i));
    masks.push_back(std::move(mask));
  });
  // All leaves are read before any controller, wherever they stand in the description. The index
  // passed on counts every block and serves the error text.
  for (int i = 0; i < d.blockCount(); i++)
    if (strcmp(block_name_text(*d.getBlock(i)), "AnimBlendNodeLeaf") == 0)
      read_leaf_block(*this, *d.getBlock(i), i, base_folder, clips, masks);
  // Releases the masks' hold on filtered clips; the remaining blocks do not use them.
  masks.clear();
  for_blocks(d, "AnimBlendCtrl", [&](const DataBlock &group) {
    if (group.getBool("use", true))
      for (int i = 0; i < group.blockCount(); i++)
        createController(*group.getBlock(i));
  });
  const char *rootName = d.getStr("root", nullptr);
  if (!rootName)
    load_error("'root' not defined!");
  // Resolved last, so the root may be a leaf or any controller, and by then its name must exist.
  IAnimBlendNode *rootNode = getBlendNode(rootName);
  if (!rootNode)
    load_error("root node '%s' not found!", rootName);
  setRoot(rootNode);
  return true;
}

AnimationGraph *create_anim_graph(const DataBlock &description, const DynArray *clips)
{
  // A load error unwinds through here: the half-built graph goes with it.
  std::unique_ptr<AnimationGraph> graph(new AnimationGraph);
  // The result needs no test, because load returns true or ends in a fatal error. No folder is
  // given, so a "./" path would keep only its remainder.
  graph->load(description, nullptr, clips);
  // The caller takes over the graph; it is not put into the cache.
  return graph.release();
}

// The graph cache.

namespace
{
// Every graph load_anim_graph made, by file and block name, until the program ends.
struct AnimGraphCache
{
  struct Record
  {
    // Both names are copies owned by the record and freed in clear.
    char *fileName, *blockName;
    AnimationGraph *graph; // one reference held by the cache
  };
  Tab<Record, 512> records{data_allocator};

  ~AnimGraphCache() { clear(); }
  void clear()
  {
    for (const Record &r : records)
    {
      data_allocator->free(r.fileName);
      data_allocator->free(r.blockName);
      r.graph->delRef();
    }
    // Emptied so that a second call, such as the destructor after anim_graph_cache_destroy, finds
    // nothing to free again.
    records.clear();
  }
  // The newest record first: the file name in any letter case, the block name exactly.
  AnimationGraph *find(const char *file_name, const char *block_name) const
  {
    for (int i = records.size() - 1; i >= 0; i--)
      if (strcasecmp(records[i].fileName, file_name) == 0 && strcmp(records[i].blockName, block_name) == 0)
        return records[i].graph;
    return nullptr;
  }
};

AnimGraphCache &anim_graph_cache()
{
  // Created on first use, so a caller that runs during start-up also gets a finished cache.
  static AnimGraphCache cache;
  return cache;
}

// Made before main, so the cache outlives everything that could still load a graph.
struct AnimGraphCacheLife
{
  AnimGraphCacheLife() { anim_graph_cache(); }
} anim_graph_cache_life;
} // namespace

// Drops the cache's references. A graph nobody else holds is destroyed here, and pointers from
// load_anim_graph to it end with it.
void anim_graph_cache_destroy() { anim_graph_cache().clear(); }

AnimationGraph *load_anim_graph(const char *file_name, const char *block_name)
{
  // Returns a pointer without adding a reference for the caller, who must call addRef to keep the
  // graph past the clearing of the cache.
  AnimGraphCache &cache = anim_graph_cache();
  if (AnimationGraph *cached = cache.find(file_name, block_name))
    return cached;
  DataBlock file;
  // A failed load leaves no record, so the next call tries the file again.
  if (!file.load(file_name))
    return nullptr;
  const DataBlock *description = file.getBlockByName(block_name);
  if (!description)
    return nullptr;
  char folder[260];
  get_folder(folder, file_name);
  DObjectRef<AnimationGraph> graph(new AnimationGraph);
  // The folder of the description file is what "./" clip paths are joined to.
  graph->load(*description, folder, nullptr);
  // The local holder drops its reference on return, so without this one the cached pointer would
  // be left dangling. The record is added only after a complete load, so a half-built graph never
  // enters the cache.
  graph->addRef(); // the cache's
  cache.records.append({clone_string(file_name, data_allocator), clone_string(block_name, data_allocator), graph.get()});
  return graph.get();
}
