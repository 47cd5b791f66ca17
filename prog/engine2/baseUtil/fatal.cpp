// The fatal path: one report, one handler that finishes it, then the process ends.
#include <debug/mvu_fatal.h>
#include "fatalFile_local.h"
#include <debug/mvu_callStack.h>
#include <util/mvu_boundedText.h>
#include <util/mvu_formatExt.h>
#include <atomic>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <debug/mvu_leakCheck.h>

namespace
{
const char *fatal_file = "<unknown>";
int fatal_line = 0;
char message[4096];
FatalHandler handler = nullptr;
FatalDisplayHook display_hook = nullptr;
FatalContextHook context_hook = nullptr;

// A fatal error raised while a report is being made must neither overwrite the first report nor
// recurse; a report on another thread waits for the first one.
std::atomic<bool> reporting{false};
thread_local bool reporting_here = false;
int first_exit_code = 0;

struct ReportScope
{
  ReportScope(int code)
  {
    reporting_here = true;
    first_exit_code = code;
  }
  // Runs only when a handler throws: the report is over and the next one starts afresh.
  ~ReportScope()
  {
    reporting_here = false;
    reporting.store(false);
  }
};

[[noreturn]] void nested_fatal(const char *format, va_list args)
{
  char expanded[512], text[1024];
  vsnprintf(text, sizeof(text), expand_format_extensions(expanded, sizeof(expanded), format), args);
  fprintf(stderr, "%s\nfatal error while reporting a fatal error:\n%s\n", message, text);
  exit_program(first_exit_code);
}

void compose(const char *format, va_list args)
{
  message[0] = '\0';
  TextCursor out = {message, int(sizeof(message))};
  bounded_printf(out, "%s,%d:\n    ", fatal_file, fatal_line);
  bounded_vprintf(out, expand_format_extensions(nullptr, 0, format), args);
  if (context_hook && out.space > 0 && context_hook(out.p, out.space) >= out.space)
    message[sizeof(message) - 1] = '\0';
}

[[noreturn]] void finish(const char *text, int exit_code)
{
  void *frames[CALL_STACK_FRAMES];
  capture_call_stack(frames, CALL_STACK_FRAMES, 3);
  const char *stack = format_call_stack(frames, CALL_STACK_FRAMES);
  write_fatal_file(text, stack);
  if (display_hook)
    display_hook("FATAL ERROR", text, stack);
  exit_program(exit_code);
}

[[noreturn]] void report(int exit_code, const char *format, va_list args)
{
  if (reporting_here)
    nested_fatal(format, args);
  // Another thread's report ends the process; only a thrown one (in tests) lets this one go on.
  while (reporting.exchange(true))
    usleep(1000);
  ReportScope scope(exit_code);
  compose(format, args);
  if (handler)
    handler(message, exit_code);
  finish(message, exit_code);
}
} // namespace

void write_fatal_file(const char *text, const char *call_stack)
{
  // Whatever is there goes first (a link is removed, not its target), then the name is created anew.
  unlink("fatalerr");
  int fd = open("fatalerr", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  FILE *file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (fd >= 0 && !file)
    close(fd);
  bool written = file && fprintf(file, "%s\n%s", text, call_stack) >= 0;
  if (file && fclose(file) != 0)
    written = false;
  if (!written)
    fprintf(stderr, "%s\n%s", text, call_stack);
}

void set_fatal_location(const char *file, int line)
{
  if (!file || line < 0)
    return;
  while (*file == '.' || *file == '/' || *file == '\\')
    file++;
  fatal_file = file;
  fatal_line = line;
}

void fatal_error(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  report(1, format, args);
}

void fatal_error_no_callbacks(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  report(-1, format, args);
}

namespace
{
void (*pre_exit_callbacks[8])() = {};
int pre_exit_callback_count = 0;
} // namespace

void add_pre_exit_callback(void (*callback)())
{
  if (callback && pre_exit_callback_count < 8)
    pre_exit_callbacks[pre_exit_callback_count++] = callback;
}

void exit_program(int code)
{
  if (code != -1)
    while (pre_exit_callback_count > 0)
      pre_exit_callbacks[--pre_exit_callback_count]();
  unlink("running");
#ifdef MVU_LEAK_CHECK
  // _exit skips the sanitizer's leak check at exit, so it runs here (when its options ask for it);
  // leaks turn a clean end into a failed one, with the sanitizer's own code for them.
  if (__lsan_do_recoverable_leak_check() && code == 0)
    code = 23;
#endif
  _exit(code);
}

FatalHandler set_fatal_handler(FatalHandler h)
{
  FatalHandler old = handler;
  handler = h;
  return old;
}

void set_fatal_display_hook(FatalDisplayHook hook) { display_hook = hook; }
FatalDisplayHook get_fatal_display_hook() { return display_hook; }
void set_fatal_context_hook(FatalContextHook hook) { context_hook = hook; }
