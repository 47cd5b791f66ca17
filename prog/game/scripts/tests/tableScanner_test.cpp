// TableScanner: the cheapest visiting order with turn costs, ties to the first order found, and the
// sizes and indices outside the table.
#include <tableScanner.h>
#include <gtest/gtest.h>

namespace
{
std::vector<int> order(const TableScanner &s)
{
  std::vector<int> o;
  for (int i = 0; i < s.size(); i++)
    o.push_back(s.getBest(i));
  return o;
}
const Point3 ahead(0, 0, 1), right(1, 0, 0);
} // namespace

TEST(TableScanner, SizeOneHasTheOneOrder)
{
  TableScanner s;
  ASSERT_TRUE(s.setSize(1));
  s.set(0, 0, 5, ahead, ahead);
  s.scanVariants(ahead, 1);
  EXPECT_EQ(s.getBest(0), 0);
}

TEST(TableScanner, EqualCostsGiveTheFirstOrder)
{
  TableScanner s;
  s.setSize(3);
  for (int r = 0; r <= 3; r++)
    for (int c = 0; c < 3; c++)
      s.set(r, c, 1, ahead, ahead);
  s.scanVariants(ahead, 0);
  EXPECT_EQ(order(s), (std::vector<int>{0, 1, 2}));
}

TEST(TableScanner, CellCostsChooseTheOrder)
{
  // From the start: 0 costs 10, 1 costs 1, 2 costs 10. After 1: 2 is cheap. After 2: 0 is cheap.
  TableScanner s;
  s.setSize(3);
  for (int r = 0; r <= 3; r++)
    for (int c = 0; c < 3; c++)
      s.set(r, c, 10, ahead, ahead);
  s.set(0, 1, 1, ahead, ahead);
  s.set(2, 2, 1, ahead, ahead);
  s.set(3, 0, 1, ahead, ahead);
  s.scanVariants(ahead, 0);
  EXPECT_EQ(order(s), (std::vector<int>{1, 2, 0}));
}

TEST(TableScanner, TurnsCostKTimesOneMinusCos)
{
  // Target 0 lies to the right, target 1 ahead, every edge costs 1. (0, 1) turns right at the start and
  // back ahead after 0: 2 + 2k. (1, 0) goes straight, then turns right: 2 + k.
  TableScanner s;
  s.setSize(2);
  s.set(0, 0, 1, right, right);
  s.set(0, 1, 1, ahead, ahead);
  s.set(1, 1, 1, ahead, ahead);
  s.set(2, 0, 1, right, right);
  s.scanVariants(ahead, 0);
  EXPECT_EQ(order(s), (std::vector<int>{0, 1})); // a tie: the first order found
  s.scanVariants(ahead, 1);
  EXPECT_EQ(order(s), (std::vector<int>{1, 0}));
  EXPECT_EQ(s.getBest(-1), 0); // before the first position: no target
}

TEST(TableScanner, OutsideTheTable)
{
  TableScanner s;
  s.scanVariants(ahead, 1); // never sized
  EXPECT_EQ(s.getBest(0), 0);
  EXPECT_FALSE(s.setSize(-1));
  ASSERT_TRUE(s.setSize(0));
  s.scanVariants(ahead, 1);
  EXPECT_EQ(s.getBest(3), 0);
  ASSERT_TRUE(s.setSize(2));
  EXPECT_FALSE(s.set(3, 0, 1, ahead, ahead));
  EXPECT_FALSE(s.set(0, 2, 1, ahead, ahead));
  EXPECT_FALSE(s.set(-1, 0, 1, ahead, ahead));
  EXPECT_TRUE(s.set(2, 1, 1, ahead, ahead));
  s.scanVariants(ahead, 0);
  EXPECT_EQ(s.getBest(-5), 0);
  EXPECT_EQ(s.getBest(1), 1);
  EXPECT_EQ(s.getBest(7), 1); // past the last target: the last one
}
