// BaseEffectObject: an effect instance as the engine core sees it (the effects library derives
// its classes from it), and the resolver an effect is given to turn reference numbers of its
// packed parameters into game resources.
#pragma once

struct GameResource;

class GameResRefResolver
{
public:
  // Null for an index outside the reference list.
  virtual GameResource *getReference(int index) = 0;

protected:
  ~GameResRefResolver() = default;
};

class BaseEffectObject
{
public:
  static const unsigned classId = 0x1867A06B;
  virtual ~BaseEffectObject() = default;
  virtual void reservedHook() {}
  virtual void loadParamsData(const void *params, int size, GameResRefResolver *resolver) = 0;
};
