// AnimationGraph: the blend graph shared by every character of a kind — its parameter table, its
// named nodes and root, its leaf and post-blend lists, and the blend state that turns weighted
// leaves into node transforms and origin velocities. Per-character values live in AnimGraphState.
#pragma once
#include <anim/mvu_animBlendNode.h>
#include <anim/mvu_quat.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <nameMap/mvu_nameMap.h>

class AnimBlendNodeLeaf;
class AnimationGraph;
class DataBlock;
class GeomNodeTree;
struct DynArray;

// Parameter types of the graph's table.
enum AnimParamType : int
{
  ANIM_PARAM_INLINE_CONT = 0, // continuation slot of an inline block
  ANIM_PARAM_FLOAT = 1,
  ANIM_PARAM_INT = 2,
  ANIM_PARAM_TIMER = 3,
  ANIM_PARAM_PB_DATA = 5, // inline data of post-blend controllers
  ANIM_PARAM_FIFO3 = 6, // transition block
  ANIM_PARAM_BLOB = 7,
  ANIM_PARAM_FIFO = 8,
};

// Post-blend controllers correct world matrices after the blend; their weight comes from the blend.
class AnimPostBlendCtrl : public IAnimBlendNode
{
public:
  explicit AnimPostBlendCtrl(AnimationGraph &graph);
  ~AnimPostBlendCtrl() override;
  bool isSubOf(unsigned id) override { return id == ANIM_POST_BLEND_CID || id == ANIM_BLEND_NODE_CID; }
  const char *getClassName() override { return "AnimPostBlendCtrl"; }
  void buildBlendingList(IAnimGraphState &, float weight, float *) override;
  virtual void initNodes(IAnimGraphState &state, GeomNodeTree &tree) = 0;
  virtual void process(IAnimGraphState &state, float weight, GeomNodeTree &tree) = 0;

  AnimationGraph *graph;
  int weightIndex;
};

// Accumulated samples of one node and channel kind; values[0] holds the result after a blend.
constexpr int ANIM_MAX_SAMPLES = 7;
struct AnimPointAccum
{
  Point3 values[ANIM_MAX_SAMPLES];
  float weights[ANIM_MAX_SAMPLES];
  float weightSum;
  int count;
};
struct AnimQuatAccum
{
  Quat values[ANIM_MAX_SAMPLES];
  float weights[ANIM_MAX_SAMPLES];
  float weightSum;
  int count;
};

// Graph node index of every track of a leaf's clip; negative entries are skipped.
struct AnimChannelMap
{
  int *posMap, *sclMap, *rotMap;
};

struct AnimGraphBlender
{
  Tab<AnimBlendNodeLeaf *, 16> bnl{data_allocator}; // counted; slot i holds the leaf of leafIndex i
  Tab<AnimChannelMap, 16> channelMaps{data_allocator};
  Tab<float, 16> weights{data_allocator};
  Point3 originLinVel, originAngVel;
  Tab<AnimPointAccum, 16> posAccum{data_allocator}, sclAccum{data_allocator};
  Tab<AnimQuatAccum, 16> rotAccum{data_allocator};
  NameMap nodeNames{main_allocator}; // the graph node index is the id
  Tab<uint8_t, 16> nodeAnimated{data_allocator};
  Tab<AnimPostBlendCtrl *, 16> pbCtrl{data_allocator}; // counted; slot j holds the controller of weight index j
  Tab<float, 16> pbWeights{data_allocator};
  bool built = false;
};

class AnimationGraph : public DObject
{
public:
  AnimationGraph() = default;
  ~AnimationGraph() override;
  bool isSubOf(unsigned id) override { return id == ANIMATION_GRAPH_CID; }
  const char *getClassName() override { return "AnimationGraph"; }

  // Fills an empty graph from its description; clip files named "./..." are found in base_folder
  // (ending in '/'), or leaves name clips of the list (AnimData pointers) by index. Every error
  // in the description is fatal, so it returns true.
  bool load(const DataBlock &description, const char *base_folder, const DynArray *clips);
  // One controller from its block; unknown block names create nothing.
  void createController(const DataBlock &block);

  // A second declaration of a name with another type is fatal.
  int addParam(const char *name, int type);
  // An inline block of size_bytes: the parameter and (size_bytes + 3) / 8 continuation slots.
  int addInlinePtrParam(const char *name, int size_bytes, int type);
  int paramCount() const { return paramTypes.size(); }
  int paramType(int id) const { return paramTypes[id]; }
  // Blob parameters whose second word says the entries were resolved against this graph; a state
  // loaded from a stream clears that word, so the entries are resolved again when attached.
  void addGraphBoundBlob(int id) { graphBoundBlobs.append(id); }
  bool isGraphBoundBlob(int id) const;

  // Replaces (and releases) a node registered earlier under the name.
  int registerBlendNode(IAnimBlendNode *node, const char *name);
  IAnimBlendNode *getBlendNode(const char *name) const;
  // The name of the highest name id the node stands under; null when it has none.
  const char *getBlendNodeName(const IAnimBlendNode *node) const;
  void setRoot(IAnimBlendNode *node);
  IAnimBlendNode *getRoot() const { return root.get(); }

  int registerLeaf(AnimBlendNodeLeaf *leaf);
  void unregisterLeaf(int index, AnimBlendNodeLeaf *leaf);
  int registerPostBlendCtrl(AnimPostBlendCtrl *ctrl);
  void unregisterPostBlendCtrl(int index, AnimPostBlendCtrl *ctrl);

  // After a state reset: every named node, then every post-blend controller on the tree.
  void resetBlendNodes(IAnimGraphState &state);
  void initPostBlendCtrls(IAnimGraphState &state, GeomNodeTree &tree);

  // Blending. buildBlendState runs before the first blend and again after a leaf registered.
  void buildBlendState();
  // False, keeping the previous results, when no leaf reaches the weight 0.001.
  bool blend(IAnimGraphState &state, IAnimBlendNode *root_node);
  // False (out unchanged) for an unknown node or one not animated since the last build.
  bool getNodeTm(int node, TMatrix &out) const;
  void applyPostBlendCtrls(IAnimGraphState &state, GeomNodeTree &tree);
  void calcOriginVel(IAnimGraphState &state, IAnimBlendNode *root_node, bool rebuild_weights);
  const NameMap &nodeNames() const { return blender.nodeNames; }
  const Point3 &originLinVel() const { return blender.originLinVel; }
  const Point3 &originAngVel() const { return blender.originAngVel; }
  const float *leafWeights() const { return blender.weights.begin(); }

  int globalTimeParam = -1; // "::GlobalTime", set by the loader
  NameMap paramNames{main_allocator};
  Tab<int, 16> paramTypes{data_allocator};
  NameMap blendNodeNames{main_allocator};
  Tab<IAnimBlendNode *, 16> blendNodes{data_allocator}; // counted; entry i is the node of name id i
  NameMap rangeNames{main_allocator};
  AnimGraphBlender blender;
  Tab<int, 4> graphBoundBlobs{data_allocator};

private:
  DObjectRef<IAnimBlendNode> root;
  void clearWeights();
};

// A new graph loaded from the description with the clip list, reference count 0 (not cached).
AnimationGraph *create_anim_graph(const DataBlock &description, const DynArray *clips);
// The shared graph of the file's block, loaded on first use (file names in any letter case, block
// names exactly); null when the file is no data block or has no such block. The cache keeps its
// reference: a caller that keeps the graph adds its own.
AnimationGraph *load_anim_graph(const char *file_name, const char *block_name);
// The graph cache's life: every graph released at static destruction.
void anim_graph_cache_destroy();
