// The memory of one data-block tree: its blocks, their param and child lists, their strings and
// matrices are cut from chunks that all go back at once when the tree goes, so a load costs few
// allocations and freeing the tree almost none. A piece freed while the tree lives waits for the next
// piece of its size; pieces above the largest size come from the main allocator directly.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <cstddef>
#include <cstring>

class BlkArena
{
public:
  explicit BlkArena(const NameMap *owner_map) : treeMap(owner_map) {}
  ~BlkArena();
  BlkArena(const BlkArena &) = delete;
  BlkArena &operator=(const BlkArena &) = delete;

  void *alloc(size_t size)
  {
    if (size > LARGEST)
      return allocLarge(size);
    size_t c = sizeClass(size);
    if (FreePiece *f = freed[c])
    {
      freed[c] = f->next;
      return f;
    }
    size_t n = (c + 1) * UNIT;
    if (size_t(end - at) < n)
      return fromNewChunk(n);
    void *p = at;
    at += n;
    return p;
  }
  void free(void *p, size_t size);
  // The piece moved to one of new_size bytes, its first bytes kept.
  void *resize(void *p, size_t old_size, size_t new_size);

  float *newMatrix() { return static_cast<float *>(alloc(MATRIX_BYTES)); }
  // A string's or matrix's storage; other values hold none.
  void freeValue(DataBlock::Param &p)
  {
    if (p.type == DataBlock::TYPE_STRING)
      freeString(p.v.s);
    else if (p.type == DataBlock::TYPE_MATRIX)
      free(p.v.m, MATRIX_BYTES);
  }

  char *cloneString(const char *s, size_t len)
  {
    char *c = static_cast<char *>(alloc(len + 1));
    memcpy(c, s, len);
    c[len] = '\0';
    return c;
  }
  char *cloneString(const char *s) { return cloneString(s, strlen(s)); }
  // Null is allowed.
  void freeString(char *s)
  {
    if (s)
      free(s, strlen(s) + 1);
  }

  // The owner's map, the same while the arena lives: the blocks below that share it hold no
  // reference of their own on it (the owner's covers them). The others count in foreignRefs.
  const NameMap *const treeMap;
  int foreignRefs = 0;

  static constexpr size_t MATRIX_BYTES = 12 * sizeof(float);

private:
  static constexpr size_t UNIT = 8, LARGEST = 512;
  struct FreePiece
  {
    FreePiece *next;
  };
  struct Chunk
  {
    Chunk *next;
    size_t pad; // keeps the pieces 16-byte aligned
  };
  // Heads the pieces taken from the main allocator, which go back with the arena too.
  struct Large
  {
    Large *prev, *next;
  };
  Chunk *chunks = nullptr;
  Large *large = nullptr;
  char *at = nullptr, *end = nullptr;
  size_t chunkSize = 0;
  FreePiece *freed[LARGEST / UNIT] = {};

  static size_t sizeClass(size_t size) { return size ? (size - 1) / UNIT : 0; }
  void *allocLarge(size_t size);
  void link(Large *l);
  void unlink(Large *l);
  void *fromNewChunk(size_t n);
};

// The floats of a param's value: a matrix's are held apart.
inline float *blk_floats(DataBlock::Param &p) { return p.type == DataBlock::TYPE_MATRIX ? p.v.m : p.v.f; }
inline const float *blk_floats(const DataBlock::Param &p) { return p.type == DataBlock::TYPE_MATRIX ? p.v.m : p.v.f; }

// A list grows 4, 8, 16, ... elements; elements are moved as raw bytes.
template <class T>
T &DataBlock::List<T>::push(BlkArena &arena)
{
  if (count == capacity)
    reserve(capacity ? capacity * 2 : 4, arena);
  return data[count++];
}

template <class T>
void DataBlock::List<T>::reserve(int n, BlkArena &arena)
{
  if (n <= capacity)
    return;
  data = static_cast<T *>(arena.resize(data, sizeof(T) * size_t(capacity), sizeof(T) * size_t(n)));
  capacity = n;
}

template <class T>
void DataBlock::List<T>::erase(int i)
{
  memmove(static_cast<void *>(data + i), data + i + 1, sizeof(T) * size_t(count - i - 1));
  count--;
}

template <class T>
void DataBlock::List<T>::release(BlkArena &arena)
{
  if (data)
    arena.free(data, sizeof(T) * size_t(capacity));
  data = nullptr, count = capacity = 0;
}
