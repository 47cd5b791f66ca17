/*
 * Drives MoreCore against a fake system that records reservations, commits, decommits and
 * releases, so pools of hundreds of megabytes cost no memory. Tests call more with positive, zero
 * or negative sizes and compare the returned address with the fake's predictable ones. Failures
 * are switched on through fields of the fake, and the fatal message is then compared as text. The
 * page operations reach the current test's fake through one global pointer, set before the test
 * body and cleared after it.
 */
#include "../moreCore.h"
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace
{
constexpr size_t MB = size_t(1) << 20;
constexpr size_t FIRST = MoreCore::FIRST_POOL_SIZE;
constexpr size_t NEXT = MoreCore::NEXT_POOL_SIZE;

// A pretend operating system: addresses are handed out, never touched.
struct FakeSystem
{
  // Must equal base() in the fixture, which the tests use as the start of the first pool.
  uintptr_t nextAddress = uintptr_t(1) << 40;
  size_t reserveLimit = SIZE_MAX; // larger reservations fail
  int reservesLeft = 1 << 30; // reservations that may still succeed
  bool commitFails = false;
  std::vector<size_t> reserveTries;
  size_t committed = 0, decommitted = 0;
  std::vector<void *> released;
};
// The page operations are plain functions without a context argument, so they find the test's
// state here.
FakeSystem *fake = nullptr;

void *fake_reserve(size_t size)
{
  // Recorded before the checks, so refused sizes are listed as well.
  fake->reserveTries.push_back(size);
  if (size > fake->reserveLimit || fake->reservesLeft <= 0)
    return nullptr;
  fake->reservesLeft--;
  void *p = reinterpret_cast<void *>(fake->nextAddress);
  // The gap keeps a block at the end of one pool from looking continuous with the next pool.
  fake->nextAddress += size + 16 * MB; // never adjacent
  return p;
}
bool fake_commit(void *, size_t size)
{
  if (fake->commitFails)
    return false;
  fake->committed += size;
  return true;
}
void fake_decommit(void *, size_t size) { fake->decommitted += size; }
void fake_release(void *base) { fake->released.push_back(base); }
const PageOps FAKE_OPS = {fake_reserve, fake_commit, fake_decommit, fake_release};

// The members are built before SetUp and destroyed after TearDown, when fake is null. MoreCore
// must therefore not call the page operations from its constructor or destructor.
class PoolManager : public ::testing::Test
{
protected:
  void SetUp() override { fake = &system; }
  void TearDown() override { fake = nullptr; }
  char *base() const { return reinterpret_cast<char *>(uintptr_t(1) << 40); }
  std::string fatalOf(intptr_t n) { return mvu::fatal_text_of([&] { core.more(n); }); }

  FakeSystem system;
  MoreCore core{FAKE_OPS};
};
} // namespace

TEST_F(PoolManager, FirstCallReservesTheFirstPool)
{
  // The first pool is reserved but nothing is committed yet, and the answer is null. Once memory
  // is in use, more(0) answers the current break instead, as the next test shows.
  EXPECT_EQ(core.more(0), nullptr);
  EXPECT_EQ(system.reserveTries, std::vector<size_t>{FIRST});
  EXPECT_EQ(core.poolCount(), 1);
  EXPECT_EQ(core.committed(), 0u);
}

TEST_F(PoolManager, GrowthCommitsWhole64KSteps)
{
  EXPECT_EQ(core.more(1), base());
  EXPECT_EQ(core.committed(), 65536u);
  EXPECT_EQ(system.committed, 65536u);
  // 65537 bytes round up to two steps, which with the first makes three. The answer is the start
  // of the new range, the old break.
  EXPECT_EQ(core.more(65537), base() + 65536);
  EXPECT_EQ(core.committed(), 3 * 65536u);
  EXPECT_EQ(core.more(0), base() + 3 * 65536);
  EXPECT_EQ(core.maxCommitted(), 3 * 65536u);
}

TEST_F(PoolManager, NewPoolWhenNoPoolHasRoomLeft)
{
  core.more(FIRST - 65536); // leaves exactly one step: not "strictly more"
  char *second = core.more(65536);
  EXPECT_EQ(core.poolCount(), 2);
  EXPECT_EQ(system.reserveTries.back(), NEXT);
  EXPECT_NE(second, base() + FIRST - 65536);
  // A request larger than the usual pool gets a pool of its own size.
  core.more(300 * MB);
  EXPECT_EQ(system.reserveTries.back(), 300 * MB);
  EXPECT_EQ(core.poolCount(), 3);
}

TEST_F(PoolManager, OlderPoolServesWhenNewestIsFull)
{
  char *a = core.more(65536);
  core.more(600 * MB); // a pool of exactly 600 MB, nothing left in it
  // The first pool has 512 MB, so the 600 MB request went elsewhere and left its break one step
  // past a.
  EXPECT_EQ(core.more(65536), a + 65536);
  EXPECT_EQ(core.poolCount(), 2);
}

TEST_F(PoolManager, ReservationRetriesLowerTheSize)
{
  // Leaves a single step in the first pool, so the request below needs a new reservation.
  core.more(FIRST - 65536);
  system.reserveTries.clear();
  system.reserveLimit = NEXT - 3 * MB + 1; // 128 MB, 127 MB, 126 MB fail; 125 MB works
  core.more(100 * MB);
  EXPECT_EQ(system.reserveTries, (std::vector<size_t>{NEXT, NEXT - MB, NEXT - 2 * MB, NEXT - 3 * MB}));
  EXPECT_EQ(core.poolCount(), 2);
}

TEST_F(PoolManager, RetryLandsOnTheRequestWithinAMegabyte)
{
  core.more(FIRST - 65536);
  system.reserveTries.clear();
  size_t n = NEXT - MB + 65536; // one megabyte less would pass n: the retry asks for n itself
  system.reserveLimit = n;
  core.more(intptr_t(n));
  // The second try is 127 MB + 64 KB, not 127 MB, which would be too small for the request.
  EXPECT_EQ(system.reserveTries, (std::vector<size_t>{NEXT, n}));
}

TEST_F(PoolManager, UnmappableRequestIsFatal)
{
  core.more(65536);
  system.reserveLimit = 0;
  // The request equals the first pool's size and already exceeds the usual 128 MB, so there is no
  // smaller size to retry with.
  std::string text = fatalOf(intptr_t(FIRST));
  EXPECT_EQ(text, "memory/win32MoreCore,106:\n    cannot map another 536870912 bytes\ntotal commited by now: 65536\n"
                  "usedPools=1 first_pool_sz=536870912 next_pool_sz=134217728");
}

TEST_F(PoolManager, SixtyFifthPoolIsNeverCreated)
{
  // The first pool never has strictly more room than its size, so each request takes a new pool.
  for (int i = 1; i < MoreCore::MAX_POOLS; i++)
    core.more(intptr_t(FIRST));
  EXPECT_EQ(core.poolCount(), 64);
  size_t tries = system.reserveTries.size();
  int code = 0;
  std::string text = mvu::fatal_text_of([&] { core.more(intptr_t(FIRST)); }, &code);
  // The pool limit is checked before the system is asked for another reservation.
  EXPECT_EQ(system.reserveTries.size(), tries);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(text, "memory/win32MoreCore,128:\n    cannot allocate 536870912 bytes\ntotal commited by now: 33822867456\n"
                  "usedPools=64 first_pool_sz=536870912 next_pool_sz=134217728");
}

TEST_F(PoolManager, CommitFailureInANewPoolIsFatal)
{
  core.more(0);
  system.commitFails = true;
  // The reservation succeeds and the commit fails, which gives the "cannot allocate" text and not
  // the "cannot map" one.
  EXPECT_THAT(fatalOf(intptr_t(FIRST)), HasSubstr("memory/win32MoreCore,128:\n    cannot allocate 536870912 bytes\n"));
}

TEST_F(PoolManager, FirstReservationFailureIsFatal)
{
  system.reserveLimit = 0;
  EXPECT_EQ(fatalOf(0), "memory/win32MoreCore,62:\n    assert");
}

TEST_F(PoolManager, GivingBackDecommitsTheTop)
{
  core.more(10 * 65536);
  // A negative size answers the new, lower break. The peak stays at ten steps.
  EXPECT_EQ(core.more(-3 * 65536), base() + 7 * 65536);
  EXPECT_EQ(system.decommitted, 3 * 65536u);
  EXPECT_EQ(core.committed(), 7 * 65536u);
  EXPECT_EQ(core.maxCommitted(), 10 * 65536u);
  // The room comes back: the next growth continues at the new break.
  EXPECT_EQ(core.more(65536), base() + 7 * 65536);
}

TEST_F(PoolManager, GivingBackAWholePoolReleasesIt)
{
  core.more(65536);
  char *second = core.more(intptr_t(FIRST));
  ASSERT_EQ(core.poolCount(), 2);
  // The second pool becomes empty and is released by its base address, so the break answered is
  // the one in the first pool, one step in.
  EXPECT_EQ(core.more(-intptr_t(FIRST)), base() + 65536);
  EXPECT_EQ(system.released, std::vector<void *>{second});
  EXPECT_EQ(core.poolCount(), 1);
  EXPECT_EQ(core.committed(), 65536u);
}
