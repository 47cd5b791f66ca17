// The clock reads of the timers against the system's monotonic clock.
#include <benchmark/benchmark.h>
#include <osApiWrappers/mvu_timer.h>
#include <time.h>

namespace
{
// Its constructor runs init_cpu_timer() during static initialisation, so the tick timer is set up
// before a benchmark body reads it.
struct Calibrated
{
  Calibrated() { init_cpu_timer(); }
} calibrated;

void BM_cpu_ticks(benchmark::State &state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(cpu_ticks());
}
BENCHMARK(BM_cpu_ticks);

void BM_usec_since(benchmark::State &state)
{
  uint64_t start = cpu_ticks();
  // The start tick is taken once, so the measured interval keeps growing while each iteration pays
  // for a single usec_since() call.
  for (auto _ : state)
    benchmark::DoNotOptimize(usec_since(start));
}
BENCHMARK(BM_usec_since);

void BM_getCurTime(benchmark::State &state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(getCurTime());
}
BENCHMARK(BM_getCurTime);

void BM_clock_gettime_monotonic(benchmark::State &state)
{
  timespec now;
  for (auto _ : state)
  {
    clock_gettime(CLOCK_MONOTONIC, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_clock_gettime_monotonic);
} // namespace
