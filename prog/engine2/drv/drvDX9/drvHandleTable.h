// Tables of Direct3D objects handed out as integer handles: a handle is an entry's index. A new object takes
// the last freed handle (tables with a free stack) or the first empty entry (tables without one).
#pragma once
#include <generic/mvu_dynArray.h>

template <class T, int Step, bool FreeStack>
class DrvHandleTable
{
public:
  DrvHandleTable() : entries(data_allocator), freed(data_allocator) {}

  bool valid(int h) const { return h >= 0 && h < entries.size(); }
  T *get(int h) const { return valid(h) ? entries[h] : nullptr; }
  int size() const { return entries.size(); }

  // An empty entry for a new object, or -1 when the table cannot grow.
  int reserve()
  {
    if (FreeStack && freed.size())
    {
      int h = freed[freed.size() - 1];
      freed.erase(freed.size() - 1);
      return h;
    }
    if (!FreeStack)
      for (int i = 0; i < entries.size(); i++)
        if (!entries[i])
          return i;
    return entries.append(nullptr);
  }
  void put(int h, T *object) { entries[h] = object; }

  // Releases the object of a handle inside the table; other handles are ignored. With a free stack, a
  // handle whose object a device reset released is given back too, so its owner can record anew.
  void remove(int h)
  {
    if (!valid(h))
      return;
    if (entries[h])
    {
      entries[h]->Release();
      entries[h] = nullptr;
    }
    else if (!FreeStack || isFreed(h))
      return;
    if (FreeStack)
      freed.append(h);
  }
  // Releases every object; the handles stay taken.
  void releaseAll()
  {
    for (T *&e : entries)
      if (e)
      {
        e->Release();
        e = nullptr;
      }
  }
  void freeAll()
  {
    releaseAll();
    dyn_array_free(&entries);
    dyn_array_free(&freed);
  }

private:
  bool isFreed(int h) const
  {
    for (int f : freed)
      if (f == h)
        return true;
    return false;
  }

  Tab<T *, Step> entries;
  Tab<int, Step> freed;
};
