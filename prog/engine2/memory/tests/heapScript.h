// Runs a byte script of heap operations (allocate, free, resize, aligned allocate, shrink) against a
// PoolHeap, or against one with two thread caches in front, filling every block with its own mark and
// checking the marks before each block changes. Shared by the heap tests and the heap fuzzer.
#pragma once
#include "../poolHeap.h"
#include "../threadCache.h"
#include <stdint.h>
#include <string.h>
#include <vector>

class HeapScript
{
public:
  HeapScript(const uint8_t *data, size_t size) : at(data), end(data + size) {}

  // True when every block kept its contents; every block is freed at the end.
  template <class Heap>
  bool run(Heap &heap)
  {
    bool intact = true;
    while (at < end)
    {
      uint8_t op = byte();
      if constexpr (requires { heap.select(op); })
        heap.select(op);
      switch (op % 5)
      {
        case 0: add(heap.alloc(blockSize())); break;
        case 1:
          if (!live.empty())
            intact &= drop(heap, pick());
          break;
        case 2:
          if (!live.empty())
          {
            size_t index = pick();
            intact &= resize(heap, index, word());
          }
          break;
        case 3:
        {
          size_t alignment = size_t(16) << (byte() % 10);
          add(heap.allocAligned(word(), alignment), alignment);
          break;
        }
        default:
          if (!live.empty())
          {
            size_t index = pick();
            intact &= shrink(heap, index, word());
          }
      }
    }
    while (!live.empty())
      intact &= drop(heap, live.size() - 1);
    return intact;
  }

private:
  struct Block
  {
    uint8_t *p;
    size_t size;
    uint8_t mark;
  };

  uint8_t byte() { return at < end ? *at++ : 0; }
  size_t word()
  {
    size_t low = byte();
    return low | size_t(byte()) << 8;
  }
  // Mostly small blocks, now and then up to 4 MB.
  size_t blockSize()
  {
    size_t size = word();
    return byte() == 0xFF ? size * 64 : size % 2048;
  }
  size_t pick() { return byte() % live.size(); }

  void add(void *block, size_t alignment = 16)
  {
    if (!block || reinterpret_cast<uintptr_t>(block) % alignment != 0 || live.size() >= 256)
    {
      failed |= block && reinterpret_cast<uintptr_t>(block) % alignment != 0;
      return;
    }
    Block b = {static_cast<uint8_t *>(block), PoolHeap::usableSize(block), ++marks};
    memset(b.p, b.mark, b.size);
    live.push_back(b);
  }

  // Every byte near the ends, where a neighbour's bookkeeping would land, and a sample between.
  static bool holds(const Block &b, size_t length)
  {
    constexpr size_t EDGE = 256, STRIDE = 61;
    for (size_t i = 0; i < length; i += (i < EDGE || i + EDGE >= length) ? 1 : STRIDE)
      if (b.p[i] != b.mark)
        return false;
    return true;
  }

  template <class Heap>
  bool drop(Heap &heap, size_t index)
  {
    bool ok = holds(live[index], live[index].size) && !failed;
    heap.free(live[index].p);
    live[index] = live.back();
    live.pop_back();
    return ok;
  }

  template <class Heap>
  bool resize(Heap &heap, size_t index, size_t size)
  {
    Block &b = live[index];
    size_t kept = size < b.size ? size : b.size;
    bool ok = holds(b, b.size);
    b.p = static_cast<uint8_t *>(heap.realloc(b.p, size));
    ok &= holds(b, kept);
    b.size = PoolHeap::usableSize(b.p);
    memset(b.p, b.mark, b.size);
    return ok;
  }

  template <class Heap>
  bool shrink(Heap &heap, size_t index, size_t size)
  {
    Block &b = live[index];
    bool ok = holds(b, b.size);
    heap.shrink(b.p, size);
    size_t now = PoolHeap::usableSize(b.p);
    ok &= now <= b.size && now >= (size < b.size ? size : b.size) && holds(b, now);
    b.size = now;
    return ok;
  }

  const uint8_t *at, *end;
  std::vector<Block> live;
  uint8_t marks = 0;
  bool failed = false;
};

// A PoolHeap behind two thread caches and their depot, as two threads share the process heap. The high
// bit of each op byte picks the thread, so blocks are freed on another thread than the one that made
// them; op bytes 0x7F and 0xFF also end that thread (its cache goes back to the heap).
class CachedHeap
{
public:
  explicit CachedHeap(PoolHeap &heap) : heap(heap), depot(heap)
  {
    for (ThreadCache &cache : caches)
      cache.open();
  }
  ~CachedHeap()
  {
    flush();
    depot.drain();
  }
  CachedHeap(const CachedHeap &) = delete;
  CachedHeap &operator=(const CachedHeap &) = delete;

  void select(uint8_t op)
  {
    current = op >> 7;
    if ((op & 0x7F) == 0x7F)
    {
      caches[current].flush(heap);
      caches[current].open(); // a new thread in its place
    }
  }
  void flush()
  {
    for (ThreadCache &cache : caches)
      cache.flush(heap);
  }

  void *alloc(size_t size)
  {
    void *block = caches[current].alloc(size, depot);
    return block ? block : heap.alloc(size);
  }
  void *allocAligned(size_t size, size_t alignment)
  {
    return alignment <= 16 ? alloc(size) : heap.allocAligned(size, alignment);
  }
  void free(void *block)
  {
    if (block && !caches[current].free(block, depot))
      heap.free(block);
  }
  void *realloc(void *block, size_t size) { return heap.realloc(block, size); }
  void shrink(void *block, size_t size) { heap.shrink(block, size); }

private:
  PoolHeap &heap;
  CacheDepot depot;
  ThreadCache caches[2];
  int current = 0;
};
