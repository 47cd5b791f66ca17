// Tests of the running game: "-autotest:<file.nut>" runs a Squirrel script beside the game. Its
// `autotest_step(dt)` runs after every act step (also paused), and the table `autotest` lets it push
// input as SDL events, read the presented frame back, hold the game's thread, log and quit; it sees
// the game's whole script API. For the benchmarks it also hands over the act-step and frame times,
// the monotonic clock, when the last loading screen began and the resident memory; for the tyre
// tracks, the finished strips and where their darkest marks lie; the places of the level's loose
// physical objects.
// "-autotest-log:<file>" names the log (standard output otherwise); "-autotest-seed:<n>" starts the
// shared random generator at n, so that a run's random choices (the traffic) repeat;
// "-autotest-onestep" draws a frame after every act step, so that what lasts a moment shows;
// "-autotest-steps:<n>" draws one after at most n, so that pushed input acts at the same pace on a
// loaded machine.
#pragma once
#include "gameOptions.h"

// After start-up, before the first pass: runs the script when the option names one. A script that
// does not open is the fatal error.
void start_autotest(const CommandLine &cmd);
// Right after the generator's start-up seed: the seed the option gives, if any.
void seed_autotest_random(const CommandLine &cmd);
