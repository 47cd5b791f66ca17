// Timers: the processor's time-stamp counter, converted to microseconds and milliseconds with two
// integer rates calibrated once against the performance counter. Reading a clock is one counter
// read and one division; any thread may read after calibration.
#pragma once
#include <stdint.h>

uint64_t cpu_ticks();
// (counter now - start) / ticks per microsecond; negative for a start taken later than now.
int64_t usec_since(uint64_t start_ticks);
// Milliseconds since calibration (callers use the low 32 bits).
int64_t getCurTime();
// Calibrates once over 0.3 s of busy waiting; later calls return at once.
void init_cpu_timer();

// The calibrated rates: 1 before calibration, at least 1 after.
int cpu_ticks_per_usec();
int cpu_ticks_per_msec();
