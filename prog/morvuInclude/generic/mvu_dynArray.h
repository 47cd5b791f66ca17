// DynArray: the engine's one growable array, a plain four-field record that containers embed, with
// the free functions that grow it on the allocator it was built with. Elements are plain records,
// moved and copied as raw bytes; no constructors or destructors of elements ever run.
#pragma once
#include <memory/mvu_mem.h>
#include <type_traits>

struct DynArray
{
  void *data;          // null when the array owns no storage
  int count;           // elements in use
  IAllocator *allocator; // set at construction, never changed
  int capacity;        // elements the storage holds: its getSize / element size
};

void dyn_array_init(DynArray *array, IAllocator *allocator);
// Inserts n elements at index (past count: at the end) growing the storage in multiples of step;
// copies them from source when given. Returns the index, or -1 (array unchanged) when no storage came.
int dyn_array_insert(DynArray *array, int index, int n, int element_size, const void *source, int step);
// Appends one element: grows with the allocator's realloc to a multiple of step, falling back to
// dyn_array_insert. Returns its index, or -1.
int dyn_array_append(DynArray *array, const void *element, int element_size, int step);
// Removes n elements at index; the storage and capacity stay.
void dyn_array_erase(DynArray *array, int index, int n, int element_size);
void dyn_array_free(DynArray *array);
// dyn_array_free, then (bit 0 of flags) frees the record itself with free_anywhere.
void delete_dyn_array(DynArray *array, int flags);
// alloc of the allocator (fatal on failure).
void *mem_alloc_from(size_t size, IAllocator *allocator);

// A typed view of a DynArray that frees its storage when it goes away; Step is its growth step.
template <class T, int Step = 8>
class Tab : public DynArray
{
  static_assert(std::is_trivially_copyable_v<T>, "DynArray elements are moved as raw bytes");

public:
  explicit Tab(IAllocator *allocator = main_allocator) { dyn_array_init(this, allocator); }
  ~Tab() { dyn_array_free(this); }
  Tab(const Tab &) = delete;
  Tab &operator=(const Tab &) = delete;

  T *begin() const { return static_cast<T *>(data); }
  T *end() const { return begin() + count; }
  T &operator[](int i) const { return begin()[i]; }
  int size() const { return count; }

  int append(const T &value) { return dyn_array_append(this, &value, sizeof(T), Step); }
  int insert(int index, const T *values, int n) { return dyn_array_insert(this, index, n, sizeof(T), values, Step); }
  void erase(int index, int n = 1) { dyn_array_erase(this, index, n, sizeof(T)); }
  void clear() { count = 0; }
};
