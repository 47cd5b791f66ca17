#include <nameMap/mvu_nameMap.h>

void NameIdIndex::insert(uint32_t hash, int id)
{
  if ((used + 1) * 2 > slots.size())
    rebuild(slots.size() ? slots.size() * 2 : 16);
  unsigned mask = unsigned(slots.size() - 1);
  unsigned i = hash & mask;
  while (slots[int(i)].id >= 0)
    i = (i + 1) & mask;
  slots[int(i)] = {hash, id};
  used++;
}

// Linear probing without tombstones: the entries behind the hole that would no longer be reached
// move back into it.
void NameIdIndex::remove(uint32_t hash, int id)
{
  if (!slots.size())
    return;
  unsigned mask = unsigned(slots.size() - 1);
  unsigned hole = hash & mask;
  while (slots[int(hole)].id != id)
  {
    if (slots[int(hole)].id < 0)
      return;
    hole = (hole + 1) & mask;
  }
  for (unsigned i = (hole + 1) & mask; slots[int(i)].id >= 0; i = (i + 1) & mask)
  {
    unsigned home = slots[int(i)].hash & mask;
    // The entry stays when its home lies cyclically in (hole, i].
    bool reachable = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (!reachable)
    {
      slots[int(hole)] = slots[int(i)];
      hole = i;
    }
  }
  slots[int(hole)].id = -1;
  used--;
}

void NameIdIndex::clear()
{
  dyn_array_free(&slots);
  used = 0;
}

void NameIdIndex::rebuild(int slot_count)
{
  Tab<Slot> old(slots.allocator);
  old.data = slots.data, old.count = slots.count, old.capacity = slots.capacity;
  dyn_array_init(&slots, old.allocator);
  slots.insert(0, nullptr, slot_count);
  for (Slot &s : slots)
    s.id = -1;
  used = 0;
  for (const Slot &s : old)
    if (s.id >= 0)
      insert(s.hash, s.id);
}
