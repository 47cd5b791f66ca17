#include <generic/mvu_dynArray.h>
#include <limits.h>
#include <string.h>

namespace
{
char *bytes_of(DynArray *array) { return static_cast<char *>(array->data); }
int round_up(int n, int step) { return (n + step - 1) / step * step; }

// Storage for at least n elements: a multiple of the step, and at least half again the present
// capacity, so that a long run of appends copies each element a bounded number of times.
int grown_capacity(const DynArray *array, int n, int step)
{
  int half = array->capacity / 2;
  int wanted = array->capacity <= INT_MAX - step - half && n < array->capacity + half ? array->capacity + half : n;
  return round_up(wanted, step);
}
} // namespace

void dyn_array_init(DynArray *array, IAllocator *allocator)
{
  array->data = nullptr;
  array->count = 0;
  array->allocator = allocator;
  array->capacity = 0;
}

int dyn_array_insert(DynArray *array, int index, int n, int element_size, const void *source, int step)
{
  if (n < 1)
    return index;
  if (index < 0)
    return -1; // would write before the storage
  if (step < 1)
    step = 1;
  if (index > array->count)
    index = array->count;
  if (n > INT_MAX - step - array->count)
    return -1; // no count that large can be stored
  int new_count = array->count + n;
  size_t head = size_t(index) * element_size, inserted = size_t(n) * element_size;
  size_t tail = size_t(array->count - index) * element_size;
  if (new_count > array->capacity)
  {
    char *block = static_cast<char *>(array->allocator->alloc(size_t(grown_capacity(array, new_count, step)) * element_size));
    if (!block)
      return -1;
    if (head)
      memcpy(block, array->data, head);
    if (source)
      memcpy(block + head, source, inserted);
    if (tail)
      memcpy(block + head + inserted, bytes_of(array) + head, tail);
    array->allocator->free(array->data);
    array->data = block;
    array->capacity = int(array->allocator->getSize(block) / element_size);
  }
  else
  {
    memmove(bytes_of(array) + head + inserted, bytes_of(array) + head, tail);
    if (source)
      memcpy(bytes_of(array) + head, source, inserted);
  }
  array->count = new_count;
  return index;
}

int dyn_array_append(DynArray *array, const void *element, int element_size, int step)
{
  if (array->count >= array->capacity)
  {
    if (step < 1)
      step = 1;
    void *block = array->allocator->realloc(array->data, size_t(grown_capacity(array, array->count + 1, step)) * element_size);
    if (!block)
      return dyn_array_insert(array, array->count, 1, element_size, element, step);
    array->data = block;
    array->capacity = int(array->allocator->getSize(block) / element_size);
  }
  memcpy(bytes_of(array) + size_t(array->count) * element_size, element, element_size);
  return array->count++;
}

void dyn_array_erase(DynArray *array, int index, int n, int element_size)
{
  if (index < 0 || n < 1 || index >= array->count)
    return;
  if (n > array->count - index)
    n = array->count - index;
  char *at = bytes_of(array) + size_t(index) * element_size;
  memmove(at, at + size_t(n) * element_size, size_t(array->count - index - n) * element_size);
  array->count -= n;
}

void dyn_array_free(DynArray *array)
{
  if (array->data)
    array->allocator->free(array->data);
  array->data = nullptr;
  array->count = 0;
  array->capacity = 0;
}

void delete_dyn_array(DynArray *array, int flags)
{
  dyn_array_free(array);
  if (flags & 1)
    free_anywhere(array);
}

void *mem_alloc_from(size_t size, IAllocator *allocator) { return allocator->alloc(size); }
