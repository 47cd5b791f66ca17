// The process-wide SDK object, its fixed-block pools and its output stream.
#include <phys/mvu_physNovodeX.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <cstring>

namespace
{
// The allocator and the output stream live beside the SDK pointer because the SDK keeps using them
// for its whole life.
struct Engine
{
  bool initialised = false;
  NxPhysicsSDK *sdk = nullptr;
  PhysSdkAllocator allocator;
  PhysSdkOutputStream outputStream;
};
Engine engine;

const int POOL_CAPACITY = 512, POOL_WORDS = POOL_CAPACITY / 32;
} // namespace

// One allocation holds the blocks and, after them, a bitmap with one bit per block. With 64-byte
// blocks that is 32768 bytes plus 64 for the bitmap. Clearing it marks each block free.
void PhysBlockPool::init(int32_t block_size)
{
  blockSize = block_size;
  capacity = POOL_CAPACITY;
  used = 0;
  firstWord = 0;
  endWord = POOL_WORDS;
  const size_t bytes = size_t(capacity) * block_size + POOL_WORDS * 4;
  raw = main_allocator->allocAligned(bytes, 4096, &raw);
  std::memset(raw, 0, bytes);
  blocks = static_cast<uint8_t *>(raw);
  bitmap = reinterpret_cast<uint32_t *>(blocks + size_t(capacity) * block_size);
}

// Resetting the members also clears the block pointer, so owns answers false from here on.
void PhysBlockPool::release()
{
  main_allocator->free(raw);
  *this = PhysBlockPool();
}

void *PhysBlockPool::take()
{
  if (used >= capacity)
    return nullptr;
  // No word before firstWord has a free bit, which is why the search can start there.
  for (int w = firstWord; w < endWord; w++)
  {
    if (bitmap[w] == 0xFFFFFFFFu)
      continue;
    // Counting the trailing zeros of the inverted word finds the lowest free bit: with bits 0 to 2
    // taken the result is 3, and in word 2 that is block 67.
    int b = __builtin_ctz(~bitmap[w]);
    bitmap[w] |= 1u << b;
    used++;
    firstWord = uint16_t(bitmap[w] == 0xFFFFFFFFu ? w + 1 : w);
    return blocks + size_t(w * 32 + b) * blockSize;
  }
  return nullptr;
}

bool PhysBlockPool::owns(const void *p) const
{
  const uint8_t *b = static_cast<const uint8_t *>(p);
  return blocks && b >= blocks && b < blocks + size_t(capacity) * blockSize;
}

// The pointer must belong to this pool, so callers check owns first. Lowering firstWord lets take
// find the freed block again.
void PhysBlockPool::give(void *p)
{
  int index = int((static_cast<uint8_t *>(p) - blocks) / blockSize), w = index / 32;
  bitmap[w] &= ~(1u << (index % 32));
  used--;
  firstWord = uint16_t(std::min<int>(firstWord, w));
  endWord = uint16_t(std::max<int>(endWord, w + 1));
}

// Requests of up to 8 bytes and of exactly 64 try a pool; other sizes, and requests that meet a
// full pool, go to the main allocator.
void *PhysSdkAllocator::malloc(size_t size)
{
  void *p = nullptr;
  if (size <= 8)
    p = pool8.take();
  else if (size == 64)
    p = pool64.take();
  return p ? p : main_allocator->alloc(size);
}

void *PhysSdkAllocator::realloc(void *memory, size_t size)
{
  if (!memory)
    return malloc(size);
  // The address decides who owns the memory, not its size, since a small request may have come
  // from the main allocator when its pool was full.
  PhysBlockPool *pool = pool8.owns(memory) ? &pool8 : pool64.owns(memory) ? &pool64 : nullptr;
  if (!pool)
    return main_allocator->realloc(memory, size);
  if (pool == &pool8 && size == 8)
    return memory;
  void *fresh = malloc(size);
  // Copies no more than the smaller of the two sizes, 64 bytes when a 64-byte block grows to 100,
  // and does so before the old block is given back.
  std::memcpy(fresh, memory, std::min<size_t>(size_t(pool->blockSize), size));
  pool->give(memory);
  return fresh;
}

void PhysSdkAllocator::free(void *memory)
{
  if (pool8.owns(memory))
    pool8.give(memory);
  else if (pool64.owns(memory))
    pool64.give(memory);
  else
    main_allocator->free(memory);
}

void PhysSdkOutputStream::reportError(NxErrorCode code, const char *message, const char *file, int line)
{
  // Codes from NXE_DB_INFO upwards are ignored, while lower ones end in the fatal error.
  if (code >= NXE_DB_INFO)
    return;
  set_fatal_location("phys/physNovodeX", 0);
  fatal_error("NovodeX: %s (%s:%d)", message, file, line);
}

NxAssertResponse PhysSdkOutputStream::reportAssertViolation(const char *message, const char *file, int line)
{
  set_fatal_location("phys/physNovodeX", 0);
  fatal_error("NovodeX: %s (%s:%d)", message, file, line);
}

void physics_init()
{
  if (engine.initialised)
    return;
  engine.initialised = true;
  // The pools must be ready before the SDK is created, as creating it already allocates through
  // them.
  engine.allocator.pool8.init(8);
  engine.allocator.pool64.init(64);
  NxPhysicsSDKDesc desc;
  desc.hwPageSize = 65536, desc.hwPageMax = 256, desc.hwConvexMax = 2048, desc.flags = 0;
  engine.sdk = NxCreatePhysicsSDK(0x02060200, &engine.allocator, &engine.outputStream, desc, nullptr);
  if (!engine.sdk)
  {
    set_fatal_location("phys/physNovodeX", 0);
    fatal_error("NovodeX: create sdk failed");
  }
}

void physics_shutdown()
{
  if (!engine.initialised)
    return;
  engine.initialised = false;
  // The SDK goes first because its release still frees memory through the allocator; the pools can
  // be given up only afterwards.
  engine.sdk->release();
  engine.sdk = nullptr;
  engine.allocator.pool8.release();
  engine.allocator.pool64.release();
}

NxPhysicsSDK *physics_sdk() { return engine.sdk; }
PhysSdkAllocator &physics_allocator() { return engine.allocator; }

NxMat34 to_nx(const TMatrix &tm)
{
  NxMat34 m;
  for (int i = 0; i < 3; i++)
    m.M.col[i] = to_nx(tm.col[i]);
  m.t = to_nx(tm.col[3]);
  return m;
}

TMatrix to_tmatrix(const NxMat34 &m)
{
  TMatrix tm;
  for (int i = 0; i < 3; i++)
    tm.col[i] = to_point3(m.M.col[i]);
  tm.col[3] = to_point3(m.t);
  return tm;
}
