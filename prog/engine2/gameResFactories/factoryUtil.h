// Private to the factories: making a singleton on the global allocator, and handle casts.
#pragma once
#include <gameRes/mvu_gameResSystem.h>
#include <memory/mvu_mem.h>
#include <new>

template <class T>
T *gameres_singleton()
{
  static T *factory = new (global_allocator->alloc(sizeof(T))) T;
  return factory;
}

template <class T>
GameResource *as_handle(T *object)
{
  return reinterpret_cast<GameResource *>(object);
}

// AnimChar joins register_anim_gameres_factories after AnimBnl and AnimGraph.
void register_anim_char_gameres_factory();
