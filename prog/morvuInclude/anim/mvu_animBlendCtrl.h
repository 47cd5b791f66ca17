// Blend controllers, the inner nodes of a blend graph: linear, linearPoly, hub, randomSwitch and
// directSync share their weight among their children by per-character parameters; fifo, fifo3,
// paramSwitch, BIS and blender make timed cross-fades. All per-character data is in the state.
#pragma once
#include <anim/mvu_animBlendNode.h>
#include <string>
#include <vector>

class AnimationGraph;
struct AnimFifo3Block;

enum AnimCtrlClassId : unsigned
{
  ANIM_CTRL_LINEAR_CID = 0x20000151,
  ANIM_CTRL_FIFO_CID = 0x20000152,
  ANIM_CTRL_FIFO3_CID = 0x20000153,
  ANIM_CTRL_RANDOM_SWITCH_CID = 0x20000154,
  ANIM_CTRL_HUB_CID = 0x20000155,
  ANIM_CTRL_DIRECT_SYNC_CID = 0x20000156,
  ANIM_CTRL_BLENDER_CID = 0x20000157,
  ANIM_CTRL_BIS_CID = 0x20000158,
  ANIM_CTRL_LINEAR_POLY_CID = 0x20000159,
  ANIM_CTRL_PARAM_SWITCH_CID = 0x2000015A,
};

using AnimNodeRef = DObjectRef<IAnimBlendNode>;

// Answers isSubOf for its own class id and for every blend node.
template <unsigned Cid>
class AnimBlendCtrl : public IAnimBlendNode
{
public:
  bool isSubOf(unsigned id) override { return id == Cid || id == ANIM_BLEND_NODE_CID; }
};

class AnimBlendCtrlLinear : public AnimBlendCtrl<ANIM_CTRL_LINEAR_CID>
{
public:
  AnimBlendCtrlLinear(AnimationGraph &graph, const char *param);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void addChild(IAnimBlendNode *node, float range_from, float range_to);

  struct Child
  {
    AnimNodeRef node;
    float rangeFrom, rangeTo;
  };
  std::vector<Child> children;
  int paramId;
};

class AnimBlendCtrlLinearPoly : public AnimBlendCtrl<ANIM_CTRL_LINEAR_POLY_CID>
{
public:
  AnimBlendCtrlLinearPoly(AnimationGraph &graph, const char *param);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  // Sorts the children by point.
  void resetState(IAnimGraphState &state) override;
  bool isAliasOf(IAnimGraphState &state, IAnimBlendNode *node) override;
  float getDuration(IAnimGraphState &state) override;
  void onEnter(IAnimGraphState &state, bool restart) override;
  void addChild(IAnimBlendNode *node, float point);

  struct Child
  {
    AnimNodeRef node;
    float point;
  };
  std::vector<Child> children;
  int paramId;
};

// The per-character entries of a hub's blob, after its int32 size word.
struct AnimHubEntry
{
  float weight;
  uint8_t enabled, unused[3];
};
static_assert(sizeof(AnimHubEntry) == 8);

class AnimHubCtrl : public AnimBlendCtrl<ANIM_CTRL_HUB_CID>
{
public:
  // Without a parameter name the default entries serve every character.
  AnimHubCtrl(AnimationGraph &graph, const char *param);
  const char *getClassName() override { return "AnimHubCtrl"; }
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void resetState(IAnimGraphState &state) override;
  bool isAliasOf(IAnimGraphState &state, IAnimBlendNode *node) override;
  void seekToSync(IAnimGraphState &state, float seconds) override;
  void onEnter(IAnimGraphState &state, bool restart) override;
  bool isInNamedRange(IAnimGraphState &state, int id) override;
  // Ignored for a node that is already a child.
  void addChild(IAnimBlendNode *node, bool enabled, float weight);

  std::vector<AnimNodeRef> children;
  std::vector<AnimHubEntry> defaults;
  int weightsParam;

private:
  // The state's entries, or the defaults when the hub has no blob of the right size.
  const AnimHubEntry *entries(IAnimGraphState &state);
};

class AnimBlendCtrlRandomSwitch : public AnimBlendCtrl<ANIM_CTRL_RANDOM_SWITCH_CID>
{
public:
  AnimBlendCtrlRandomSwitch(AnimationGraph &graph, const char *name);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void resetState(IAnimGraphState &state) override;
  bool isAliasOf(IAnimGraphState &state, IAnimBlendNode *node) override;
  float getDuration(IAnimGraphState &state) override;
  void seekToSync(IAnimGraphState &state, float seconds) override;
  float timeToSync(IAnimGraphState &state, float minimum) override;
  // With restart, draws the next child from the engine's shared generator.
  void onEnter(IAnimGraphState &state, bool restart) override;
  bool isInNamedRange(IAnimGraphState &state, int id) override;
  void addChild(IAnimBlendNode *node, float weight, int max_repeat);
  // false: weights become cumulative chances ending at 1; true: back to single weights.
  void finishChances(bool undo);

  struct Child
  {
    AnimNodeRef node;
    float chance;
    int32_t maxRepeat;
  };
  std::vector<Child> children;
  int currentParam, repeatParam;

private:
  // The current child, or null after an out-of-range index was set to -1.
  IAnimBlendNode *current(IAnimGraphState &state);
  int pick(float r) const;
};

// The blob of a direct-sync controller: {int32 size; int32 resolved; entries}. resolved is 1 when
// the entries' leaf indices belong to the controller's graph; a loaded state clears it.
struct AnimDirectSyncEntry
{
  int32_t leaf; // -1: none
  float weight;
};

class AnimDirectSyncCtrl : public AnimBlendCtrl<ANIM_CTRL_DIRECT_SYNC_CID>
{
public:
  AnimDirectSyncCtrl(AnimationGraph &graph, const char *param);
  const char *getClassName() override { return "AnimDirectSyncCtrl"; }
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void addChild(IAnimBlendNode *node, const char *linked_to, float offset, float scale, float clamp0, float clamp1);

  // The blend listener of the character: attach resolves the linked names against the character's
  // graph (null: none), notify follows the linked leaves after each blend.
  void attach(AnimationGraph *character_graph, IAnimGraphState &state);
  void detach(IAnimGraphState &state);
  void notify(IAnimGraphState &state);

  struct Child
  {
    AnimNodeRef node;
    std::string linkedTo;
    float offset, scale, clamp0, clamp1;
  };
  std::vector<Child> children;
  AnimationGraph *graph;
  int syncParam;

private:
  // The state's entries when they are resolved and the blob holds one per child.
  AnimDirectSyncEntry *resolved(IAnimGraphState &state);
};

class AnimBlendCtrlFifo : public AnimBlendCtrl<ANIM_CTRL_FIFO_CID>
{
public:
  AnimBlendCtrlFifo(AnimationGraph &graph, const char *param);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;

  int fifoParam, timeParam;
};

// The transition block's rules, shared by fifo3 and paramSwitch; now is the global time.
void anim_fifo3_enqueue(IAnimGraphState &state, AnimFifo3Block &block, IAnimBlendNode *node, float morph, float now);
void anim_fifo3_blend(IAnimGraphState &state, const AnimFifo3Block &block, float weight, float *weights, float now);
void anim_fifo3_clear(AnimFifo3Block &block);

class AnimBlendCtrlFifo3 : public AnimBlendCtrl<ANIM_CTRL_FIFO3_CID>
{
public:
  AnimBlendCtrlFifo3(AnimationGraph &graph, const char *param);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void resetState(IAnimGraphState &state) override;
  void enqueue(IAnimGraphState &state, IAnimBlendNode *node, float morph);
  // keepHead: the playing node stays (and a running fade goes on); otherwise as resetState.
  void softReset(IAnimGraphState &state, bool keep_head);

  int blockParam, timeParam;

private:
  AnimFifo3Block &block(IAnimGraphState &state);
};

class AnimBlendCtrlParamSwitch : public AnimBlendCtrl<ANIM_CTRL_PARAM_SWITCH_CID>
{
public:
  AnimBlendCtrlParamSwitch(AnimationGraph &graph, const char *param);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void resetState(IAnimGraphState &state) override;
  void onEnter(IAnimGraphState &state, bool restart) override;
  void addChild(IAnimBlendNode *node, float range_from, float range_to);

  struct Child
  {
    AnimNodeRef node;
    float rangeFrom, rangeTo;
  };
  std::vector<Child> children;
  float morphTime = 0;
  int switchParam, blockParam, timeParam;
  // The child selected last, per character: an int parameter holding the index + 1.
  int currentParam;

private:
  AnimFifo3Block &block(IAnimGraphState &state);
};

class AnimBISCtrl : public AnimBlendCtrl<ANIM_CTRL_BIS_CID>
{
public:
  AnimBISCtrl(AnimationGraph &graph, const char *param, int mask_and, int mask_eq);
  const char *getClassName() override { return "AnimBISCtrl"; }
  // Feeds the fifo3 controller; it passes no weight itself.
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void resetState(IAnimGraphState &state) override;
  void setNodes(IAnimBlendNode *first, IAnimBlendNode *second, float morph_first, float morph_second);
  void setFifo(AnimBlendCtrlFifo3 *fifo);

  AnimNodeRef node1, node2;
  DObjectRef<AnimBlendCtrlFifo3> fifo3;
  float morph1 = 0, morph2 = 0;
  int maskParam;
  int32_t maskAnd, maskEq;

private:
  void route(IAnimGraphState &state);
};

class AnimBlendCtrlBlender : public AnimBlendCtrl<ANIM_CTRL_BLENDER_CID>
{
public:
  AnimBlendCtrlBlender(AnimationGraph &graph, const char *param);
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  bool isAliasOf(IAnimGraphState &state, IAnimBlendNode *node) override;
  float getDuration(IAnimGraphState &) override { return duration; }
  void seekRel(IAnimGraphState &state, float position) override;
  float tellRel(IAnimGraphState &state) override;
  void seekToSync(IAnimGraphState &state, float seconds) override;
  float timeToSync(IAnimGraphState &, float) override { return 0.0f; }
  void onEnter(IAnimGraphState &state, bool restart) override;
  bool isInNamedRange(IAnimGraphState &state, int id) override;
  // Index 0 or 1; others are ignored.
  void setNode(int index, IAnimBlendNode *node);
  void setDuration(float seconds) { duration = seconds; }
  void setMorph(float seconds) { morph = seconds; }

  AnimNodeRef node1, node2;
  float duration = 1.0f, morph = 1.0f;
  int timerParam;
};
