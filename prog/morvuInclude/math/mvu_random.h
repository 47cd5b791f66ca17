// The engine's shared random generator: one linear congruential state for the process,
// state = state * 1103515245 + 12345 in 32-bit unsigned arithmetic. Drawing has a state of its own
// under the same rule, so that how many frames fall between the act steps never shifts what the
// world's systems draw.
#pragma once
#include <stdint.h>

extern uint32_t random_seed;
// The generator's value 0..32767 after one step.
int engine_rand();

// The drawing's state and its value 0..32767 after one step; for draws made while a frame is drawn.
extern uint32_t draw_random_seed;
int draw_rand();
