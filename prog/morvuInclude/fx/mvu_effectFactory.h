// The class object of one effect class: the effects library defines one static object per class;
// the Effect game-resource factory lists them by name and makes its prototypes with them.
#pragma once

class BaseEffectObject;

class EffectFactory
{
public:
  // A new instance, or null.
  virtual BaseEffectObject *create() = 0;
  // Releases what all instances of the class share; nothing for most classes.
  virtual void freeClassResources() {}
  // The class's name, for example "FlareFx".
  virtual const char *getClassName() = 0;
  virtual bool isSubOf(unsigned classId) = 0;

protected:
  ~EffectFactory() = default; // static objects, never deleted through this interface
};
