// The stand-in for the animated character that the Character factory makes: a record of what it
// is initialised with from game resources.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_genIo.h>
#include <util/mvu_string.h>

struct GameResource;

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
