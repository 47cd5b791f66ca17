/*
 * Checks how calibration samples become tick rates, that calibration happens once, and the sign of
 * elapsed times. The first test feeds made-up samples to the conversion and so does not depend on
 * the machine; the others read the real counter.
 */
#include "../cpuTimer_local.h"
#include <gtest/gtest.h>
#include <osApiWrappers/mvu_timer.h>

TEST(CpuTimer, RatesFromCalibrationSamples)
{
  struct Case
  {
    uint64_t ticks;
    int64_t nanoseconds;
    int perUsec, perMsec;
  } cases[] = {
    {900000000ull, 300000000, 3000, 3000000},      // 3 GHz over 0.3 s
    {900000000ull, 300000001, 2999, 2999999},      // truncated toward zero
    {100ull, 300000000, 1, 1},                     // a counter slower than 1 per microsecond
    {0ull, 300000000, 1, 1},
    {1000ull, 0, 1, 1},                            // no time passed: the rates stay 1
  };
  for (const Case &c : cases)
  {
    // Both clocks start from a nonzero value, so only differences may count. 900000000 ticks in
    // 0.3 s are 3000000000 per second, hence 3000 per microsecond and 3000000 per millisecond.
    CpuRates rates = cpu_rates_from_samples(5, 5 + c.ticks, 1000, 1000 + c.nanoseconds, 1000000000);
    EXPECT_EQ(rates.ticksPerUsec, c.perUsec) << c.ticks << " ticks in " << c.nanoseconds << " ns";
    EXPECT_EQ(rates.ticksPerMsec, c.perMsec) << c.ticks << " ticks in " << c.nanoseconds << " ns";
  }
}

TEST(CpuTimer, CalibratesOnceAndCountsFromThere)
{
  // Holds only while nothing else in this process has called init_cpu_timer.
  EXPECT_EQ(cpu_ticks_per_usec(), 1);
  EXPECT_EQ(cpu_ticks_per_msec(), 1);
  init_cpu_timer();
  int per_usec = cpu_ticks_per_usec(), per_msec = cpu_ticks_per_msec();
  EXPECT_GE(per_usec, 1);
  EXPECT_GE(per_msec, per_usec);
  int64_t now = getCurTime();
  EXPECT_GE(now, 0);
  init_cpu_timer(); // no second calibration: the clock keeps its zero and its rates
  EXPECT_EQ(cpu_ticks_per_usec(), per_usec);
  EXPECT_EQ(cpu_ticks_per_msec(), per_msec);
  EXPECT_GE(getCurTime(), now);
}

TEST(CpuTimer, ElapsedTimeOfALaterStartIsNegative)
{
  uint64_t start = cpu_ticks();
  EXPECT_GE(usec_since(start), 0);
  // A start that lies ahead must give a negative time, not a huge value from unsigned wraparound.
  EXPECT_LT(usec_since(cpu_ticks() + 1000000000000ull), 0);
}
