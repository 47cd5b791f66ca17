/*
 * Checks the stack of context lines that is added to a fatal report: their order, the limit of 16,
 * and the pairing of pushes with pops. The stack is global, so the fixture counts what is still
 * pushed and pops it after each test.
 */
#include <debug/mvu_fatal.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string report() { return mvu::fatal_text_of([] {
  set_fatal_location("ctx.cpp", 1);
  fatal_error("failed");
}); }

// Builds the expected block for a run of numbered lines, both ends included.
std::string context_block(int first, int last)
{
  std::string block = "---fatal context---\n";
  for (int i = first; i <= last; i++)
    block += "line " + std::to_string(i) + "\n";
  return block + "~~~~~~~~~~~~~~~~~~~\n";
}

class FatalContext : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // A test that pops by itself must lower "pushed" as well, so that the count keeps matching the
    // stack.
    for (int i = 0; i < pushed; i++)
      pop_fatal_context();
  }
  void push(int n)
  {
    for (int i = 1; i <= n; i++, pushed++)
      push_fatal_context(("line " + std::to_string(pushed + 1)).c_str());
  }
  int pushed = 0;
};
} // namespace

TEST_F(FatalContext, EmptyStackAddsNothing) { EXPECT_EQ(report(), "ctx.cpp,1:\n    failed"); }

TEST_F(FatalContext, LinesFollowTheMessageOldestFirst)
{
  push(3);
  EXPECT_EQ(report(), "ctx.cpp,1:\n    failed" + context_block(1, 3));
}

TEST_F(FatalContext, SeventeenthPushIsIgnored)
{
  push(17);
  EXPECT_EQ(report(), "ctx.cpp,1:\n    failed" + context_block(1, 16));
}

TEST_F(FatalContext, PopDropsTheNewest)
{
  push(2);
  pop_fatal_context();
  pushed--;
  EXPECT_EQ(report(), "ctx.cpp,1:\n    failed" + context_block(1, 1));
  pop_fatal_context();
  pushed--;
  EXPECT_EQ(report(), "ctx.cpp,1:\n    failed");
}

TEST_F(FatalContext, PopOfARefusedPushKeepsTheLinesInForce)
{
  push(18);
  pop_fatal_context();
  pop_fatal_context();
  pushed -= 2;
  EXPECT_EQ(report(), "ctx.cpp,1:\n    failed" + context_block(1, 16));
  pop_fatal_context();
  pushed--;
  EXPECT_EQ(report(), "ctx.cpp,1:\n    failed" + context_block(1, 15));
}

TEST_F(FatalContext, PushCopiesTheText)
{
  char text[] = "mutable";
  push_fatal_context(text);
  pushed++;
  // Changing the caller's array after the push must not reach the stored line.
  text[0] = 'X';
  EXPECT_THAT(report(), ::testing::HasSubstr("\nmutable\n"));
}

TEST_F(FatalContext, ContextThatDoesNotFitIsCut)
{
  std::string big(5000, 'c');
  push_fatal_context(big.c_str());
  pushed++;
  std::string text = report();
  // The report buffer has 4096 bytes, one of them for the terminator.
  EXPECT_EQ(text.size(), 4095u);
  EXPECT_THAT(text, ::testing::StartsWith("ctx.cpp,1:\n    failed---fatal context---\nccc"));
}
