/*
 * Sorts arrays of equal-sized elements in place and searches sorted ones by halving. sort_elements
 * puts the element size and compare function into one shared state, which quick_sort and its
 * helpers read. A sort must therefore not start from inside a compare function or on a second
 * thread while another runs. The search touches none of that state.
 */
#include <util/mvu_sort.h>
#include <memory/mvu_mem.h>
#include <cstring>

namespace
{
// Two elements' worth of swap space, kept between calls and only ever grown.
struct SortState
{
  char *swapBuf = nullptr;
  int swapElemSize = 0;
  int elemSize = 0;
  ElementCompare cmp = nullptr;
};
SortState state;

char *at(char *base, int i) { return base + ptrdiff_t(i) * state.elemSize; }

void swap_elems(char *a, char *b)
{
  if (a == b)
    return;
  memcpy(state.swapBuf, a, state.elemSize);
  memcpy(a, b, state.elemSize);
  memcpy(b, state.swapBuf, state.elemSize);
}

void ensure_swap_buffer(int elem_size)
{
  if (elem_size <= state.swapElemSize)
    return;
  if (state.swapBuf)
    global_allocator->free(state.swapBuf);
  state.swapBuf = (char *)global_allocator->alloc(elem_size * 2);
  state.swapElemSize = elem_size;
}

void quick_sort(char *base, int count)
{
  while (count >= 2)
  {
    // The middle element becomes the pivot and waits at index 0, so sorted input still splits
    // evenly.
    swap_elems(base, at(base, count / 2));
    int i = 1, j = count;
    while (i < j)
    {
      // Elements 1 to i - 1 are not above the pivot, those from j on not below it; the loop ends
      // when i meets j.
      if (state.cmp(at(base, i), base) <= 0)
        i++;
      else
      {
        j--;
        while (j > i && state.cmp(at(base, j), base) >= 0)
          j--;
        swap_elems(at(base, i), at(base, j));
      }
    }
    // The pivot lands in its final place and belongs to neither part, so both shrink.
    swap_elems(base, at(base, i - 1));
    if (i - 1 >= 2)
      quick_sort(base, i - 1);
    base = at(base, j);
    count -= j;
  }
}
} // namespace

void sort_elements(void *base, int count, int elem_size, ElementCompare cmp)
{
  if (!base || count < 2 || elem_size <= 0 || !cmp)
    return;
  ensure_swap_buffer(elem_size);
  state.elemSize = elem_size;
  state.cmp = cmp;
  quick_sort((char *)base, count);
}

void *bin_search(const void *key, const void *base, int count, int elem_size, ElementCompare cmp)
{
  if (!key || !base || count <= 0)
    return nullptr;
  const char *arr = (const char *)base;
  auto elem = [&](int i) { return (void *)(arr + ptrdiff_t(i) * elem_size); };
  if (!cmp)
  {
    for (int i = 0; i < count; i++)
      if (memcmp(elem(i), key, elem_size) == 0)
        return elem(i);
    return nullptr;
  }
  int c = cmp(key, elem(0));
  if (c <= 0)
    return c == 0 ? elem(0) : nullptr;
  c = cmp(key, elem(count - 1));
  if (c >= 0)
    return c == 0 ? elem(count - 1) : nullptr;
  int lo = 0, hi = count - 1;
  for (;;)
  {
    int mid = (lo + hi) / 2;
    // The key lies strictly between elements lo and hi, so neighbours end the search: 15 in {10,
    // 20} stops at lo = 0 with null.
    if (mid == lo)
      return cmp(key, elem(lo)) == 0 ? elem(lo) : nullptr;
    c = cmp(key, elem(mid));
    if (c == 0)
      return elem(mid);
    if (c < 0)
      hi = mid;
    else
      lo = mid;
  }
}
