/*
 * Turns time-stamp counter ticks into microseconds and milliseconds. init_cpu_timer measures the
 * tick rate once against the performance counter, over a busy wait of about 0.3 seconds, and sets
 * the zero point of getCurTime. Until then both rates are 1 and the results are raw ticks.
 */
#include "cpuTimer_local.h"
#include <osApiWrappers/mvu_timer.h>
#include <win32/w32_time.h>

namespace
{
int ticks_per_usec = 1;
int ticks_per_msec = 1;
uint64_t base_ticks = 0;
bool calibrated = false;

int rate_of(uint64_t ticks, double units)
{
  // Negated so that a NaN, from a zero span over a zero frequency, ends here too.
  if (!(units > 0))
    return 1;
  double rate = double(int64_t(ticks)) / units;
  // The rate is a divisor, so it must not be 0. For example, 900000000 ticks over 300000
  // microseconds give 3000.
  return rate < 1 ? 1 : rate > 2147483647.0 ? 2147483647 : int(rate);
}
} // namespace

CpuRates cpu_rates_from_samples(uint64_t t0, uint64_t t1, int64_t q0, int64_t q2, int64_t frequency)
{
  double seconds = double(q2 - q0) / double(frequency);
  return {rate_of(t1 - t0, seconds * 1000000.0), rate_of(t1 - t0, seconds * 1000.0)};
}

uint64_t cpu_ticks() { return __rdtsc(); }

int64_t usec_since(uint64_t start_ticks) { return int64_t(cpu_ticks() - start_ticks) / ticks_per_usec; }

int64_t getCurTime() { return int64_t(cpu_ticks() - base_ticks) / ticks_per_msec; }

void init_cpu_timer()
{
  if (calibrated)
    return;
  calibrated = true;
  LARGE_INTEGER frequency, q0, q1, q;
  QueryPerformanceFrequency(&frequency);
  uint64_t t0 = cpu_ticks();
  QueryPerformanceCounter(&q0);
  QueryPerformanceCounter(&q1);
  int64_t target = q1.QuadPart + int64_t(double(frequency.QuadPart) * 0.3);
  do
    QueryPerformanceCounter(&q);
  while (q.QuadPart < target);
  uint64_t t1 = cpu_ticks();
  QueryPerformanceCounter(&q);
  CpuRates rates = cpu_rates_from_samples(t0, t1, q0.QuadPart, q.QuadPart, frequency.QuadPart);
  ticks_per_usec = rates.ticksPerUsec;
  ticks_per_msec = rates.ticksPerMsec;
  base_ticks = cpu_ticks();
}

int cpu_ticks_per_usec() { return ticks_per_usec; }
int cpu_ticks_per_msec() { return ticks_per_msec; }
