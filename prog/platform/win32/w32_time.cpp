// The performance counter: CLOCK_MONOTONIC in nanoseconds.
#include <time.h>
#include <win32/w32_time.h>

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency)
{
  frequency->QuadPart = 1000000000;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER *counter)
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened before multiplying so the product is formed in 64 bits: 3 s and 250 ns give
  // 3000000250.
  counter->QuadPart = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  return TRUE;
}
