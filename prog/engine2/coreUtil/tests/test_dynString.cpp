/*
 * Checks DynString's text together with its count, which includes the terminator, and its return
 * values: insertChars and the plain appends give the position of the new text, the formatted forms
 * its length. TestAllocator shows how often storage was requested and makes the terminator's
 * allocation fail on demand. Strings that were never written are tried throughout, as they hold no
 * storage yet must read as "".
 */
#include "testAllocator.h"
#include <gtest/gtest.h>
#include <string>
#include <util/mvu_string.h>

TEST(DynString, FirstAppendCreatesTheTerminator)
{
  TestAllocator allocator;
  DynString s(&allocator);
  EXPECT_STREQ(s.str(), "");
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.append("abc"), 0);
  EXPECT_EQ(s.count, 4);
  // Only the terminator's byte goes through realloc; room for the three characters is obtained by
  // the insert path.
  EXPECT_EQ(allocator.reallocs, 1); // the 1-byte terminator
  EXPECT_STREQ(s.str(), "abc");
  // A null text adds nothing and returns the current length, while appendChars with null adds that
  // many spaces.
  EXPECT_EQ(s.append(nullptr), 3);
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.appendChars(nullptr, 3), 3);
  EXPECT_STREQ(s.str(), "abc   ");
}

TEST(DynString, TerminatorStepFailsWhenReallocFails)
{
  TestAllocator allocator;
  allocator.failRealloc = true;
  DynString s(&allocator);
  // Without a terminator nothing can be inserted, so the string stays empty and without storage.
  EXPECT_EQ(s.append("x"), -1);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.data, nullptr);
}

TEST(DynString, InsertPositions)
{
  struct Case
  {
    int position;
    const char *expected;
    int result;
  } cases[] = {{0, "XYhello", 0}, {2, "heXYllo", 2}, {-5, "XYhello", 0}, {5, "helloXY", 5}, {99, "helloXY", 5}};
  for (const Case &c : cases)
  {
    DynString s("hello");
    EXPECT_EQ(s.insertChars(c.position, "XY", 2), c.result) << c.position;
    EXPECT_STREQ(s.str(), c.expected) << c.position;
    // Five characters, two inserted and the terminator.
    EXPECT_EQ(s.count, 8);
  }
}

TEST(DynString, PrintfFitsTheReserveAndShrinks)
{
  TestAllocator allocator;
  DynString s(&allocator);
  EXPECT_EQ(s.printf(32, "%d", 7), 1);
  EXPECT_EQ(s.count, 2);
  EXPECT_STREQ(s.str(), "7");
  EXPECT_EQ(allocator.shrinks, 1);
  EXPECT_EQ(size_t(s.capacity), allocator.getSize(s.data)); // whatever the block kept
}

TEST(DynString, PrintfLongerThanTheReserveFormatsAgain)
{
  std::string expected(300, 'q');
  TestAllocator allocator;
  DynString s(&allocator);
  EXPECT_EQ(s.printf(8, "%s!", expected.c_str()), 301);
  // One realloc for the reserve of 8, and one for the full size found by the first pass.
  EXPECT_EQ(allocator.reallocs, 2);
  EXPECT_EQ(allocator.lastReallocSize, 302u); // exactly the text and its terminator
  expected += "!";
  EXPECT_EQ(s.str(), expected);
  EXPECT_EQ(s.count, 302);
  EXPECT_GE(s.capacity, 302);
  EXPECT_EQ(s.printf(8, "%s", "again"), 5); // replaces the contents
  EXPECT_STREQ(s.str(), "again");
}

TEST(DynString, PrintfExpandsTheEngineExtensions)
{
  DynString s;
  // The extension takes two doubles from the argument list and writes them as a pair.
  EXPECT_GT(s.printf(8, "p=%~p2", 1.5, 2.0), 0);
  EXPECT_STREQ(s.str(), "p=(1.500000, 2.000000)");
}

TEST(DynString, AppendAndInsertFormatted)
{
  DynString s("path");
  // 8 is the length of "/file_12", not the position 4 where it was added.
  EXPECT_EQ(s.appendPrintf(8, "/%s_%d", "file", 12), 8);
  EXPECT_STREQ(s.str(), "path/file_12");
  EXPECT_EQ(s.appendPrintf(8, "%s", ""), 0);
  EXPECT_STREQ(s.str(), "path/file_12");
  DynString empty;
  EXPECT_EQ(empty.appendPrintf(128, "%03d", 5), 3);
  EXPECT_STREQ(empty.str(), "005");
}

namespace
{
// insertVPrintf takes a va_list, so a variadic wrapper is needed to call it with plain arguments.
// The reserve of 4 is smaller than the longer text below.
int insert_printf(DynString &s, int position, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  int n = s.insertVPrintf(position, 4, format, args);
  va_end(args);
  return n;
}
} // namespace

TEST(DynString, InsertFormattedAtAPosition)
{
  DynString s("a.blk");
  EXPECT_EQ(insert_printf(s, 1, "_%s_%d", "level", 42), 9);
  EXPECT_STREQ(s.str(), "a_level_42.blk");
  EXPECT_EQ(insert_printf(s, 0, "%s", ""), 0);
  EXPECT_STREQ(s.str(), "a_level_42.blk");
}

TEST(DynString, ConcatenationCopyAndConversions)
{
  TestAllocator allocator;
  DynString a("Data\\Config\\", &allocator), b("A.BLK");
  DynString sum = a + b;
  // The sum takes the left operand's allocator, not the right one's.
  EXPECT_EQ(sum.allocator, &allocator);
  EXPECT_STREQ(sum.str(), "Data\\Config\\A.BLK");
  EXPECT_STREQ((DynString() + b).str(), "A.BLK");
  EXPECT_STREQ((a + DynString()).str(), "Data\\Config\\");
  sum.replaceBackslashes();
  EXPECT_STREQ(sum.str(), "Data/Config/A.BLK");
  EXPECT_STREQ(sum.toLower().str(), "data/config/a.blk");
  DynString copy(sum);
  EXPECT_STREQ(copy.str(), "data/config/a.blk");
  // A copy owns its own block, so changing or freeing one string leaves the other intact.
  EXPECT_NE(copy.data, sum.data);
  copy = b;
  EXPECT_STREQ(copy.str(), "A.BLK");
  // With no storage the loops must not run at all.
  DynString none;
  none.replaceBackslashes();
  none.toLower();
  EXPECT_STREQ(none.str(), "");
}

TEST(DynString, PrefixSuffixAndSearch)
{
  DynString s("config/GameParams.blk");
  EXPECT_TRUE(s.startsWith("config/"));
  EXPECT_TRUE(s.startsWith(""));
  EXPECT_FALSE(s.startsWith("Config/"));
  EXPECT_TRUE(s.endsWith(".blk"));
  EXPECT_TRUE(s.endsWith(""));
  EXPECT_FALSE(s.endsWith(".BLK"));
  // The suffix is 22 characters against the string's 21, so the length test must reject it before
  // comparing.
  EXPECT_FALSE(s.endsWith("xconfig/GameParams.blk"));
  EXPECT_EQ(s.find("Game"), s.str() + 7);
  EXPECT_EQ(s.find("nope"), nullptr);
  const char *other = "a Game b";
  // The result points into the text passed as start, not into s.
  EXPECT_EQ(s.find("Game", other), other + 2);

  DynString empty;
  EXPECT_TRUE(empty.startsWith(""));
  EXPECT_FALSE(empty.startsWith("a"));
  EXPECT_TRUE(empty.endsWith(""));
  EXPECT_FALSE(empty.endsWith("a"));
  EXPECT_EQ(empty.find("x"), nullptr);
  // strstr finds an empty text at the very start, even in an empty string.
  EXPECT_STREQ(empty.find(""), "");
}
