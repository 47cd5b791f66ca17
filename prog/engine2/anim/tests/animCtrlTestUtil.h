// Probe nodes for the controller tests: each adds the weight it gets to its own slot and counts
// the calls a controller passes on.
#pragma once
#include <anim/mvu_animBlendNode.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <gtest/gtest.h>

struct Probe : IAnimBlendNode
{
  explicit Probe(int s) : slot(s) {}
  void buildBlendingList(IAnimGraphState &, float w, float *weights) override { weights[slot] += w; }
  void onEnter(IAnimGraphState &, bool restart) override
  {
    entered++;
    lastRestart = restart;
  }
  void seekRel(IAnimGraphState &, float p) override { seekPos = p; }
  int slot;
  int entered = 0;
  bool lastRestart = false;
  float seekPos = -1;
};

struct CtrlFixture : ::testing::Test
{
  ~CtrlFixture() noexcept override {} // the counted holders below may not throw here
  DObjectRef<AnimationGraph> graph{new AnimationGraph};
  DObjectRef<Probe> a{new Probe(0)}, b{new Probe(1)}, c{new Probe(2)};
  float weights[4] = {};
  CtrlFixture() { graph->globalTimeParam = graph->addParam("::GlobalTime", ANIM_PARAM_TIMER); }
  // The weights one blend of node gives the probes.
  std::vector<float> blend(IAnimGraphState &state, IAnimBlendNode &node, float w = 1.0f)
  {
    float out[3] = {};
    node.buildBlendingList(state, w, out);
    return {out[0], out[1], out[2]};
  }
};

inline void expect_weights(const std::vector<float> &got, const std::vector<float> &want)
{
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_NEAR(got[i], want[i], 1e-5f) << "probe " << i;
}
