// The calibration arithmetic, apart from the clocks so it can be checked with chosen samples.
#pragma once
#include <stdint.h>

struct CpuRates
{
  int ticksPerUsec, ticksPerMsec;
};

// Rates from the time-stamp counter (t0, t1) and the performance counter (q0, q2) read around
// the wait; each rate is at least 1.
CpuRates cpu_rates_from_samples(uint64_t t0, uint64_t t1, int64_t q0, int64_t q2, int64_t frequency);
