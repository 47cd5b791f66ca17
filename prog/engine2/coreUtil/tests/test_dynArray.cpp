/*
 * Exercises the untyped dyn_array functions and the typed Tab over the same record.
 * TestAllocator's counters tell the two growth paths apart, as append asks for realloc while
 * insert takes a new block with alloc. Since an allocator may return a larger block than
 * requested, capacities are mostly checked as lower bounds and call counts as upper bounds.
 */
#include "testAllocator.h"
#include <generic/mvu_dynArray.h>
#include <gtest/gtest.h>
#include <climits>
#include <vector>

namespace
{
std::vector<int> contents(const DynArray &array)
{
  const int *p = static_cast<const int *>(array.data);
  return std::vector<int>(p, p + array.count);
}
} // namespace

TEST(DynArray, InitInsertAndFree)
{
  TestAllocator allocator;
  DynArray array;
  dyn_array_init(&array, &allocator);
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.capacity, 0);
  EXPECT_EQ(array.allocator, &allocator);

  int a[] = {1, 2, 3};
  EXPECT_EQ(dyn_array_insert(&array, 0, 3, sizeof(int), a, 4), 0);
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
  EXPECT_GE(array.capacity, 4);
  // Capacity is in elements and takes in whatever the block really holds, not just what was asked
  // for.
  EXPECT_EQ(size_t(array.capacity), allocator.getSize(array.data) / sizeof(int));

  int b[] = {8, 9};
  EXPECT_EQ(dyn_array_insert(&array, 1, 2, sizeof(int), b, 4), 1); // in the middle
  EXPECT_EQ(contents(array), (std::vector<int>{1, 8, 9, 2, 3}));
  // Position 99 is cut to the count, 5, which is also the returned index.
  EXPECT_EQ(dyn_array_insert(&array, 99, 1, sizeof(int), b, 4), 5); // past the end appends
  EXPECT_EQ(contents(array), (std::vector<int>{1, 8, 9, 2, 3, 8}));

  EXPECT_EQ(dyn_array_insert(&array, 2, 0, sizeof(int), b, 4), 2); // nothing to insert
  // A zero or negative number of elements changes nothing and returns the position; a negative
  // position is refused with -1.
  EXPECT_EQ(dyn_array_insert(&array, 3, -2, sizeof(int), b, 4), 3);
  EXPECT_EQ(array.count, 6);
  EXPECT_EQ(dyn_array_insert(&array, -1, 1, sizeof(int), b, 4), -1);
  EXPECT_EQ(array.count, 6);
  // 6 + (INT_MAX - 2) does not fit an int, so the insert must be refused before any size is
  // computed from it.
  EXPECT_EQ(dyn_array_insert(&array, 0, INT_MAX - 2, sizeof(int), nullptr, 4), -1); // a count from bad data
  EXPECT_EQ(array.count, 6);

  int capacity = array.capacity;
  dyn_array_erase(&array, 1, 2, sizeof(int));
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 8}));
  EXPECT_EQ(array.capacity, capacity); // removal keeps the storage
  // Five elements are asked for at index 3 of 4, so just the last one goes.
  dyn_array_erase(&array, 3, 5, sizeof(int));
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));

  int frees = allocator.frees;
  dyn_array_free(&array);
  EXPECT_EQ(allocator.frees, frees + 1);
  EXPECT_EQ(array.data, nullptr);
  EXPECT_EQ(array.count, 0);
  EXPECT_EQ(array.capacity, 0);
  dyn_array_free(&array); // no storage: nothing freed
  EXPECT_EQ(allocator.frees, frees + 1);
}

TEST(DynArray, InsertWithoutSourceLeavesRoomForTheCaller)
{
  Tab<int> tab;
  int a[] = {1, 2};
  tab.insert(0, a, 2);
  // The three new slots between 1 and 2 hold unspecified values, so just the neighbours are
  // checked.
  EXPECT_EQ(tab.insert(1, nullptr, 3), 1);
  ASSERT_EQ(tab.size(), 5);
  EXPECT_EQ(tab[0], 1);
  EXPECT_EQ(tab[4], 2);
}

TEST(DynArray, TabIsATypedViewOfTheRecord)
{
  struct Pair
  {
    int a;
    float b;
  };
  Tab<Pair, 20> tab;
  EXPECT_EQ(tab.allocator, main_allocator);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(tab.append({i, i * 0.5f}), i);
  tab.erase(1, 2);
  int sum = 0;
  for (const Pair &p : tab)
    sum += p.a;
  // Erasing two elements at index 1 leaves those with a = 0, 3 and 4; the last has b = 4 * 0.5 =
  // 2.
  EXPECT_EQ(sum, 0 + 3 + 4);
  EXPECT_EQ(tab.size(), 3);
  EXPECT_FLOAT_EQ(tab[2].b, 2.0f);
  EXPECT_GE(tab.capacity, 20);
  tab.clear();
  EXPECT_EQ(tab.count, 0);
  EXPECT_NE(tab.data, nullptr); // storage kept for the next fill
}

TEST(DynArray, GrowsInStepsOfItsContainer)
{
  TestAllocator allocator;
  Tab<int, 100> tab(&allocator);
  for (int i = 0; i < 100; i++)
    tab.append(i);
  EXPECT_GE(tab.capacity, 100);
  int reallocs = allocator.reallocs;
  // If the block came out larger than 100 elements, the next append would need no realloc, so the
  // step is checked only on an exact fit.
  if (tab.capacity == 100)
  {
    tab.append(100);
    EXPECT_GE(tab.capacity, 200);
    EXPECT_EQ(allocator.reallocs, reallocs + 1);
  }
  for (int i = tab.size(); i < 150; i++)
    tab.append(i);
  EXPECT_EQ(tab.size(), 150);
  for (int i = 0; i < 150; i++)
    ASSERT_EQ(tab[i], i);
  // One realloc reaches 100 elements and a second 200, enough for 150.
  EXPECT_LE(allocator.reallocs, 2);
}

// A fixed step would move the storage n / step times (quadratic copying); growth by half again
// moves it a logarithmic number of times, on both the append and the insert path.
TEST(DynArray, LongRunsGrowGeometrically)
{
  TestAllocator allocator;
  Tab<int, 20> appended(&allocator);
  for (int i = 0; i < 200000; i++)
    appended.append(i);
  // From 20, growth by half passes 200000 after about 23 moves; a fixed step of 20 would take
  // 10000.
  EXPECT_LE(allocator.reallocs, 40);
  Tab<int, 8> inserted(&allocator);
  for (int i = 0; i < 200000; i++)
    inserted.insert(inserted.size(), &i, 1);
  // The insert path is measured by allocs, since it does not grow through realloc.
  EXPECT_LE(allocator.allocs, 40);
  for (int i = 0; i < 200000; i += 999)
    ASSERT_EQ(appended[i] + inserted[i], 2 * i);
}

TEST(DynArray, AppendFallsBackToInsertWhenReallocFails)
{
  TestAllocator allocator;
  Tab<int, 8> tab(&allocator);
  allocator.failRealloc = true;
  EXPECT_EQ(tab.append(5), 0);
  EXPECT_EQ(tab.append(6), 1);
  // The first append's fallback makes room for at least 8 elements, so the second needs no
  // storage.
  EXPECT_EQ(allocator.allocs, 1);
  EXPECT_EQ(tab[0], 5);
  EXPECT_EQ(tab[1], 6);
  EXPECT_GE(tab.capacity, 8);
}

TEST(DynArray, DeleteFreesTheRecordWithFlagOne)
{
  // The record itself must come from the heap here, because flag 1 frees it along with its
  // elements; flag 0 below leaves the record, a local variable, in place.
  DynArray *array = static_cast<DynArray *>(mem_alloc_from(sizeof(DynArray), default_allocator));
  dyn_array_init(array, default_allocator);
  int v = 3;
  dyn_array_insert(array, 0, 1, sizeof(int), &v, 8);
  delete_dyn_array(array, 1); // AddressSanitizer checks both blocks went back

  DynArray kept;
  dyn_array_init(&kept, default_allocator);
  dyn_array_insert(&kept, 0, 1, sizeof(int), &v, 8);
  delete_dyn_array(&kept, 0);
  EXPECT_EQ(kept.data, nullptr);
}
