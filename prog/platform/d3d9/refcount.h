// Reference counting shared by every object of the layer.
// External references are the caller's (AddRef/Release); internal ones are held by the device while an object
// is bound or captured. An object lives while either count is above zero, or while its owner keeps it.
#pragma once

#include "include/d3d9types.h"

namespace d3d9gl {

class RefCounted {
public:
  virtual ~RefCounted() = default;

  ULONG addExternal() { return ++external_; }
  ULONG releaseExternal()
  {
    ULONG left = --external_;
    destroyIfUnused();
    return left;
  }
  void addInternal() { ++internal_; }
  void releaseInternal()
  {
    --internal_;
    destroyIfUnused();
  }
  ULONG externalRefs() const { return external_; }

  // Owned objects (the back buffer, a texture's level surfaces) are deleted by their owner only.
  void setOwned(bool owned) { owned_ = owned; }
  void destroyIfUnused()
  {
    if (external_ == 0 && internal_ == 0 && !owned_)
      delete this;
  }

private:
  ULONG external_ = 1;
  ULONG internal_ = 0;
  bool owned_ = false;
};

// Internal reference held in a slot: binding a new object lets the previous one go.
template <class T> void hold_internal(T *&slot, T *value)
{
  if (slot == value)
    return;
  if (value)
    value->addInternal();
  T *old = slot;
  slot = value;
  if (old)
    old->releaseInternal();
}

}

// The AddRef/Release pair every implementation class forwards to RefCounted.
#define D3D9GL_REFCOUNT_METHODS                                                                                         \
  ULONG AddRef() override { return addExternal(); }                                                                   \
  ULONG Release() override { return releaseExternal(); }
