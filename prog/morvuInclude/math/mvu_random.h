// The engine's shared random generator: one linear congruential state for the process,
// state = state * 1103515245 + 12345 in 32-bit unsigned arithmetic.
#pragma once
#include <stdint.h>

extern uint32_t random_seed;
// The generator's value 0..32767 after one step.
int engine_rand();
