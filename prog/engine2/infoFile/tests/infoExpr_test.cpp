// Integer expressions of info-file values.
#include <infoFile/mvu_infoFile.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ExprCase
{
  const char *text;
  int value;
};

class InfoExprValues : public testing::TestWithParam<ExprCase>
{};

TEST_P(InfoExprValues, Evaluate)
{
  // Starting from true shows that evaluate clears the flag itself when the text fits.
  bool tooLong = true;
  EXPECT_EQ(InfoExpr::evaluate(GetParam().text, &tooLong), GetParam().value) << GetParam().text;
  EXPECT_FALSE(tooLong);
}

// A leading sign takes in the whole sum after it: "-2+3" is -(2+3) = -5, and "~0|1" is ~(0|1) =
// -2. An operator short of an operand uses the other one twice, so "3+" is 3+3 = 6 and "*3" is 9.
// Overflow wraps to the lowest int, and division or remainder by zero gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, InfoExprValues,
  testing::Values(ExprCase{"", 0}, ExprCase{"42", 42}, ExprCase{"2 * (3 + 4)", 14}, ExprCase{"0x1F", 31},
    ExprCase{"0 X1f", 31}, ExprCase{"$ff", 255}, ExprCase{"#101", 5}, ExprCase{"010", 8}, ExprCase{"08", 0},
    ExprCase{"7 / 0", 0}, ExprCase{"7 % 0", 0}, ExprCase{"-2+3", -5}, ExprCase{"~0|1", -2}, ExprCase{"3+", 6},
    ExprCase{"+4", 4}, ExprCase{"2x3", 6}, ExprCase{"2 * 3 + 4", 10}, ExprCase{"2 + 3 * 4", 14},
    ExprCase{"10 - 4 - 3", 3}, ExprCase{"100 / 10 / 5", 2}, ExprCase{"17 % 5", 2}, ExprCase{"6 & 3 | 8", 10},
    ExprCase{"6 ^ 3", 5}, ExprCase{"1 | 2 & 3", 3}, ExprCase{"(1+2", 3}, ExprCase{"(1+2 )*2", 6},
    ExprCase{"5 ; five", 5}, ExprCase{"\t5", 0}, ExprCase{"$", 0}, ExprCase{"#", 0}, ExprCase{"4294967295", -1},
    ExprCase{"2147483647 + 1", -2147483647 - 1}, ExprCase{"0x80000000 / -1", -2147483647 - 1},
    ExprCase{"0x80000000 % -1", 0}, ExprCase{"-", 0}, ExprCase{"*3", 9}));

// Every number and operator is one program item; the program has room for 40.
TEST(InfoExprLimits, ProgramRoomIsChecked)
{
  // Twenty numbers and nineteen additions make 39 items worth 20. One more "+" is the 40th and
  // still fits; "+1" brings 41 and is refused with 0.
  std::string items39 = "1";
  for (int k = 0; k < 19; k++)
    items39 += "+1";
  bool tooLong = true;
  EXPECT_EQ(InfoExpr::evaluate(items39.c_str(), &tooLong), 20);
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(InfoExpr::evaluate((items39 + "+").c_str(), &tooLong), 40); // the last "+" adds 20 to itself
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(InfoExpr::evaluate((items39 + "+1").c_str(), &tooLong), 0);
  EXPECT_TRUE(tooLong);
  EXPECT_EQ(InfoExpr::evaluate((items39 + "+1").c_str()), 0);
}
} // namespace
