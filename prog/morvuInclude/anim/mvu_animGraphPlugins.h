// Anim-graph plug-ins: the registry of state-director modules (".pdl" names that resolve to
// modules compiled into the program), shared by name with reference counts, the director objects
// they make, and the translator through which a director reaches the graph and its controllers.
#pragma once
#include <math/mvu_math3d.h>
#include <cstdint>

class AnimationGraph;
class AnimGraphState;
class IAnimBlendNode;
class IAnimGraphState;
class IAnimIrqReceiver;
class IGenLoad;

// What a plug-in's "make_graph" returns; owned by whoever asked the registry for it.
class IAnimStateDirector
{
public:
  virtual void destroy() = 0;
  // A director for another character's state.
  virtual IAnimStateDirector *clone(AnimGraphState *new_state) = 0;
  virtual void attachIrqReceiver(IAnimIrqReceiver *receiver) = 0;
  virtual void reset(bool full) = 0;
  virtual void getExtraVelocity(Point3 &out) = 0;
  virtual bool init(AnimationGraph *graph, AnimGraphState *state) = 0;
  virtual void act() = 0;
  // Interrupts of type 0x100000 and above; p1 is the node that sent it.
  virtual void irq(int type, intptr_t p1) = 0;

protected:
  ~IAnimStateDirector() = default;
};

// Handed to every module once, by its "set_translator"; its operations take their operands.
class IAnimGraphTranslator
{
public:
  virtual int addParam(AnimationGraph *graph, const char *name, int type) = 0;
  virtual int addInlinePtrParam(AnimationGraph *graph, const char *name, int size_bytes, int type) = 0;
  // -1 when no leaf declared a range of that name.
  virtual int getNamedRangeId(AnimationGraph *graph, const char *name) = 0;
  virtual IAnimBlendNode *getNode(AnimationGraph *graph, const char *name) = 0;
  virtual void fifo3Enqueue(IAnimBlendNode *ctrl, IAnimGraphState *state, IAnimBlendNode *node, float morph_time, intptr_t spare) = 0;
  virtual bool isFifo3(IAnimBlendNode *node) = 0;
  virtual bool isAliasOf(IAnimBlendNode *node, IAnimGraphState *state, IAnimBlendNode *other) = 0;
  virtual void fifo3SoftReset(IAnimBlendNode *ctrl, IAnimGraphState *state, bool keep_head) = 0;
  virtual float getDuration(IAnimBlendNode *node, IAnimGraphState *state) = 0;
  virtual void onEnter(IAnimBlendNode *node, IAnimGraphState *state, bool restart) = 0;

protected:
  ~IAnimGraphTranslator() = default;
};

// The exports a module offers.
typedef IAnimStateDirector *(*AnimMakeGraphProc)();
typedef void (*AnimSetTranslatorProc)(IAnimGraphTranslator *translator);

// Plug-in indices are positions in the registry; -1 is no plug-in. Modules are never unloaded.
class AnimGraphPlugins
{
public:
  // A module listed under the name (any letter case) gains a reference; otherwise it is loaded
  // ("%s.pdl", or the stream's image of size bytes) and must export "make_graph" and
  // "set_translator", which is called once. -1 on failure.
  static int loadByName(const char *name);
  static int loadFromStream(const char *name, IGenLoad &stream, int size);
  // Each counts a reference, also when the module makes no director.
  static IAnimStateDirector *makeGraph(int index);
  static IAnimStateDirector *cloneGraph(int index, IAnimStateDirector *director, AnimGraphState *new_state);
  // Destroys the director (when given) and releases the index (unless it is -1 without one).
  static void destroyGraph(int index, IAnimStateDirector *director);
  // One reference less, never below 0; bad indices are ignored.
  static void release(int index);
  static int refCount(int index);
  static int count();
};
