// Blending a 60-node character from 4 looping clips (advance, blend, read every node's matrix),
// against the same character playing one clip: the cost of mixing over plain sampling.
// items_per_second counts characters: divided by 1000, characters per millisecond.
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animData.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <ioSys/mvu_memIo.h>
#include <benchmark/benchmark.h>
#include "animWriter.h"
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Builds looping clips in memory, plays them on a blend graph and times one character's frame.
// make_clip writes a clip to bytes and loads it back, and blend_character hangs one leaf per clip
// under an EvenMix root. A timed frame advances the state, blends, reads the 60 node matrices and
// takes the origin velocity. The graph must have its root and blend state before an AnimGraphState
// is made from it.
const int NODES = 60;
const int KEYS = 31; // one second at 30 keys per second

// Equal shares to every child.
struct EvenMix : IAnimBlendNode
{
  std::vector<IAnimBlendNode *> children;
  void buildBlendingList(IAnimGraphState &state, float w, float *weights) override
  {
    // Splits the incoming weight evenly: w = 1 over 4 children passes 0.25 to each. With no
    // children the loop is skipped, so nothing divides by zero.
    for (IAnimBlendNode *c : children)
      c->buildBlendingList(state, w / float(children.size()), weights);
  }
};

DObjectRef<AnimData> make_clip(int variant)
{
  AnimWriterClip c;
  for (int n = 0; n < NODES; n++)
  {
    const std::string name = "node" + std::to_string(n);
    AnimWriterTrack &pos = c.track(ANIM_KIND_POINT3, CHANNEL_POS, name);
    AnimWriterTrack &rot = c.track(ANIM_KIND_QUAT, CHANNEL_ROT, name);
    for (int k = 0; k < KEYS; k++)
    {
      // The phase shifts with key, node and clip, so neighbours hold different poses: k = 30, n =
      // 59, variant = 3 gives 0.05 * 92 = 4.6 radians.
      const float a = 0.05f * float(k + n + variant);
      pos.point3(k, {std::sin(a), 0.1f * float(n), std::cos(a)}, {0.01f, 0, 0});
      // Half angles keep the quaternion at unit length, a turn by a about the y axis.
      const Quat q(0, std::sin(a * 0.5f), 0, std::cos(a * 0.5f));
      rot.quat(k, q, q, q);
    }
  }
  c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE).point3(0, {0, 0, 0.05f});
  const std::vector<uint8_t> bytes = anim_clip_bytes(c, 0x200);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  DObjectRef<AnimData> clip(new AnimData);
  clip->load(stream);
  return clip;
}

void blend_character(benchmark::State &st, int clips)
{
  DObjectRef<AnimationGraph> graph(new AnimationGraph);
  graph->globalTimeParam = graph->addParam("::GlobalTime", ANIM_PARAM_TIMER);
  DObjectRef<EvenMix> root(new EvenMix);
  for (int i = 0; i < clips; i++)
  {
    auto *leaf = new AnimBlendNodeContinuousLeaf(*graph, make_clip(i).get(), ("t" + std::to_string(i)).c_str());
    // Keys count from 0, so the range ends at 30. The last argument grows by a tenth per clip:
    // 1.0, 1.1, 1.2, 1.3.
    leaf->setRange(0, KEYS - 1, 1.0f + 0.1f * float(i));
    root->children.push_back(leaf);
  }
  graph->setRoot(root.get());
  graph->buildBlendState();
  AnimGraphState state(*graph);
  std::vector<int> bound;
  // Names are resolved once here, which keeps string lookups out of the timed loop.
  for (int n = 0; n < NODES; n++)
    bound.push_back(graph->nodeNames().getNameId(("node" + std::to_string(n)).c_str()));
  std::vector<TMatrix> locals(NODES, TMatrix::IDENT);
  for (auto _ : st)
  {
    state.advance(1.0f / 60);
    graph->blend(state, root.get());
    for (int n = 0; n < NODES; n++)
      graph->getNodeTm(bound[n], locals[n]);
    graph->calcOriginVel(state, root.get(), true);
    benchmark::DoNotOptimize(locals.data());
  }
  st.SetItemsProcessed(st.iterations()); // characters per second; a thousandth of it per millisecond
}

void BM_Blend4Clips(benchmark::State &st) { blend_character(st, 4); }
void BM_Play1Clip(benchmark::State &st) { blend_character(st, 1); }
} // namespace

BENCHMARK(BM_Blend4Clips);
BENCHMARK(BM_Play1Clip);
