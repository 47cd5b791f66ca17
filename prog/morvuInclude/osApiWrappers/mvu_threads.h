// Thread and process helpers: the alertable sleep that lets completions of this thread's
// asynchronous reads run, and the immediate end of the process.
#pragma once

void sleep_msec(int milliseconds);
[[noreturn]] void terminate_process(int code);
