// The blend-node interface of animation graphs and the animation class ids. Nodes are shared by
// every character of a graph: all per-character values live in the character's graph state.
#pragma once
#include <generic/mvu_DObject.h>

class IAnimGraphState;

enum AnimClassId : unsigned
{
  ANIM_BLEND_NODE_CID = 0x20000001,
  ANIM_LEAF_CID = 0x20000002,
  ANIM_POST_BLEND_CID = 0x20000003,
  ANIMATION_GRAPH_CID = 0x20000004,
  ANIM_PLAIN_NODE_CID = 0x20000101,
  ANIM_CONTINUOUS_LEAF_CID = 0x20000102,
  ANIM_STILL_LEAF_CID = 0x20000103,
  ANIM_PARAMETRIC_LEAF_CID = 0x20000104,
  ANIM_SINGLE_LEAF_CID = 0x20000105,
};

// Interrupts a node sends through the state to the character.
enum AnimIrq : int
{
  ANIM_IRQ_END = 0x100000, // a single leaf reached its end, a blender's timer passed its duration
  ANIM_IRQ_WRAP = 0x100001, // a continuous leaf with an end interrupt wrapped around
};

// The plain node ("null" and "stub" blocks) contributes nothing to a blend.
class IAnimBlendNode : public DObject
{
public:
  bool isSubOf(unsigned id) override { return id == ANIM_PLAIN_NODE_CID || id == ANIM_BLEND_NODE_CID; }
  const char *getClassName() override { return "IAnimBlendNode"; }
  // Adds this node's share of weight to the graph's per-leaf weights.
  virtual void buildBlendingList(IAnimGraphState &, float /*weight*/, float * /*weights*/) {}
  virtual void resetState(IAnimGraphState &) {}
  virtual bool isAliasOf(IAnimGraphState &, IAnimBlendNode *node) { return node == this; }
  // Seconds.
  virtual float getDuration(IAnimGraphState &) { return 1.0f; }
  virtual void seekRel(IAnimGraphState &, float /*position*/) {}
  virtual float tellRel(IAnimGraphState &) { return 0.0f; }
  virtual void seekToSync(IAnimGraphState &, float /*seconds*/) {}
  virtual float timeToSync(IAnimGraphState &, float minimum) { return minimum; }
  virtual void onEnter(IAnimGraphState &, bool /*restart*/) {}
  virtual bool isInNamedRange(IAnimGraphState &, int /*range_name_id*/) { return false; }
};
