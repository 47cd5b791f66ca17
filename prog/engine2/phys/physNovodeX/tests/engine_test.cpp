// The engine's SDK object, its fixed-block pools and its output stream.
#include <phys/mvu_physNovodeX.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

// Checks the engine's global state: starting and stopping the SDK, the two block pools of its
// allocator, and which SDK messages are fatal. The SDK object and the allocator are shared by the
// whole process, so a test that starts the engine also shuts it down, leaving the next one with
// empty pools.
TEST(PhysEngine, StartsOnceAndStopsOnlyWhenStarted)
{
  physics_shutdown(); // not started: nothing
  EXPECT_EQ(physics_sdk(), nullptr);
  physics_init();
  NxPhysicsSDK *sdk = physics_sdk();
  ASSERT_NE(sdk, nullptr);
  physics_init();
  EXPECT_EQ(physics_sdk(), sdk);
  EXPECT_EQ(physics_allocator().pool8.capacity, 512);
  // 16 bitmap words of 32 bits cover 512 blocks.
  EXPECT_EQ(physics_allocator().pool64.endWord, 16);
  EXPECT_EQ(uintptr_t(physics_allocator().pool8.blocks) % 4096, 0u);
  // The bitmap follows directly after the blocks: 512 * 64 = 32768 bytes.
  EXPECT_EQ(reinterpret_cast<uint8_t *>(physics_allocator().pool64.bitmap) - physics_allocator().pool64.blocks, 32768);
  physics_shutdown();
  EXPECT_EQ(physics_sdk(), nullptr);
  EXPECT_EQ(physics_allocator().pool8.blocks, nullptr);
}

TEST(PhysEngine, SizesChooseThePoolOrTheHeap)
{
  physics_init();
  PhysSdkAllocator &a = physics_allocator();
  struct Case
  {
    size_t size;
    // The small pool takes 1 to 8 bytes, the other exactly 64. All else goes to the heap, even 63,
    // which would fit a block.
    PhysBlockPool *pool;
  } cases[] = {{8, &a.pool8}, {1, &a.pool8}, {9, nullptr}, {63, nullptr}, {64, &a.pool64}, {65, nullptr}};
  for (const Case &c : cases)
  {
    // Compared with the counts before, since the SDK may hold blocks of its own.
    const int used8 = a.pool8.used, used64 = a.pool64.used;
    void *p = a.malloc(c.size);
    EXPECT_EQ(a.pool8.owns(p), c.pool == &a.pool8) << c.size;
    EXPECT_EQ(a.pool64.owns(p), c.pool == &a.pool64) << c.size;
    a.free(p);
    EXPECT_EQ(a.pool8.used, used8);
    EXPECT_EQ(a.pool64.used, used64);
  }
  physics_shutdown();
}

TEST(PhysEngine, FullPoolOverflowsToTheHeapAndReusesFreedBlocks)
{
  physics_init();
  PhysSdkAllocator &a = physics_allocator();
  std::vector<void *> blocks;
  while (a.pool8.used < a.pool8.capacity)
    blocks.push_back(a.malloc(8));
  void *extra = a.malloc(8); // the 513th (or later) at once
  EXPECT_FALSE(a.pool8.owns(extra));
  void *freed = blocks[100];
  a.free(freed);
  // Block 100 is bit 4 of word 3. Freeing it moves the search start back to that word, so the next
  // allocation finds this one free block.
  EXPECT_EQ(a.pool8.firstWord, 100 / 32);
  EXPECT_EQ(a.malloc(8), freed);
  // The same free serves heap memory and pool blocks.
  a.free(extra);
  for (void *p : blocks)
    a.free(p);
  EXPECT_EQ(a.pool8.used, 0);
  physics_shutdown();
}

TEST(PhysEngine, ReallocKeepsOrMovesPoolBlocks)
{
  physics_init();
  PhysSdkAllocator &a = physics_allocator();
  void *p = a.malloc(8);
  std::memcpy(p, "12345678", 8);
  EXPECT_EQ(a.realloc(p, 8), p);
  const int used = a.pool8.used;
  // 100 bytes fit no pool: the content moves to the heap and the old block is given back.
  char *grown = static_cast<char *>(a.realloc(p, 100));
  EXPECT_FALSE(a.pool8.owns(grown));
  EXPECT_EQ(std::memcmp(grown, "12345678", 8), 0);
  EXPECT_EQ(a.pool8.used, used - 1);
  a.free(grown);
  // A null pointer makes realloc a plain allocation, with the usual choice of pool.
  void *fresh = a.realloc(nullptr, 64);
  EXPECT_TRUE(a.pool64.owns(fresh));
  a.free(fresh);
  physics_shutdown();
}

TEST(PhysEngine, OnlyErrorsBelowTheInformationCodesAreFatal)
{
  // These calls run outside fatal_text_of, so they must simply return.
  PhysSdkOutputStream out;
  for (NxErrorCode code : {NXE_DB_INFO, NXE_DB_WARNING, NXE_DB_PRINT})
    out.reportError(code, "quiet", "sdk.cpp", 7);
  EXPECT_THAT(mvu::fatal_text_of([&] { out.reportError(NXE_INVALID_PARAMETER, "bad thing", "sdk.cpp", 12); }),
    ::testing::HasSubstr("NovodeX: bad thing (sdk.cpp:12)"));
  // Assert violations have no code to filter by and are fatal as well.
  EXPECT_THAT(mvu::fatal_text_of([&] { out.reportAssertViolation("assert", "a.cpp", 3); }), ::testing::HasSubstr("NovodeX: assert (a.cpp:3)"));
}
