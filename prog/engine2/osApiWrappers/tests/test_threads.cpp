/*
 * Checks that terminate_process ends with the given code and that sleep_msec returns for zero and
 * negative times.
 */
#include <gtest/gtest.h>
#include <osApiWrappers/mvu_threads.h>

TEST(TerminateProcess, EndsAtOnceWithTheCode)
{
  EXPECT_EXIT(terminate_process(7), ::testing::ExitedWithCode(7), "");
}

TEST(SleepMsec, ReturnsWithNothingQueued)
{
  sleep_msec(0);
  sleep_msec(-5);
  SUCCEED();
}
