// BaseEffectObject: an effect instance as game code drives it (parameters by id, update, render by
// stage; the effects library derives its classes from it), and the resolver an effect is given to
// turn reference numbers of its packed parameters into game resources.
#pragma once
#include <stdint.h>

struct GameResource;

class EffectRefResolver
{
public:
  // Null for an index outside the reference list.
  virtual GameResource *getReference(int index) = 0;
  // The class id of the reference's resource; 0 outside the list or for an empty reference.
  virtual uint32_t getReferenceClassId(int index) = 0;
  // The resource being made, for the messages of a bad blob.
  virtual const char *resourceName() = 0;

protected:
  ~EffectRefResolver() = default;
};

class BaseEffectObject
{
public:
  static const unsigned classId = 0x1867A06B;
  virtual ~BaseEffectObject() = default;
  // A new instance of the same class with this one's parameters and state; null when not supported.
  virtual BaseEffectObject *clone() { return nullptr; }
  virtual void loadParamsData(const void *params, int size, EffectRefResolver *resolver) = 0;
  // Ids a class does not know are ignored (set) or leave value untouched and give null (get).
  virtual void setParam(unsigned /*id*/, void * /*value*/) {}
  virtual void *getParam(unsigned /*id*/, void * /*value*/) { return nullptr; }
  virtual bool isSubOf(unsigned id) { return id == classId; }
  virtual void update(float /*dt*/) {}
  virtual void render(int /*stage*/) {}
  virtual void beforeDeviceReset() {}
};
