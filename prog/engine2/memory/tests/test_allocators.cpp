/*
 * Checks the standard allocators through their public interface: which names share an object,
 * freeing across allocators, alignment, resizing, failure texts and the lock switch. Every block a
 * test receives is freed before that test ends, and sizes are judged with getSize, which may
 * answer more than was requested. The allocators and their statistics belong to the whole process,
 * so the lock tests turn the switch off again and the operator new test compares against a
 * snapshot. Failure shows in two forms: tryAlloc and realloc answer null, while alloc,
 * allocAligned and mem_calloc end in a fatal text that the tests capture.
 */
#include <memory/mvu_mem.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <new>
#include <string.h>

namespace
{
// Holds the addresses of the allocator variables, not their values, so each use reads the pointer
// as it is at that moment.
IAllocator *const *const STANDARD[] = {&main_allocator, &default_allocator, &global_allocator, &data_allocator,
  &string_allocator, &aux_allocator, &stream_allocator, &plugin_allocator};
}

TEST(StandardAllocators, ExistAndDefaultIsMain)
{
  for (IAllocator *const *a : STANDARD)
    EXPECT_NE(*a, nullptr);
  EXPECT_EQ(default_allocator, main_allocator);
  EXPECT_NE(global_allocator, main_allocator);
  EXPECT_NE(string_allocator, data_allocator);
  IAllocator *before = main_allocator;
  // A repeated start-up call must be harmless: replacing the object would leave callers with a
  // pointer that no longer matches main_allocator.
  init_standard_allocators();
  EXPECT_EQ(main_allocator, before);
}

TEST(StandardAllocators, AnyOneFreesAnothersBlock)
{
  // All 64 pairs of maker and freer, each allocator with itself included. Code may therefore free
  // a block without knowing which allocator made it.
  for (IAllocator *const *maker : STANDARD)
    for (IAllocator *const *freer : STANDARD)
    {
      void *block = (*maker)->alloc(40);
      memset(block, 0xAB, 40);
      (*freer)->free(block);
    }
  char *text = clone_string("via delete", data_allocator);
  operator delete(text);
}

TEST(StandardAllocators, ReservedSlotAnswersZero) { EXPECT_EQ(main_allocator->reserved(), 0); }

TEST(AllocatorBlocks, UsableSizeCoversTheRequest)
{
  // 24 and 25 lie on either side of a chunk step: with the 8-byte header, 24 fills a 32-byte chunk
  // exactly, while 25 needs 33 bytes and moves up to 48. 100000 is past the largest cached class.
  for (size_t size : {0, 1, 7, 8, 24, 25, 100, 1000, 4096, 100000})
  {
    void *block = main_allocator->alloc(size);
    EXPECT_GE(main_allocator->getSize(block), size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    main_allocator->free(block);
  }
  EXPECT_EQ(main_allocator->getSize(nullptr), 0u);
}

TEST(AllocatorBlocks, ResizeInPlaceAnswersWithoutChanging)
{
  char *block = static_cast<char *>(main_allocator->alloc(50));
  size_t usable = main_allocator->getSize(block);
  memset(block, 'q', usable);
  // The call only tells whether a size fits the usable bytes. Asking for 0 must not shrink the
  // block, and one byte too many must be refused, not taken from a neighbour.
  EXPECT_TRUE(main_allocator->resizeInPlace(block, 0));
  EXPECT_TRUE(main_allocator->resizeInPlace(block, usable));
  EXPECT_FALSE(main_allocator->resizeInPlace(block, usable + 1));
  EXPECT_EQ(main_allocator->getSize(block), usable);
  for (size_t i = 0; i < usable; i++)
    ASSERT_EQ(block[i], 'q');
  main_allocator->free(block);
}

// The expected alignment is a field of its own because it can differ from the one requested: 0
// stands for a 4096-byte page, and 48, no power of two, is rounded up to 64.
struct AlignCase
{
  size_t size, alignment, expected;
};

class AlignedAllocation : public ::testing::TestWithParam<AlignCase>
{
};

TEST_P(AlignedAllocation, HonoursTheAlignment)
{
  void *out = nullptr;
  void *block = main_allocator->allocAligned(GetParam().size, GetParam().alignment, &out);
  EXPECT_EQ(block, out);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % GetParam().expected, 0u);
  EXPECT_GE(main_allocator->getSize(block), GetParam().size);
  memset(block, 1, GetParam().size);
  // Aligned blocks need no matching call of their own; the ordinary free takes them.
  main_allocator->free(block);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignedAllocation,
  ::testing::Values(AlignCase{10, 0, 4096}, AlignCase{5000, 0, 4096}, AlignCase{1, 8, 8}, AlignCase{100, 64, 64},
    AlignCase{3, 256, 256}, AlignCase{70000, 65536, 65536}, AlignCase{40, 48, 64}));

TEST(AllocatorBlocks, ReallocKeepsContentsAndNullAllocates)
{
  char *block = static_cast<char *>(main_allocator->realloc(nullptr, 10));
  ASSERT_NE(block, nullptr);
  memcpy(block, "0123456789", 10);
  // The block may move, so the returned pointer replaces the old one. Only the bytes common to
  // both sizes are kept: 10 when growing here, 5 when shrinking below.
  block = static_cast<char *>(main_allocator->realloc(block, 100000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memcmp(block, "0123456789", 10), 0);
  block = static_cast<char *>(main_allocator->realloc(block, 5));
  EXPECT_EQ(memcmp(block, "01234", 5), 0);
  main_allocator->free(block);
}

TEST(AllocatorBlocks, ShrinkStaysInPlace)
{
  char *block = static_cast<char *>(main_allocator->alloc(1000));
  memset(block, 'z', 1000);
  main_allocator->shrink(block, 100);
  EXPECT_GE(main_allocator->getSize(block), 100u);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(block[i], 'z');
  main_allocator->free(block);
}

TEST(CloneString, CopiesOnTheGivenAllocator)
{
  char *copy = clone_string("hello", string_allocator);
  EXPECT_STREQ(copy, "hello");
  EXPECT_GE(string_allocator->getSize(copy), 6u);
  string_allocator->free(copy);
  EXPECT_EQ(clone_string(nullptr, string_allocator), nullptr);
}

TEST(CStyleFunctions, WorkOverDefaultAllocator)
{
  int *zeros = static_cast<int *>(mem_calloc(100, sizeof(int)));
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(zeros[i], 0);
  zeros = static_cast<int *>(mem_realloc(zeros, 1000 * sizeof(int)));
  // Index 99 is the last int of the old 400 bytes. The grown part is not checked, since a realloc
  // does not promise zeros.
  EXPECT_EQ(zeros[99], 0);
  mem_free(zeros);
  void *block = mem_malloc(33);
  EXPECT_GE(default_allocator->getSize(block), 33u);
  mem_free(block);
  mem_free(nullptr);
}

TEST(CStyleFunctions, CallocSizeOverflowIsFatal)
{
  // The product, (2^63 - 1) * 4, does not fit in 64 bits. Only the start of the message is
  // matched, so the byte count it prints is left open.
  EXPECT_THAT(mvu::fatal_text_of([] { mem_calloc(SIZE_MAX / 2, 4); }), ::testing::HasSubstr("Not enough memory to alloc"));
}

TEST(AllocatorFailures, TryAllocAndReallocAnswerNull)
{
  EXPECT_EQ(main_allocator->tryAlloc(SIZE_MAX / 2), nullptr);
  void *block = main_allocator->alloc(16);
  // Null here means the old block is untouched and still owned by the caller, hence the free that
  // follows.
  EXPECT_EQ(main_allocator->realloc(block, SIZE_MAX / 2), nullptr);
  main_allocator->free(block);
}

TEST(AllocatorFailures, AllocIsFatalWithTheSizeAndLocation)
{
  // The whole text is pinned, with its location tag and the size in decimal; alloc and
  // allocAligned carry different tags, and the latter adds the alignment.
  EXPECT_EQ(mvu::fatal_text_of([] { main_allocator->alloc(SIZE_MAX / 2); }),
    "memory/mvumem,256:\n    Not enough memory to alloc 9223372036854775807 bytes");
  void *out;
  EXPECT_EQ(mvu::fatal_text_of([&] { main_allocator->allocAligned(SIZE_MAX / 2, 64, &out); }),
    "memory/mvumem,270:\n    Not enough memory to alloc 9223372036854775807 bytes (alignment: 64)");
}

TEST(AllocatorLock, OnAndOffKeepWorking)
{
  set_allocator_thread_safe(true);
  void *a = main_allocator->alloc(100);
  set_allocator_thread_safe(false);
  // The block was made with the switch on and is freed with it off, so a block must not depend on
  // the setting it was made under.
  main_allocator->free(a);
  set_allocator_thread_safe(true);
  EXPECT_EQ(mvu::fatal_text_of([] { main_allocator->alloc(SIZE_MAX / 2); }).substr(0, 17), "memory/mvumem,256");
  // The lock was left before the fatal error: allocation still works afterwards.
  main_allocator->free(main_allocator->alloc(10));
  set_allocator_thread_safe(false);
}

TEST(OperatorNew, OverAlignedTypesAreAligned)
{
  // The alignment pads the 300 bytes to a sizeof of 512, so every element of the array below is
  // aligned when its first one is.
  struct alignas(256) Wide
  {
    char bytes[300];
  };
  MemStats before = get_mem_stats();
  Wide *one = new Wide;
  Wide *many = new Wide[3];
  Wide *quiet = new (std::nothrow) Wide;
  // Seen from outside, so the compiler cannot leave the allocations out.
  asm volatile("" : : "r"(one), "r"(many), "r"(quiet) : "memory");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 256, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 256, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(quiet) % 256, 0u);
  // Three more blocks, not five: the array of three is a single allocation.
  EXPECT_EQ(get_mem_stats().pointersNow, before.pointersNow + 3);
  delete one;
  delete[] many;
  delete quiet;
  EXPECT_EQ(get_mem_stats().pointersNow, before.pointersNow);
}
