// NamedFactoryList: effect factories found by class name without regard to case. The list never owns them.
#pragma once
#include <generic/mvu_dynArray.h>

class EffectFactory;

class NamedFactoryList
{
public:
  NamedFactoryList();
  ~NamedFactoryList();
  NamedFactoryList(const NamedFactoryList &) = delete;
  NamedFactoryList &operator=(const NamedFactoryList &) = delete;

  // False for null, for a factory without a name and for another factory of the same name; true when it is
  // listed (already or now).
  bool add(EffectFactory *factory);
  EffectFactory *find(const char *name) const;

private:
  DynArray list; // EffectFactory*, growth step 20; null slots are skipped
};
