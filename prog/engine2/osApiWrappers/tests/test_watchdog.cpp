#include <osApiWrappers/mvu_watchdog.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<int> probes_asked{0};
void count_probe() { probes_asked++; }

int count_of(const std::string &text, const std::string &part)
{
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    n++;
  return n;
}

[[noreturn]] void stay_stuck()
{
  for (;;)
    sleep(1); // a signal's handler breaks the sleep; the loop takes it up again
}

class Watchdog : public ::testing::Test
{
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
} // namespace

TEST_F(Watchdog, ATermSignalEndsAMainThreadThatNeverLooks)
{
  EXPECT_EXIT(
    {
      start_watchdog();
      raise(SIGTERM);
      stay_stuck();
    },
    ::testing::ExitedWithCode(128 + SIGTERM), "did not end within");
}

TEST_F(Watchdog, ASecondSignalEndsAtOnce)
{
  EXPECT_EXIT(
    {
      start_watchdog();
      raise(SIGTERM);
      raise(SIGINT); // the second one's code: the watchdog, later, would give the first one's
      stay_stuck();
    },
    ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(Watchdog, TheSignalIsShownToTheMainThread)
{
  EXPECT_EXIT(
    {
      start_watchdog();
      if (watchdog_end_signal() != 0)
        _exit(1);
      raise(SIGINT);
      _exit(watchdog_end_signal() == SIGINT ? 7 : 1);
    },
    ::testing::ExitedWithCode(7), "");
}

// A step that runs too long is reported once, with the script line a probe's answer names; an answer
// that comes after the step ended is not.
TEST_F(Watchdog, AStalledStepIsReportedOnceWithTheProbedLine)
{
  watchdog_add_probe(count_probe);
  watchdog_set_stall_seconds(0.2);
  start_watchdog();
  ::testing::internal::CaptureStderr();
  watchdog_beat();
  for (int i = 0; i < 500 && probes_asked == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  watchdog_report_stall("scripts/stuck.nut", 7);
  watchdog_report_stall("scripts/stuck.nut", 8);
  watchdog_beat();
  watchdog_report_stall("scripts/late.nut", 9);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  watchdog_beat(); // the steps go on: nothing more to report
  watchdog_set_stall_seconds(5);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(probes_asked, 1);
  EXPECT_EQ(count_of(err, "one step has run"), 1) << err;
  EXPECT_EQ(count_of(err, "in scripts/stuck.nut line 7"), 1) << err;
  EXPECT_EQ(count_of(err, "late.nut"), 0) << err;
}
