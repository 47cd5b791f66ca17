// The process-wide state of portal visibility: instances, the portal table and the traversal's lists.
#pragma once
#include <3d/mvu_portalVis.h>

// Holds the state that object placement and the portal walk share, reached through
// portal_registry(). Portal ids index portalTable; sectors and outsidePortals store such ids. The
// lists hold plain pointers, so an object has to be erased from them before it is destroyed.
// portal_vis_compute() copies visibleSectors into prevVisibleSectors on each pass to find what
// changed.
struct PortalRegistry
{
  Tab<PortalVisibility *> instances{data_allocator};
  Tab<Portal *> portalTable{data_allocator};
  Tab<int32_t> freePortalIds{data_allocator};
  Tab<int32_t> outsidePortals{data_allocator};

  Tab<PortalSector *> visibleSectors{data_allocator};
  Tab<PortalSector *> prevVisibleSectors{data_allocator};
  Tab<PortalSector *> startSectors{data_allocator};
  // Used as a stack; a null entry stands for the outside.
  Tab<PortalSector *> sectorPath{data_allocator};
  Tab<PortalVisObject *> outsideObjects{data_allocator};
  Tab<DynamicPortalVisObject *> dynamicObjects{data_allocator};
  // 0 is not visible, 1 visible, 2 the walk started outside.
  uint8_t outsideState = 0, prevOutsideState = 0;

  TMatrix view = TMatrix::IDENT;
  Point3 cameraPos;
  float wk = 1, hk = 1, znear = 0.1f;
  Point3 viewDir;
};
PortalRegistry &portal_registry();

// Index of the first (or last) element equal to value, -1 when none.
template <class T> int find_first(const Tab<T> &list, const T &value)
{
  for (int i = 0; i < list.size(); i++)
    if (list[i] == value)
      return i;
  return -1;
}
template <class T> int find_last(const Tab<T> &list, const T &value)
{
  for (int i = list.size() - 1; i >= 0; i--)
    if (list[i] == value)
      return i;
  return -1;
}
template <class T> void erase_first(Tab<T> &list, const T &value)
{
  const int i = find_first(list, value);
  if (i >= 0)
    list.erase(i);
}
// Clears the target first, so the two lists must be different objects.
template <class T> void copy_list(Tab<T> &to, const Tab<T> &from)
{
  to.clear();
  if (from.size())
    to.insert(to.size(), from.begin(), from.size());
}

inline bool boxes_overlap(const BBox3 &a, const BBox3 &b)
{
  for (int k = 0; k < 3; k++)
    if (a.lim[0][k] > b.lim[1][k] || a.lim[1][k] < b.lim[0][k])
      return false;
  return true;
}
