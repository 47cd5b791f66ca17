// The chunk sizes the thread caches keep: 32 to 1024 bytes in 16-byte steps, then four classes per
// doubling of usable bytes up to 32 KB. A request rounds up to its class, so a freed chunk of that
// exact size can go straight back to a cache.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace size_classes
{
constexpr int COUNT = 63 + 5 * 4;
constexpr size_t MAX_CHUNK = 32768 + 16;
constexpr size_t MAX_REQUEST = MAX_CHUNK - 8; // usable bytes of the largest class
constexpr uint32_t MAX_KEEP = 255;

struct Table
{
  uint32_t chunk[COUNT];
  uint8_t keep[COUNT]; // blocks a cache holds at most
  uint8_t bySixteen[MAX_CHUNK / 16 + 1]; // smallest class whose chunk covers index * 16 bytes
  uint8_t exactly[MAX_CHUNK / 16 + 1]; // 1 + the class whose chunk is index * 16 bytes, else 0
};

constexpr Table make_table()
{
  Table t = {};
  int n = 0;
  for (uint32_t c = 32; c <= 1024; c += 16)
    t.chunk[n++] = c;
  for (uint32_t base = 1024; base < 32768; base *= 2)
    for (uint32_t quarter = 1; quarter <= 4; quarter++)
      t.chunk[n++] = base + base / 4 * quarter + 16;
  for (int i = 0; i < COUNT; i++)
  {
    // About 64 KB of each class: enough that a thread's usual working set never meets the lock.
    // At least 16 of the large ones: with fewer, a thread whose working set holds a dozen of a class
    // traded half-arrays of it through the depot every round, taking other threads' chunks.
    uint32_t keep = 65536 / t.chunk[i];
    t.keep[i] = uint8_t(keep < 16 ? 16 : keep > MAX_KEEP ? MAX_KEEP : keep);
  }
  int cls = 0;
  for (size_t i = 0; i <= MAX_CHUNK / 16; i++)
  {
    while (t.chunk[cls] < i * 16)
      cls++;
    t.bySixteen[i] = uint8_t(cls);
    t.exactly[i] = uint8_t(t.chunk[cls] == i * 16 ? cls + 1 : 0);
  }
  return t;
}
inline constexpr Table TABLE = make_table();
static_assert(TABLE.chunk[COUNT - 1] == MAX_CHUNK);

// The chunk a request needs (8 bytes of header, 16-byte steps); requests up to MAX_REQUEST only.
constexpr int of_request(size_t size) { return TABLE.bySixteen[(size + 8 + 15) >> 4]; }
// -1 when the chunk size (a multiple of 16) is not exactly a class.
constexpr int of_chunk(size_t chunk) { return chunk > MAX_CHUNK ? -1 : TABLE.exactly[chunk >> 4] - 1; }
} // namespace size_classes
