// Stand-ins for the animation subsystem's objects that the character factories make: the
// animation-graph plug-in registry (over the plug-in loader), animation graphs built from their
// description, and animated characters initialised from game resources.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_genIo.h>
#include <util/mvu_string.h>

struct GameResource;

class AnimGraphPlugins
{
public:
  // What a plug-in's "set_translator" is handed; its operations come with the animation subsystem.
  struct Translator
  {
  };
  // A plug-in listed under name (without regard to case) gains a reference; otherwise the module is
  // loaded from the stream and must export "make_graph" and "set_translator". -1 on failure.
  static int load(const char *name, IGenLoad &stream, int size);
  // Drops one reference of a listed plug-in whose count is not 0; nothing is unloaded.
  static void release(int index);
  static int refCount(int index);
};

struct AnimationGraph
{
  DataBlock description;
  GameResource *resource; // the AnimChar's first reference
};
AnimationGraph *create_anim_graph(const DataBlock *description, GameResource *resource);

class AnimCharacter2
{
public:
  // Gets resA, resB and (when not -1) resC; keeps their handles and resC's graph payload; resD is
  // kept as the fourth resource; then releases resA, resB, resD and resC by id.
  bool initFromGameRes(float param0, float param1, float param2, const char *rootNode, int resA, int resB, int resC,
    int resD, bool flag);
  DynString &getNamedObject() { return name; }
  void destroy();

  float params[3] = {};
  DynString rootNode, name;
  GameResource *first = nullptr, *second = nullptr;
  const void *graphPayload = nullptr;
  int fourth = -1;
};
AnimCharacter2 *create_anim_char(int kind);
