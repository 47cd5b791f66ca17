// The one way a stream fails: a fatal error with the stream's literal exception text.
#pragma once
#include <debug/mvu_fatal.h>

[[noreturn]] inline void io_fail(const char *unit, int line, const char *text)
{
  set_fatal_location(unit, line);
  fatal_error("%s", text);
  __builtin_unreachable();
}
