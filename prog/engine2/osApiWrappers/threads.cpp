/*
 * Maps sleeping and ending the process onto Win32 calls.
 */
#include <osApiWrappers/mvu_threads.h>
#include <win32/w32_process.h>

// Clamped, because a negative number cast to DWORD would wait for weeks or for ever; TRUE lets
// queued APCs run and end the sleep early.
void sleep_msec(int milliseconds) { SleepEx(milliseconds < 0 ? 0 : DWORD(milliseconds), TRUE); }

void terminate_process(int code) { TerminateProcess(GetCurrentProcess(), DWORD(code)); }
