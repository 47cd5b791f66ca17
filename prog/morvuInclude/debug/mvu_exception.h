// The report of processor exceptions that nobody handles (with registers and call stack, exit
// code 2), and the floating-point exception switch whose unmasked exceptions end up there.
#pragma once

struct EXCEPTION_POINTERS;

// Makes top_level_exception_filter the process's filter; each thread that wants its stack overflow
// reported calls it once (the program entry, each input polling thread).
void install_exception_filter();
// Reports a known exception code and ends the process with exit code 2; any other code answers -1.
long top_level_exception_filter(EXCEPTION_POINTERS *pointers);
// The report text of an exception on the named thread (null: "n/a"); false for a code not reported.
bool format_exception_report(char *buffer, int size, const char *thread_name, const EXCEPTION_POINTERS *pointers);

// Unmasks (true) the invalid-operation, divide-by-zero and overflow exceptions, or masks all (false).
void set_fpu_exceptions(bool on);
// Clears the floating-point status and applies the remembered choice.
void reset_fpu();
