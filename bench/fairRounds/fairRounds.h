// The main of a benchmark program that sets our code against a peer: every benchmark runs in several
// rounds interleaved with the others (in random order), and the program prints per benchmark the
// median, minimum and maximum time of its rounds (CPU time for one thread, real time for more), then
// our median over the peer's for each pair.
// Linked before Google Benchmark's own main, whose place it takes; its flags still override.
#pragma once
#include <string>

// Declares a pair by the benchmark names as printed; returns true, for a static initializer.
bool fair_compare(std::string ours, std::string peer);
// Runs the benchmarks in phases, one per filter in the order declared (rounds interleave within a
// phase), unless the command line gives a filter of its own.
bool fair_phase(std::string filter);
