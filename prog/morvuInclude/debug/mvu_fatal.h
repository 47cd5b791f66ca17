// Fatal errors: the system's one way to fail. A site sets its location and calls fatal_error;
// the report goes to "fatalerr" and the display hook, and the process ends. The handler that
// finishes a report is replaceable, so tests can turn fatal errors into C++ exceptions.
#pragma once
#include <debug/mvu_sourceUnit.h>

// Remembers the location that prefixes the next fatal message; ignored for a null file or a
// negative line. Leading '.', '/' and '\' of the file name are skipped.
void set_fatal_location(const char *file, int line);

// Report and end the process with exit code 1. "%~" extensions are accepted in the format.
[[noreturn]] void fatal_error(const char *format, ...);
// The same report, exit code -1; used by the lowest layers.
[[noreturn]] void fatal_error_no_callbacks(const char *format, ...);

// Runs the pre-exit callbacks (not for code -1), deletes the marker "running" from the working
// folder and ends the process at once.
[[noreturn]] void exit_program(int code);
// A callback for exit_program, run last added first; at most 8 (further ones are ignored).
void add_pre_exit_callback(void (*callback)());

#define MVU_FATAL(...) (set_fatal_location(MVU_SOURCE_UNIT, __LINE__), fatal_error(__VA_ARGS__))

// Finishes a fatal report. The default handler writes "fatalerr", appends the call stack, calls the
// display hook and exits with exit_code. A handler that returns lets the default finish the job;
// one that throws ends the fatal path (the next fatal error is reported afresh).
typedef void (*FatalHandler)(const char *message, int exit_code);
// Installs a handler (null: the default) and returns the previous one.
FatalHandler set_fatal_handler(FatalHandler handler);

// Display hook: (caption, message, call-stack text); null at start.
typedef void (*FatalDisplayHook)(const char *caption, const char *message, const char *call_stack);
void set_fatal_display_hook(FatalDisplayHook hook);
FatalDisplayHook get_fatal_display_hook();

// Context hook: appends context lines to a fatal report, returns the characters written.
typedef int (*FatalContextHook)(char *buffer, int space);
void set_fatal_context_hook(FatalContextHook hook);

// Context lines shown in every fatal report (at most 16; further pushes are ignored).
void push_fatal_context(const char *text);
void pop_fatal_context();
