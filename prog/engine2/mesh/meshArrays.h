// Resizing of the mesh's DynArrays: new elements get a fill byte; shrinking keeps the storage.
#pragma once
#include <generic/mvu_dynArray.h>

#include <stdint.h>

bool resize_array(DynArray &array, int n, int elemSize, int step, uint8_t fill = 0);

template <class T, int Step> bool resize_tab(Tab<T, Step> &tab, int n, uint8_t fill = 0)
{
  return resize_array(tab, n, int(sizeof(T)), Step, fill);
}

// The byte size of one vertex of an extra channel's type; 0 for a type without vertices.
int extra_vertex_size(int type);
