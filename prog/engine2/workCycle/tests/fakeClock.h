// A clock the tests move by hand: 3 ticks per microsecond.
#pragma once
#include <workCycle/mvu_workCycle.h>
#include <stdint.h>

struct FakeClock
{
  static inline uint64_t now = 1000000;
  static uint64_t ticks() { return now; }
  static void advance_usec(uint64_t usec) { now += usec * 3; }
  static void install()
  {
    set_work_cycle_clock(ticks, 3);
    reset_work_cycle_timer();
  }
};
