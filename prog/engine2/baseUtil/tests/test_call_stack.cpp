/*
 * Checks the capture of return addresses and their rendering as text, then the lookup of a loaded
 * module by its path. The tests capture through call_stack_probe, whose known name shows which
 * frame came first.
 */
#include <debug/mvu_callStack.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace
{
void *const NO_FRAME = reinterpret_cast<void *>(~uintptr_t(0));
}

// Kept out of line and exported, so the frame has a name to find.
__attribute__((noinline)) void call_stack_probe(void **frames, int count, int skip)
{
  capture_call_stack(frames, count, skip);
  // A statement after the call keeps it from becoming a tail call, which would take the probe's
  // own frame off the stack.
  asm volatile("" ::: "memory");
}

TEST(CallStack, UnfilledFramesHoldAllBitsSet)
{
  void *frames[CALL_STACK_FRAMES];
  call_stack_probe(frames, 3, 0);
  EXPECT_NE(frames[0], NO_FRAME);
  void *many[200];
  call_stack_probe(many, 200, 0);
  int n = 0;
  while (n < 200 && many[n] != NO_FRAME)
    n++;
  // The array must be larger than the real depth, or there would be no unfilled tail to check.
  ASSERT_LT(n, 200);
  for (int i = n; i < 200; i++)
    EXPECT_EQ(many[i], NO_FRAME);
}

TEST(CallStack, FirstFrameIsTheCapturingFunction)
{
  void *frames[4];
  call_stack_probe(frames, 4, 0);
  std::string text = format_call_stack(frames, 4);
  EXPECT_THAT(text, MatchesRegex("Call stack \\(4 frames\\):\n  0x[0-9a-f]+ [^\n]*capture_call_stack\\(void\\*\\*, int, int\\)  \\+[0-9]+/[0-9]+\n.*"));
  EXPECT_THAT(text, HasSubstr("call_stack_probe(void**, int, int)"));
}

TEST(CallStack, SkipDropsInnermostFrames)
{
  void *frames[4];
  // A skip of 1 drops capture_call_stack itself, so frame 0 is the probe.
  call_stack_probe(frames, 4, 1);
  EXPECT_THAT(std::string(format_call_stack(frames, 1)), HasSubstr(" call_stack_probe(void**, int, int)  +"));
}

TEST(CallStack, FormatCountsFramesBeforeTheFirstGap)
{
  // The gap at index 2 ends the list, so 0x30 is neither counted nor printed.
  void *frames[5] = {reinterpret_cast<void *>(0x10), reinterpret_cast<void *>(0x20), NO_FRAME, reinterpret_cast<void *>(0x30),
    NO_FRAME};
  EXPECT_EQ(std::string(format_call_stack(frames, 5)), "Call stack (2 frames):\n  0x10 --unknown--\n  0x20 --unknown--\n");
  EXPECT_EQ(std::string(format_call_stack(frames, 0)), "Call stack (0 frames):\n");
}

TEST(CallStack, ModuleNamePrefixesTheSymbol)
{
  void *frames[1];
  call_stack_probe(frames, 1, 1);
  EXPECT_THAT(std::string(format_call_stack(frames, 1)), HasSubstr(" baseUtil_tests! call_stack_probe"));
}

TEST(CallStack, InitSymbolsSucceeds) { EXPECT_TRUE(init_debug_symbols(false)); }

TEST(ModuleSymbols, FoundByPathAmongLoadedModules)
{
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  ASSERT_GT(n, 0);
  path[n] = '\0';
  EXPECT_TRUE(load_module_symbols(path, 0, 0));
  EXPECT_FALSE(load_module_symbols("/no/such/module.so", 0, 0));
  EXPECT_FALSE(load_module_symbols(nullptr, 0, 0));
  // A base other than 0 is accepted without a search, so even a path that is not loaded succeeds.
  EXPECT_TRUE(load_module_symbols("/any/module.so", 0x400000, 4096));
}
