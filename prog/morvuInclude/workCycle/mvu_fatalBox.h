// The display hook of fatal errors (a message box with the message and the call stack; in full
// screen the modules are terminated first) and the start-up helpers of the program entry: the
// shared random generator's start value and the case tables.
#pragma once
#include <math/mvu_random.h>
#include <stdint.h>

void fatal_error_box(const char *caption, const char *message, const char *call_stack);
// Set by the program entry for the option "quiet": no box is shown.
extern bool fatal_box_quiet;

// The low 32 bits of the time-stamp counter, then the math tables.
void init_random_seed();
// The case tables, before the search folders are registered.
void init_early_startup();
