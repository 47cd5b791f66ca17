// Fuzz target of the clip loader and the graph-state load. The first byte picks the loader; the
// rest is the stream. A loaded clip is sampled, searched and filtered; a loaded state is advanced,
// copied and saved. Fatal errors are the expected end of a bad input.
#include <anim/mvu_animData.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <ioSys/mvu_memIo.h>
#include <nameMap/mvu_nameMap.h>
#include <testing/mvu_testing.h>

namespace
{
void use_clip(AnimData &clip)
{
  for (int kind = 0; kind < ANIM_KIND_COUNT; kind++)
    for (int c = 0; c < clip.channelCount(AnimChannelKind(kind)); c++)
    {
      const AnimDataChannel &ch = clip.channel(AnimChannelKind(kind), c);
      for (int n = 0; n < ch.nodeCount; n++)
        for (int t : {-1, 0, 5, 1000})
          if (kind == ANIM_KIND_QUAT)
            evaluateQuatTrack(ch.tracks[n], t);
          else if (kind == ANIM_KIND_POINT3)
            evaluatePoint3Track(ch.tracks[n], t);
    }
  for (int i = 0; i < clip.noteCount(); i++)
    clip.getLabel(clip.note(i).name, true);
  evaluatePoint3Track(clip.originLinVel(), 3);
  NameMap nodes;
  if (clip.posView().nodeCount > 0)
    nodes.addNameId(clip.posView().nodeNames[0]);
  DObjectRef<AnimData> copy(new AnimData(&clip, nodes, data_allocator));
}

// Every parameter type, with three named nodes for the queues.
struct FuzzGraph
{
  DObjectRef<AnimationGraph> graph{new AnimationGraph};
  FuzzGraph()
  {
    graph->globalTimeParam = graph->addParam("::GlobalTime", ANIM_PARAM_TIMER);
    graph->addParam("f", ANIM_PARAM_FLOAT);
    graph->addParam("i", ANIM_PARAM_INT);
    graph->addParam("t", ANIM_PARAM_TIMER);
    graph->addInlinePtrParam("pb", 12, ANIM_PARAM_PB_DATA);
    graph->addParam("blob", ANIM_PARAM_BLOB);
    graph->addParam("fifo", ANIM_PARAM_FIFO);
    graph->addInlinePtrParam("block", sizeof(AnimFifo3Block), ANIM_PARAM_FIFO3);
    for (const char *name : {"a", "bb", "walk"})
      graph->registerBlendNode(new IAnimBlendNode, name);
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1)
    return 0;
  static FuzzGraph fuzzGraph;
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data + 1, int(size - 1));
  if (data[0] == 0)
  {
    DObjectRef<AnimData> clip(new AnimData);
    try
    {
      if (clip->load(stream))
        use_clip(*clip);
    }
    catch (const mvu::FatalError &)
    {
    }
    return 0;
  }
  AnimGraphState state(*fuzzGraph.graph);
  try
  {
    state.load(stream);
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  state.advance(0.1f);
  AnimGraphSnapshot *snap = state.saveSnapshot();
  state.restoreSnapshot(snap);
  state.freeSnapshot(snap);
  MemorySaveStream out;
  state.save(out);
  return 0;
}
