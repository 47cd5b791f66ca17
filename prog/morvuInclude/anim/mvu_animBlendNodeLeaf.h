// Blend-node leaves: each plays one clip. Continuous leaves loop on a timer, single leaves stop at
// their end, still leaves hold one key, parametric leaves pick a key from a float parameter.
#pragma once
#include <anim/mvu_animBlendNode.h>
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

// Declares the leaves of a blend graph, the nodes that turn a clip into weight on a key. A graph
// walks its nodes through buildBlendingList, and each leaf there gets a weight to put in the
// per-leaf array. Leaves are shared by the graph's characters, so the classes store parameter ids
// and take the character's state as an argument. Clip, ranges and flags set on a leaf therefore
// hold for every character that uses it.
class AnimData;
class AnimationGraph;
class DataBlock;

struct AnimNamedRange
{
  int32_t startKey, endKey, nameId;
};

class AnimBlendNodeLeaf : public IAnimBlendNode
{
public:
  AnimBlendNodeLeaf(AnimationGraph &graph, AnimData *clip);
  ~AnimBlendNodeLeaf() override;
  // Releases the clip.
  void reservedHook() override;
  bool isSubOf(unsigned id) override { return id == ANIM_LEAF_CID || id == ANIM_BLEND_NODE_CID; }
  const char *getClassName() override { return "AnimBlendNodeLeaf"; }
  virtual float getCurrentRelPos() { return 0.0f; }

  // Null clears it.
  void setTimeScaleParam(const char *name);
  void setDisableOriginVel(bool on) { disableOriginVel = on; }
  void setAdditive(bool on) { additive = on; }
  void setAddMoveVel(const Point3 &v) { addMoveVel = v; }
  // The "labels" block: named key ranges between the clip's labels; null empties the list.
  void setNamedRanges(const DataBlock *labels);

  // A counted reference that keeps the clip alive until reservedHook lets it go.
  DObjectRef<AnimData> anim;
  // A plain pointer: the graph counts its leaves, so a counted reference back would form a cycle.
  AnimationGraph *graph;
  float rate = 0; // key units per second
  // Sits in the shared leaf, not in a character's state, so it cannot hold a separate value per
  // character.
  int32_t currentKey = 0;
  // The leaf's slot in the graph's leaf list; -1 means it has none.
  int32_t leafIndex = -1;
  int32_t timeScaleParam = -1;
  bool disableOriginVel = false;
  bool additive = false;
  Point3 addMoveVel;
  // Code that adds entries has to keep this order.
  Tab<AnimNamedRange, 4> namedRanges{data_allocator}; // sorted by nameId

protected:
  // Takes the key from the caller because the leaf itself has no state to find a character's
  // position in.
  bool inNamedRange(int id, int key) const;
};

class AnimBlendNodeContinuousLeaf : public AnimBlendNodeLeaf
{
public:
  AnimBlendNodeContinuousLeaf(AnimationGraph &graph, AnimData *clip, const char *timer_param);
  bool isSubOf(unsigned id) override { return id == ANIM_CONTINUOUS_LEAF_CID || AnimBlendNodeLeaf::isSubOf(id); }
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void resetState(IAnimGraphState &state) override;
  float getDuration(IAnimGraphState &) override { return duration; }
  void seekRel(IAnimGraphState &state, float position) override;
  float tellRel(IAnimGraphState &state) override;
  void seekToSync(IAnimGraphState &state, float seconds) override;
  float timeToSync(IAnimGraphState &state, float minimum) override;
  void onEnter(IAnimGraphState &state, bool restart) override;
  bool isInNamedRange(IAnimGraphState &state, int id) override;
  // Gets no state, so it can answer only from the shared leaf, unlike tellRel, which is asked
  // about one character.
  float getCurrentRelPos() override;

  // A duration below 0.0001 s is fatal; an end below the start plays backward.
  void setRange(int start_key, int end_key, float seconds);
  void setRangeByLabels(const char *start_label, const char *end_label, float seconds);
  void setSyncOffsetByLabel(const char *label);
  void setEoaIrq(bool on) { eoaIrq = on; }
  void setRewind(bool on) { rewind = on; }
  // The key at play time t.
  int keyAt(float t) const;

  int32_t timerParam;
  int32_t startKey = 0, keySpan = 1;
  float duration = 0, syncOffset = 0;
  bool eoaIrq = false, rewind = false;

protected:
  // Both halves are needed: a timer parameter to read the play time from, and a slot in the graph
  // to give weight to.
  bool playing() const { return timerParam >= 0 && leafIndex != -1; }
  void blendAtTimer(IAnimGraphState &state, float weight, float *weights);
};

// Reuses the continuous leaf's timer and key range, replacing only the blending and the sync seek.
class AnimBlendNodeSingleLeaf : public AnimBlendNodeContinuousLeaf
{
public:
  AnimBlendNodeSingleLeaf(AnimationGraph &graph, AnimData *clip, const char *timer_param);
  // Skips the parent class on purpose of identity: a query for ANIM_CONTINUOUS_LEAF_CID answers
  // false despite the inheritance, while ANIM_LEAF_CID answers true.
  bool isSubOf(unsigned id) override { return id == ANIM_SINGLE_LEAF_CID || AnimBlendNodeLeaf::isSubOf(id); }
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  void seekToSync(IAnimGraphState &state, float seconds) override;
};

class AnimBlendNodeStillLeaf : public AnimBlendNodeLeaf
{
public:
  AnimBlendNodeStillLeaf(AnimationGraph &graph, AnimData *clip, int key);
  bool isSubOf(unsigned id) override { return id == ANIM_STILL_LEAF_CID || AnimBlendNodeLeaf::isSubOf(id); }
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  // Zero because a held key takes no time; the base node would answer 1 second.
  float getDuration(IAnimGraphState &) override { return 0.0f; }
};

class AnimBlendNodeParametricLeaf : public AnimBlendNodeLeaf
{
public:
  AnimBlendNodeParametricLeaf(AnimationGraph &graph, AnimData *clip, const char *param);
  bool isSubOf(unsigned id) override { return id == ANIM_PARAMETRIC_LEAF_CID || AnimBlendNodeLeaf::isSubOf(id); }
  void buildBlendingList(IAnimGraphState &state, float weight, float *weights) override;
  float getDuration(IAnimGraphState &) override { return 0.0f; }
  bool isInNamedRange(IAnimGraphState &state, int id) override;

  void setRangeByLabels(const char *start_label, const char *end_label, float p_start, float p_end);
  void setMulAdd(float mul, float add) { mulK = mul; addK = add; }
  void setLooping(bool on) { looping = on; }

  int32_t paramId;
  int32_t startKey = 0, keySpan = 1;
  // The factor 1 and addend 0 are neutral until setMulAdd replaces them.
  float pStart = 0, pRange = 1, mulK = 1, addK = 0;
  bool looping = false;
};
