// The Windows stand-in: what the debug-help library gives the engine's call-stack reports, over
// backtrace, dladdr and the C++ run-time's demangler. No source lines: dladdr knows none.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Return addresses of the calling thread, innermost first; the first lies in the caller. Returns
// how many were stored.
int w32_back_trace(void **frames, int count);
// Called inside a signal handler: the frames from the interrupted instruction ip outwards.
int w32_back_trace_from(uintptr_t ip, void **frames, int count);
// Loads the unwinder now, so that the first capture inside a signal handler does not.
void w32_prepare_back_trace();

struct W32Symbol
{
  const char *module; // base name of the module, null when unknown
  const char *name; // raw (decorated) symbol name, null when unknown
  uintptr_t address; // the symbol's start
  size_t size;
};
// False when nothing is known of the address.
bool w32_find_symbol(const void *address, W32Symbol &symbol);
// The readable form of a decorated name; false (out untouched) when the name is not decorated.
bool w32_undecorate(const char *name, char *out, size_t size);

// The loaded module whose file path satisfies same (path, module path): its base and size.
bool w32_find_module(const char *path, bool (*same)(const char *, const char *), uintptr_t &base, size_t &size);
