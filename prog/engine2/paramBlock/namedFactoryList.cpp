// Effect factories by class name.
#include <paramBlock/mvu_namedFactoryList.h>

#include <fx/mvu_effectFactory.h>

#include <strings.h>

namespace
{
constexpr int STEP = 20;
} // namespace

NamedFactoryList::NamedFactoryList() { dyn_array_init(&list, main_allocator); }

NamedFactoryList::~NamedFactoryList() { dyn_array_free(&list); }

// The pointer is compared before the name, so adding the same factory again succeeds instead of
// being refused as a duplicate. Another factory whose name differs only in case is refused, as is
// a null factory or one without a name.
bool NamedFactoryList::add(EffectFactory *factory)
{
  const char *name = factory ? factory->getClassName() : nullptr;
  if (!name)
    return false;
  EffectFactory **entries = static_cast<EffectFactory **>(list.data);
  for (int k = 0; k < list.count; k++)
    if (entries[k] == factory)
      return true;
  if (find(name))
    return false;
  // Only the pointer is stored, and the destructor frees just the array, so a factory must outlive
  // its use through this list.
  return dyn_array_append(&list, &factory, sizeof(factory), STEP) >= 0;
}

// Each search asks the factories for their names again, so every stored pointer must still be
// valid.
EffectFactory *NamedFactoryList::find(const char *name) const
{
  if (!name)
    return nullptr;
  EffectFactory *const *entries = static_cast<EffectFactory *const *>(list.data);
  for (int k = 0; k < list.count; k++)
  {
    const char *own = entries[k] ? entries[k]->getClassName() : nullptr;
    if (own && strcasecmp(own, name) == 0)
      return entries[k];
  }
  return nullptr;
}
