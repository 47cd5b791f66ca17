#include <memory/mvu_mem.h>
#include <gtest/gtest.h>

namespace
{
// Built before the allocators' own file runs its start-up, destroyed after its end: the
// allocators must still work in both places.
struct FreedAtExit
{
  void *block = default_allocator->alloc(24);
  ~FreedAtExit() { default_allocator->free(block); }
} freed_at_exit;
} // namespace

TEST(AllocatorLifetime, UsableBeforeAnyStaticConstructor)
{
  ASSERT_NE(freed_at_exit.block, nullptr);
  EXPECT_GE(default_allocator->getSize(freed_at_exit.block), 24u);
}
