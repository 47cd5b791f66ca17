// Private to the effects library: the free slots of an effect's pool as one bit each, so a spawn
// takes the lowest free slot a 64-slot word at a time. Marked from the pool before each batch of
// spawns (the pool itself stays the truth about which slots live).
#pragma once
#include <bit>
#include <stddef.h>
#include <stdint.h>
#include <vector>

class FxFreeSlots
{
public:
  template <class P, class Free>
  void mark(const std::vector<P> &pool, Free isFree)
  {
    words.assign((pool.size() + 63) / 64, 0);
    for (size_t i = 0; i < pool.size(); i++)
      if (isFree(pool[i]))
        words[i >> 6] |= uint64_t(1) << (i & 63);
    low = 0;
  }
  // The lowest free slot, taken; -1 when none is free.
  ptrdiff_t take()
  {
    for (; low < words.size(); low++)
      if (words[low])
      {
        const int bit = std::countr_zero(words[low]);
        words[low] &= words[low] - 1;
        return ptrdiff_t(low * 64 + size_t(bit));
      }
    return -1;
  }
  bool full()
  {
    for (; low < words.size(); low++)
      if (words[low])
        return false;
    return true;
  }
  // A taken slot whose particle ended at once stays the lowest free one.
  void giveBack(size_t i)
  {
    words[i >> 6] |= uint64_t(1) << (i & 63);
    low = low < (i >> 6) ? low : i >> 6;
  }

private:
  std::vector<uint64_t> words;
  size_t low = 0;
};

// The lowest free slot of pool, taken from slots; null when the pool is full.
template <class P>
P *fx_take_slot(std::vector<P> &pool, FxFreeSlots &slots)
{
  const ptrdiff_t i = slots.take();
  return i < 0 ? nullptr : &pool[size_t(i)];
}

// The free test of pools whose records are free once their life is over.
struct FxLifeOver
{
  template <class P>
  bool operator()(const P &p) const
  {
    return p.life <= 0;
  }
};
