/*
 * Checks sort_elements against std::sort over several shapes of input, and bin_search against
 * small fixed arrays. cmp_int counts its calls in a shared counter, which a test sets to 0 before
 * the calls it wants to count. Because the sort keeps its swap buffer between calls, one test
 * changes the element size from call to call.
 */
#include <util/mvu_sort.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
int calls = 0;

// Comparing instead of subtracting avoids overflow for values far apart, such as 2147483647 and
// -1.
int cmp_int(const void *a, const void *b)
{
  calls++;
  int x = *(const int *)a, y = *(const int *)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

// The payload is set to ten times the key, so an element moved only in part shows up as a
// mismatch.
struct Wide
{
  int64_t key;
  int64_t payload;
};

int cmp_wide(const void *a, const void *b)
{
  int64_t x = ((const Wide *)a)->key, y = ((const Wide *)b)->key;
  return x < y ? -1 : x > y ? 1 : 0;
}

// 32-bit linear congruential values for the shuffled case.
std::vector<int> lcg_values(int n)
{
  std::vector<int> v;
  uint32_t x = 12345;
  for (int i = 0; i < n; i++)
  {
    x = x * 1664525u + 1013904223u;
    // The shift keeps the top 12 bits, giving values from 0 to 4095; the fixed seed makes each run
    // the same.
    v.push_back(int(x >> 20));
  }
  return v;
}

std::vector<int> sorted_copy(std::vector<int> v)
{
  std::sort(v.begin(), v.end());
  return v;
}
} // namespace

struct SortCase
{
  const char *name;
  std::vector<int> values;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in SortCase's namespace; a
// failure then prints the case's name.
void PrintTo(const SortCase &c, std::ostream *os) { *os << c.name; }

class SortElements : public testing::TestWithParam<SortCase>
{};

TEST_P(SortElements, YieldsAscendingOrder)
{
  // Sorted in a copy, since GetParam gives a const reference.
  std::vector<int> v = GetParam().values;
  sort_elements(v.data(), int(v.size()), sizeof(int), cmp_int);
  EXPECT_EQ(v, sorted_copy(GetParam().values));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SortElements,
  testing::Values(SortCase{"sorted", {1, 2, 3, 4, 5, 6, 7, 8}}, SortCase{"reversed", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
    SortCase{"equal", {4, 4, 4, 4, 4, 4, 4}}, SortCase{"two", {2, 1}}, SortCase{"dups", {3, 1, 3, 1, 2, 2, 3, 1}},
    SortCase{"shuffled", lcg_values(1000)}),
  [](const testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

TEST(SortElements, DegenerateCallsChangeNothing)
{
  // Descending on purpose: a sort that ran would change the order.
  std::vector<int> v = {3, 2, 1};
  calls = 0;
  sort_elements(v.data(), 1, sizeof(int), cmp_int);
  sort_elements(v.data(), 0, sizeof(int), cmp_int);
  sort_elements(v.data(), 3, 0, cmp_int);
  sort_elements(nullptr, 3, sizeof(int), cmp_int);
  sort_elements(v.data(), 3, sizeof(int), nullptr);
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
  // Zero calls show that the guards return before comparing anything.
  EXPECT_EQ(calls, 0);
}

// The sizes go 4, 16, 4. The last sort runs with a buffer grown for 16-byte elements and must
// still step and copy by 4.
TEST(SortElements, WiderElementsAfterNarrowOnesAndBack)
{
  std::vector<int> narrow = {5, 3, 9, 1};
  sort_elements(narrow.data(), 4, sizeof(int), cmp_int);
  std::vector<Wide> wide = {{7, 70}, {2, 20}, {9, 90}, {1, 10}, {5, 50}};
  sort_elements(wide.data(), int(wide.size()), sizeof(Wide), cmp_wide);
  for (size_t i = 0; i < wide.size(); i++)
  {
    EXPECT_EQ(wide[i].payload, wide[i].key * 10) << "elements move whole";
    if (i)
    {
      // Strictly less holds because the keys are distinct.
      EXPECT_LT(wide[i - 1].key, wide[i].key);
    }
  }
  std::vector<int> again = {4, 2, 8, 6};
  sort_elements(again.data(), 4, sizeof(int), cmp_int);
  EXPECT_EQ(again, (std::vector<int>{2, 4, 6, 8}));
}

TEST(BinSearch, FindsEveryElementAndRejectsGaps)
{
  std::vector<int> v = {10, 20, 30, 40, 50, 60, 70};
  for (int x : v)
  {
    int *hit = (int *)bin_search(&x, v.data(), int(v.size()), sizeof(int), cmp_int);
    ASSERT_NE(hit, nullptr) << x;
    EXPECT_EQ(*hit, x);
  }
  // For 35 the range narrows from 0..6 to 0..3, 1..3 and 2..3, where the neighbours 30 and 40
  // leave no match.
  for (int x : {15, 35, 65})
    EXPECT_EQ(bin_search(&x, v.data(), int(v.size()), sizeof(int), cmp_int), nullptr) << x;
}

TEST(BinSearch, OutsideTheRangeStopsEarly)
{
  std::vector<int> v = {10, 20, 30, 40};
  int below = 5, above = 99;
  calls = 0;
  EXPECT_EQ(bin_search(&below, v.data(), 4, sizeof(int), cmp_int), nullptr);
  // A key below the first element is settled by one comparison; one above the last needs a second,
  // with the last element.
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(bin_search(&above, v.data(), 4, sizeof(int), cmp_int), nullptr);
  EXPECT_EQ(calls, 2);
}

TEST(BinSearch, OneElementNullsAndBytewise)
{
  int one = 7, key = 7, other = 8;
  EXPECT_EQ(bin_search(&key, &one, 1, sizeof(int), cmp_int), &one);
  EXPECT_EQ(bin_search(&other, &one, 1, sizeof(int), cmp_int), nullptr);
  EXPECT_EQ(bin_search(nullptr, &one, 1, sizeof(int), cmp_int), nullptr);
  EXPECT_EQ(bin_search(&key, nullptr, 1, sizeof(int), cmp_int), nullptr);
  EXPECT_EQ(bin_search(&key, &one, 0, sizeof(int), cmp_int), nullptr);
  // Without a compare function the search goes through the bytes in order, so the array need not
  // be sorted and the first of the two sevens is found.
  std::vector<int> unsorted = {9, 7, 3, 7};
  EXPECT_EQ(bin_search(&key, unsorted.data(), 4, sizeof(int), nullptr), &unsorted[1]);
  EXPECT_EQ(bin_search(&other, unsorted.data(), 4, sizeof(int), nullptr), nullptr);
}
