// The graph object: parameter table, named nodes, root, leaf and post-blend registration.
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <util/mvu_string.h>

namespace
{
// Keeps the graph's tables: parameters and blend nodes by name id, leaves and post-blend
// controllers by slot. Name ids and slot indices never move, so other code can hold them; a freed
// slot becomes null and is used again. The tables own one reference to each node, taken on
// registration and dropped on replacement, removal or in the destructor. Registering a leaf also
// marks the blend state as stale.
template <class T>
void release_slots(Tab<T *, 16> &slots)
{
  for (T *&slot : slots)
    if (T *node = slot)
    {
      // Emptied before delRef, because the node's destructor may unregister itself.
      // AnimPostBlendCtrl does so, and free_slot accepts an empty slot.
      slot = nullptr;
      node->delRef();
    }
}

template <class T>
int take_slot(Tab<T *, 16> &slots, T *node)
{
  node->addRef();
  // The first free slot is used before the table grows; the index is what the node passes back to
  // leave.
  for (int i = 0; i < slots.size(); i++)
    if (!slots[i])
    {
      slots[i] = node;
      return i;
    }
  return slots.append(node);
}

template <class T>
void free_slot(Tab<T *, 16> &slots, int index, T *node, const char *list)
{
  if (index < 0 || index >= slots.size())
    fatal_error_no_callbacks("invalid id=%d, n=%p (%s.count=%d)", index, (void *)node, list, slots.size());
  // An empty slot is accepted, but one held by another node means the index is stale and is fatal.
  if (slots[index] && slots[index] != node)
    fatal_error_no_callbacks("invalid id=%d, n=%p (%s[%d]=%p)", index, (void *)node, list, index, (void *)slots[index]);
  T *held = slots[index];
  slots[index] = nullptr;
  if (held)
    held->delRef();
}
} // namespace

AnimationGraph::~AnimationGraph()
{
  release_slots(blendNodes);
  root = nullptr;
  release_slots(blender.bnl);
  release_slots(blender.pbCtrl);
  // posMap is the start of the one block that all three maps share, so this frees the scale and
  // rotation maps too.
  for (AnimChannelMap &m : blender.channelMaps)
    data_allocator->free(m.posMap);
}

int AnimationGraph::addParam(const char *name, int type)
{
  const int id = paramNames.addNameId(name);
  // Names and types grow together, so an id equal to the type count means the name is new. Adding
  // it again with the same type returns the old id.
  if (id == paramTypes.size())
  {
    paramTypes.append(type);
    return id;
  }
  if (paramTypes[id] != type)
    fatal_error_no_callbacks("adding param <%s> type=%d while such param with type %d already exists!", name, type, paramTypes[id]);
  return id;
}

int AnimationGraph::addInlinePtrParam(const char *name, int size_bytes, int type)
{
  const int id = paramNames.addNameId(name);
  if (id == paramTypes.size())
  {
    paramTypes.append(type);
    if (size_bytes > 4)
      for (int i = 0; i < (size_bytes + 3) / 8; i++)
      {
        DynString cont;
        cont.printf(128, "%s?+%d", name, i);
        // The block needs consecutive ids. A continuation name that already exists would return an
        // older id and break the run.
        if (paramNames.addNameId(cont.str()) != id + 1 + i)
          fatal_error_no_callbacks("cannot create sequence for inlineptr: i=%d; size_bytes=%d, name=%s", i, size_bytes, name);
        paramTypes.append(ANIM_PARAM_INLINE_CONT);
      }
    return id;
  }
  int capacity = 0;
  if (paramTypes[id] == type)
  {
    int k = 0;
    // The run ends at the next ordinary parameter, which gives the size reserved the first time. A
    // request that fits shares the block; a larger one cannot grow it, since later ids are taken.
    while (id + 1 + k < paramTypes.size() && paramTypes[id + 1 + k] == ANIM_PARAM_INLINE_CONT)
      k++;
    capacity = 4 + 8 * k;
    if (capacity >= size_bytes)
      return id;
  }
  fatal_error("adding param <%s> type=%d while such param with type %d already exists (max_size=%d need_size=%d)!", name, type,
    paramTypes[id], capacity, size_bytes);
}

bool AnimationGraph::isGraphBoundBlob(int id) const
{
  for (int b : graphBoundBlobs)
    if (b == id)
      return true;
  return false;
}

int AnimationGraph::registerBlendNode(IAnimBlendNode *node, const char *name)
{
  const int id = blendNodeNames.addNameId(name);
  while (blendNodes.size() <= id)
    blendNodes.append(nullptr);
  // Referenced before the old node is released, so registering the same node again under its name
  // cannot destroy it. A null node just empties the name.
  if (node)
    node->addRef();
  IAnimBlendNode *old = blendNodes[id];
  blendNodes[id] = node;
  if (old)
    old->delRef();
  return id;
}

IAnimBlendNode *AnimationGraph::getBlendNode(const char *name) const
{
  const int id = blendNodeNames.getNameId(name);
  return id < 0 ? nullptr : blendNodes[id];
}

const char *AnimationGraph::getBlendNodeName(const IAnimBlendNode *node) const
{
  // Searched from the highest id, so a node with several names reports the one whose id was given
  // last.
  for (int id = blendNodes.size() - 1; id >= 0; id--)
    if (blendNodes[id] == node)
      return blendNodeNames.getName(id);
  return nullptr;
}

void AnimationGraph::setRoot(IAnimBlendNode *node) { root = node; }

int AnimationGraph::registerLeaf(AnimBlendNodeLeaf *leaf)
{
  // A new leaf needs a channel map and a weight, which the next buildBlendState makes.
  blender.built = false;
  return take_slot(blender.bnl, leaf);
}

void AnimationGraph::unregisterLeaf(int index, AnimBlendNodeLeaf *leaf) { free_slot(blender.bnl, index, leaf, "bnl"); }

int AnimationGraph::registerPostBlendCtrl(AnimPostBlendCtrl *ctrl)
{
  const int index = take_slot(blender.pbCtrl, ctrl);
  // Weights share the controllers' indices and never shrink, so a reused slot already has one.
  while (blender.pbWeights.size() < blender.pbCtrl.size())
    blender.pbWeights.append(0.0f);
  return index;
}

void AnimationGraph::unregisterPostBlendCtrl(int index, AnimPostBlendCtrl *ctrl)
{
  free_slot(blender.pbCtrl, index, ctrl, "pbCtrl");
}

void AnimationGraph::resetBlendNodes(IAnimGraphState &state)
{
  for (int id = 0; id < blendNodes.size(); id++)
    if (blendNodes[id])
      blendNodes[id]->resetState(state);
}

void AnimationGraph::initPostBlendCtrls(IAnimGraphState &state, GeomNodeTree &tree)
{
  for (int i = 0; i < blender.pbCtrl.size(); i++)
    if (AnimPostBlendCtrl *ctrl = blender.pbCtrl[i])
      ctrl->initNodes(state, tree);
}

AnimPostBlendCtrl::AnimPostBlendCtrl(AnimationGraph &g) : graph(&g) { weightIndex = g.registerPostBlendCtrl(this); }

AnimPostBlendCtrl::~AnimPostBlendCtrl()
{
  if (weightIndex != -1)
    graph->unregisterPostBlendCtrl(weightIndex, this);
  weightIndex = -1;
}

void AnimPostBlendCtrl::buildBlendingList(IAnimGraphState &, float weight, float *)
{
  // Added rather than set, so a controller reached along several branches gets the sum.
  // clearWeights zeroes it before each pass over the tree.
  if (weightIndex >= 0)
    graph->blender.pbWeights[weightIndex] += weight;
}
