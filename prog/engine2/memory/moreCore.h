// The pool manager: large address pools reserved up front and committed in 64 KB steps; the
// heap's only source of address space. The page operations are injectable so tests can play
// the operating system.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct PageOps
{
  void *(*reserve)(size_t size); // null on failure
  bool (*commit)(void *address, size_t size);
  void (*decommit)(void *address, size_t size);
  void (*release)(void *base);
};
extern const PageOps system_page_ops;

class MoreCore
{
public:
  static constexpr int MAX_POOLS = 64;
  static constexpr size_t FIRST_POOL_SIZE = 536870912;
  static constexpr size_t NEXT_POOL_SIZE = 134217728;
  static constexpr size_t STEP = 65536;

  constexpr explicit MoreCore(const PageOps &ops) : ops(&ops) {}

  // n > 0 commits n bytes (raised to 64 KB steps) and returns their start; n == 0 returns the
  // current break; n < 0 gives back -n bytes ending at the break and returns the new break.
  char *more(intptr_t n);

  size_t committed() const { return committedNow; }
  size_t maxCommitted() const { return committedMax; }
  int poolCount() const { return usedPools; }

private:
  struct Pool
  {
    char *base;
    char *top; // first uncommitted byte
    size_t left; // reserved bytes above top
  };

  char *grow(size_t n);
  char *shrinkBack(size_t n);
  char *take(Pool &pool, size_t n);
  [[noreturn]] void fail(int line, const char *format, size_t size) const;

  const PageOps *ops;
  Pool pools[MAX_POOLS] = {};
  int usedPools = 0;
  size_t committedNow = 0;
  size_t committedMax = 0;
  char *brk = nullptr;
  bool started = false;
};

// The process-wide pool manager over the system's pages.
extern MoreCore process_pools;
char *win32_more_core(intptr_t n);
