// The display hook of fatal errors (a message box with the message and the call stack; in full
// screen the modules are terminated first) and the start-up helpers of the program entry: the
// shared random generator's start value and the case tables.
#pragma once
#include <stdint.h>

void fatal_error_box(const char *caption, const char *message, const char *call_stack);
// Set by the program entry for the option "quiet": no box is shown.
extern bool fatal_box_quiet;

// The engine's shared linear congruential generator: state = state * 1103515245 + 12345.
extern uint32_t random_seed;
// The generator's value 0..32767 after one step.
int engine_rand();
// The low 32 bits of the time-stamp counter, then the math tables.
void init_random_seed();
// The case tables, before the search folders are registered.
void init_early_startup();
