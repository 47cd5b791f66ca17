// The anim-graph plug-in registry and the translator handed to its modules.
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphPlugins.h>
#include <generic/mvu_dynArray.h>
#include <memory/mvu_mem.h>
#include <pdl/mvu_pdl.h>
#include <strings.h>

namespace
{
// Keeps a process-wide list of loaded graph modules and counts the users of each. A load looks the
// name up first, and a module not yet listed joins only with both its exports, after which it is
// handed the shared translator to call back into the engine. Callers then hold the index of the
// entry: makeGraph and cloneGraph each take a reference, while destroyGraph and release give one
// back. Entries stay in the list until shutdown, even at count zero, so an index keeps its
// meaning.
struct Plugin
{
  char *name; // null for an empty name
  int module;
  int refCount;
  AnimMakeGraphProc makeGraph;
};

Tab<Plugin, 8> &plugins()
{
  static Tab<Plugin, 8> list(main_allocator);
  return list;
}

struct PluginsLife
{
  // Touching the list here finishes its construction before this object's, so it is destroyed
  // after this object and the destructor can still use it.
  PluginsLife() { plugins(); }
  ~PluginsLife()
  {
    for (const Plugin &p : plugins())
      main_allocator->free(p.name);
    plugins().clear();
  }
} plugins_life;

// Gives null for -1 or another index out of range. The pointer leads into the list's storage, so
// do not hold it across an append.
Plugin *at(int index) { return index >= 0 && index < plugins().size() ? &plugins()[index] : nullptr; }

class Translator final : public IAnimGraphTranslator
{
public:
  int addParam(AnimationGraph *graph, const char *name, int type) override { return graph->addParam(name, type); }
  int addInlinePtrParam(AnimationGraph *graph, const char *name, int size_bytes, int type) override
  {
    return graph->addInlinePtrParam(name, size_bytes, type);
  }
  int getNamedRangeId(AnimationGraph *graph, const char *name) override { return graph->rangeNames.getNameId(name); }
  IAnimBlendNode *getNode(AnimationGraph *graph, const char *name) override { return graph->getBlendNode(name); }
  void fifo3Enqueue(IAnimBlendNode *ctrl, IAnimGraphState *state, IAnimBlendNode *node, float morph_time, intptr_t) override
  {
    // The cast is unchecked: ctrl must be a fifo3 controller, which a module can test with
    // isFifo3.
    static_cast<AnimBlendCtrlFifo3 *>(ctrl)->enqueue(*state, node, morph_time);
  }
  bool isFifo3(IAnimBlendNode *node) override { return node && node->isSubOf(ANIM_CTRL_FIFO3_CID); }
  bool isAliasOf(IAnimBlendNode *node, IAnimGraphState *state, IAnimBlendNode *other) override { return node->isAliasOf(*state, other); }
  void fifo3SoftReset(IAnimBlendNode *ctrl, IAnimGraphState *state, bool keep_head) override
  {
    static_cast<AnimBlendCtrlFifo3 *>(ctrl)->softReset(*state, keep_head);
  }
  float getDuration(IAnimBlendNode *node, IAnimGraphState *state) override { return node->getDuration(*state); }
  void onEnter(IAnimBlendNode *node, IAnimGraphState *state, bool restart) override { node->onEnter(*state, restart); }
};

IAnimGraphTranslator &translator()
{
  static Translator t;
  return t;
}

// Ignores case, and a null name matches an empty one.
int find(const char *name)
{
  for (int i = 0; i < plugins().size(); i++)
    if (strcasecmp(plugins()[i].name ? plugins()[i].name : "", name ? name : "") == 0)
      return i;
  return -1;
}

// A module just loaded joins the registry when it offers both exports.
int add(const char *name, int module)
{
  // A negative handle means the load failed, so there is nothing to unload.
  if (module < 0)
    return -1;
  auto makeGraph = reinterpret_cast<AnimMakeGraphProc>(pdl_get_proc(module, "make_graph"));
  auto setTranslator = reinterpret_cast<AnimSetTranslatorProc>(pdl_get_proc(module, "set_translator"));
  if (!makeGraph || !setTranslator)
  {
    pdl_unload(module);
    return -1;
  }
  // The count starts at 1 for the loader. A second load makes it 2, makeGraph 3, and destroyGraph
  // takes it back to 2.
  const int index = plugins().append({name && *name ? clone_string(name, main_allocator) : nullptr, module, 1, makeGraph});
  setTranslator(&translator());
  return index;
}

int listed(const char *name)
{
  const int i = find(name);
  if (i >= 0)
    plugins()[i].refCount++;
  return i;
}
} // namespace

int AnimGraphPlugins::loadByName(const char *name)
{
  const int i = listed(name);
  return i >= 0 ? i : add(name, pdl_load(name));
}

int AnimGraphPlugins::loadFromStream(const char *name, IGenLoad &stream, int size)
{
  // When the name is already listed, the stream is not read.
  const int i = listed(name);
  return i >= 0 ? i : add(name, pdl_load_stream(name, stream, size));
}

IAnimStateDirector *AnimGraphPlugins::makeGraph(int index)
{
  Plugin *p = at(index);
  if (!p || !p->makeGraph)
    return nullptr;
  p->refCount++;
  return p->makeGraph();
}

IAnimStateDirector *AnimGraphPlugins::cloneGraph(int index, IAnimStateDirector *director, AnimGraphState *new_state)
{
  Plugin *p = at(index);
  if (!director || !p || !p->makeGraph)
    return nullptr;
  p->refCount++;
  return director->clone(new_state);
}

// A null director with an index other than -1 still gives a reference back, matching makeGraph,
// which counts one even if the module's procedure returns null.
void AnimGraphPlugins::destroyGraph(int index, IAnimStateDirector *director)
{
  if (director)
    director->destroy();
  else if (index == -1)
    return;
  release(index);
}

void AnimGraphPlugins::release(int index)
{
  if (Plugin *p = at(index); p && p->refCount > 0)
    p->refCount--;
}

int AnimGraphPlugins::refCount(int index)
{
  const Plugin *p = at(index);
  return p ? p->refCount : 0;
}

int AnimGraphPlugins::count() { return plugins().size(); }
