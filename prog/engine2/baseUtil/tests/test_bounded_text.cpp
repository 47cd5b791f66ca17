/*
 * Pins down how a TextCursor moves through a fixed buffer: text is appended at its pointer, the
 * space shrinks by the bytes written, and a cut leaves a terminated text with the space at 0. From
 * then on further text is ignored, which lets callers chain appends without checking each one.
 */
#include <util/mvu_boundedText.h>
#include <gtest/gtest.h>
#include <string.h>

TEST(BoundedPrintf, AppendsAndAdvances)
{
  char buffer[16];
  TextCursor out = {buffer, sizeof(buffer)};
  EXPECT_EQ(bounded_printf(out, "%d-", 12), 3);
  EXPECT_EQ(bounded_printf(out, "%s", "ab"), 2);
  EXPECT_STREQ(buffer, "12-ab");
  EXPECT_EQ(out.p, buffer + 5);
  EXPECT_EQ(out.space, 11);
}

TEST(BoundedPrintf, CutsAtTheLastByteAndIgnoresFurtherText)
{
  char buffer[8];
  TextCursor out = {buffer, sizeof(buffer)};
  EXPECT_EQ(bounded_printf(out, "%s", "0123456789"), 7);
  EXPECT_STREQ(buffer, "0123456");
  EXPECT_EQ(out.space, 0);
  EXPECT_EQ(bounded_printf(out, "more"), 0);
  EXPECT_STREQ(buffer, "0123456");
}

TEST(BoundedPrintf, TextThatJustFitsKeepsTheTerminatorsByte)
{
  char buffer[8];
  TextCursor out = {buffer, sizeof(buffer)};
  EXPECT_EQ(bounded_printf(out, "%s", "0123456"), 7);
  EXPECT_EQ(out.space, 1);
  EXPECT_STREQ(buffer, "0123456");
  // The one byte left belongs to the terminator, so "x" is cut to nothing and the space drops from
  // 1 to 0.
  EXPECT_EQ(bounded_printf(out, "x"), 0);
  EXPECT_EQ(out.space, 0);
  EXPECT_STREQ(buffer, "0123456");
}

struct AppendCase
{
  int space;
  const char *bytes;
  int length;
  const char *result;
  int spaceAfter;
};

class BoundedAppend : public ::testing::TestWithParam<AppendCase>
{
};

TEST_P(BoundedAppend, CopiesWhatFits)
{
  char buffer[32];
  // The filler makes a missing terminator show up in the comparison.
  memset(buffer, '#', sizeof(buffer));
  buffer[0] = '\0';
  TextCursor out = {buffer, GetParam().space};
  bounded_append(out, GetParam().bytes, GetParam().length);
  EXPECT_STREQ(buffer, GetParam().result);
  EXPECT_EQ(out.space, GetParam().spaceAfter);
  EXPECT_EQ(out.p, buffer + strlen(GetParam().result));
}

// Three bytes need a space of 4; with 3 the terminator takes the place of "c".
INSTANTIATE_TEST_SUITE_P(Cases, BoundedAppend,
  ::testing::Values(AppendCase{10, "abc", 3, "abc", 7}, AppendCase{4, "abc", 3, "abc", 1}, AppendCase{3, "abc", 3, "ab", 0},
    AppendCase{1, "abc", 3, "", 0}));

TEST(BoundedAppendFull, NoSpaceIgnoresBytes)
{
  char buffer[4] = "xy";
  TextCursor out = {buffer + 2, 0};
  bounded_append(out, "abc", 3);
  EXPECT_STREQ(buffer, "xy");
}
