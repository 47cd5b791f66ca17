// Fuzz target of the graph description loader: the input is data-block text whose leaves name clip
// 0 of a list. A graph that loads is reset, blended and post-processed for a character on a small
// tree, and its state saved and loaded. Fatal errors are the expected end of a bad description.
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animData.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <animWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <nodeTreeWriter.h>
#include <testing/mvu_testing.h>

namespace
{
// Returns a clip with one reference, taken by hand because the caller keeps a raw pointer. Notes
// and tracks span keys 0 to 30, so descriptions can name key ranges by label, such as walk_start
// to walk_end.
AnimData *sample_clip()
{
  AnimWriterClip c;
  c.notes = {{"walk_start", 0}, {"walk_end", 30}, {"stand", 3}, {"look", 1}};
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis").point3(0, {0, 1, 0}).point3(30, {0, 1, 2});
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, "Head").quat(0, Quat()).quat(30, Quat(0, 0.7071f, 0, 0.7071f));
  const std::vector<uint8_t> bytes = anim_clip_bytes(c, 0x200);
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  AnimData *clip = new AnimData;
  clip->addRef();
  clip->load(in);
  return clip;
}

GeomNodeTree *sample_tree()
{
  // Head's parent is index 0, Pelvis. The names match the clip's tracks, so animated nodes are
  // found in the tree.
  const std::vector<uint8_t> bytes = node_tree_bytes({{"Pelvis", -1}, {"Head", 0}});
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  GeomNodeTree *tree = new GeomNodeTree;
  tree->load(in);
  return tree;
}

void exercise(AnimationGraph &graph, GeomNodeTree &tree)
{
  AnimGraphState state(graph);
  // Nodes are reset before the post-blend controllers start, and the sync controllers are attached
  // before the loop first notifies them.
  graph.resetBlendNodes(state);
  graph.initPostBlendCtrls(state, tree);
  for (IAnimBlendNode *node : graph.blendNodes)
    if (node && node->isSubOf(ANIM_CTRL_DIRECT_SYNC_CID))
      static_cast<AnimDirectSyncCtrl *>(node)->attach(&graph, state);
  // A description may load without a root; there is nothing to blend then.
  if (!graph.getRoot())
    return;
  graph.buildBlendState();
  // Four steps move the float parameters through 0, 0.4, 0.8 and 1.2, to reach values inside and
  // outside common ranges. The third pass enters the root with a restart.
  for (int i = 0; i < 4; i++)
  {
    for (int id = 0; id < graph.paramCount(); id++)
      if (graph.paramType(id) == ANIM_PARAM_FLOAT)
        state.setParamFloat(id, 0.4f * float(i));
    state.advance(0.3f);
    graph.getRoot()->onEnter(state, i == 2);
    if (graph.blend(state, graph.getRoot()))
      graph.applyPostBlendCtrls(state, tree);
    // Notified after the blend, so the sync controllers read this pass's leaf weights.
    for (IAnimBlendNode *node : graph.blendNodes)
      if (node && node->isSubOf(ANIM_CTRL_DIRECT_SYNC_CID))
        static_cast<AnimDirectSyncCtrl *>(node)->notify(state);
  }
  MemorySaveStream out;
  state.save(out);
  MemoryLoadStream in(out.bytes().data(), int(out.bytes().size()));
  state.load(in);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // Clip, tree and list are built once and shared by all inputs. They are made before the throw
  // scope, so a fatal error in them is not taken for a bad input.
  static AnimData *clip = sample_clip();
  static GeomNodeTree *tree = sample_tree();
  static Tab<AnimData *, 4> clips(data_allocator);
  if (clips.size() == 0)
    clips.append(clip);
  // Turns fatal errors into the exception caught below, so it has to exist before parsing starts.
  mvu::FatalThrowScope scope;
  try
  {
    DataBlock description;
    if (!description.loadTextCopy(reinterpret_cast<const char *>(data), int(size), "fuzz.blk"))
      return 0;
    // The holder releases the graph also when a fatal error leaves exercise early.
    DObjectRef<AnimationGraph> graph(create_anim_graph(description, &clips));
    exercise(*graph, *tree);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
