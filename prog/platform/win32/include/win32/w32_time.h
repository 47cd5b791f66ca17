// The Windows stand-in: the performance counter (CLOCK_MONOTONIC in nanoseconds) and the
// processor's time-stamp counter.
#pragma once
#include <x86intrin.h>
#include "w32_types.h"

struct LARGE_INTEGER
{
  int64_t QuadPart;
};

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER *counter);
