// The watch over the main thread, from a thread of its own: SIGTERM and SIGINT ask the main thread to
// end, and end the process when it does not within moments (a second signal at once); a step of the
// main thread that runs for seconds is reported once, with the script line it runs when a script
// system answers the watchdog's probe.
#pragma once

// Installs the signal handlers and starts the watching thread; the next calls do nothing.
void start_watchdog();
// The main thread begins a new step (a work-cycle pass, a start-up module).
void watchdog_beat();
// The termination signal that came (SIGTERM, SIGINT), 0 while none did; the main thread ends itself.
int watchdog_end_signal();

// A probe is called on the watching thread when a step has run too long. It asks its script system,
// without waiting, to call watchdog_report_stall from the main thread where its script runs.
void watchdog_add_probe(void (*probe)());
// From the main thread, on a probe's request: the running script's source and line. Only the first
// report of a stalled step is printed.
void watchdog_report_stall(const char *source, int line);

// For tests: the seconds after which a step counts as stalled (5 by default).
void watchdog_set_stall_seconds(double seconds);
