// The class object of one effect class, as the engine's core sees it: the effects library defines one static
// object per class; the core only lists them by name and asks what they are.
#pragma once

class BaseEffectObject;

class EffectFactory
{
public:
  // A new instance, or null.
  virtual BaseEffectObject *create() = 0;
  // The class's name, for example "FlareFx".
  virtual const char *getClassName() = 0;
  virtual bool isSubOf(unsigned classId) = 0;

protected:
  ~EffectFactory() = default; // static objects, never deleted through this interface
};
