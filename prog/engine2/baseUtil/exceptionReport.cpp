// The unhandled-exception report: one table of the codes that get one, registers, call stack.
#include <debug/mvu_exception.h>
#include "fatalFile_local.h"
#include <debug/mvu_callStack.h>
#include <debug/mvu_fatal.h>
#include <util/mvu_boundedText.h>
#include <win32/w32_except.h>
#include <atomic>

namespace
{
struct ExceptionText
{
  DWORD code;
  const char *text;
};
// The table also decides what is fatal: the filter reports and exits only for codes listed here.
const ExceptionText EXCEPTION_TEXTS[] = {
  {0x80000002, "misaligned data access"},
  {0xC0000005, "access violation"},
  {0xC0000006, "page is inaccessible"},
  {0xC0000008, "invalid handle"},
  {0xC000001D, "illegal opcode"},
  {0xC0000025, "attempt to continue after noncontinuable exception"},
  {0xC0000026, "invalid disposition"},
  {0xC000008C, "out of bounds access"},
  {0xC000008D, "*unknown type*"},
  {0xC000008E, "floating point /0"},
  {0xC0000090, "floating point error"},
  {0xC0000091, "floating point overflow"},
  {0xC0000092, "floating point stack over/underflow"},
  {0xC0000093, "floating point underflow"},
  {0xC0000094, "integer /0"},
  {0xC0000095, "integer overflow"},
  {0xC0000096, "priv instruction"},
  {0xC00000FD, "stack overflow"},
};

// Static, so the text takes no room on a stack that may just have overflowed.
char report[2048];
std::atomic<bool> reporting{false};

const char *text_of(DWORD code)
{
  for (const ExceptionText &e : EXCEPTION_TEXTS)
    if (e.code == code)
      return e.text;
  return nullptr;
}

using ull = unsigned long long;
} // namespace

// Returns false for a code without a text and leaves the buffer untouched. Otherwise size must be
// at least 1, as the first byte is written before any bounds check; a report that is too long is
// cut at the end.
bool format_exception_report(char *buffer, int size, const char *thread_name, const EXCEPTION_POINTERS *pointers)
{
  const EXCEPTION_RECORD &r = *pointers->ExceptionRecord;
  const CONTEXT &c = *pointers->ContextRecord;
  const char *text = text_of(r.ExceptionCode);
  if (!text)
    return false;
  buffer[0] = '\0';
  TextCursor out = {buffer, size};
  bounded_printf(out, "In thread <%s>\nException %X at %016llX", thread_name ? thread_name : "n/a", r.ExceptionCode,
    (ull)r.ExceptionAddress);
  bounded_printf(out, ": %s\n", text);
  // For an access violation the first parameter tells the kind of access, 0 being a read, and the
  // second is the address touched. Reading a field at offset 8 of a null pointer reports a read at
  // 0000000000000008.
  if (r.ExceptionCode == 0xC0000005)
    bounded_printf(out, "  attempt to %s memory at %016llX\n", r.ExceptionInformation[0] == 0 ? "read" : "write to",
      (ull)r.ExceptionInformation[1]);
  bounded_printf(out, "  CS:%8X IP:%16llX SS:%8X SP:%16llX flags:%08X\n", c.SegCs, (ull)c.Rip, c.SegSs, (ull)c.Rsp, c.EFlags);
  bounded_printf(out, "  AX:%16llX BX:%16llX CX:%16llX DX:%16llX SI:%16llX DI:%16llX\n", (ull)c.Rax, (ull)c.Rbx, (ull)c.Rcx,
    (ull)c.Rdx, (ull)c.Rsi, (ull)c.Rdi);
  bounded_printf(out, "  BP:%16llX DS:%8X ES:%8X FS:%8X GS:%8X\n", (ull)c.Rbp, c.SegDs, c.SegEs, c.SegFs, c.SegGs);
  return true;
}

long top_level_exception_filter(EXCEPTION_POINTERS *pointers)
{
  // A fault while the report is being made ends the process at once.
  if (reporting.exchange(true))
    exit_program(2);
  if (!format_exception_report(report, sizeof(report), "TopLevel", pointers))
  {
    // Cleared so that a later exception can still be reported.
    reporting.store(false);
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  void *frames[CALL_STACK_FRAMES];
  const CONTEXT &c = *pointers->ContextRecord;
  // Walks from the registers saved at the fault, so the list starts in the failing code and not in
  // this filter.
  capture_call_stack_from_context(frames, CALL_STACK_FRAMES, c.Rsp, c.Rip, c.Rbp);
  const char *stack = format_call_stack(frames, CALL_STACK_FRAMES);
  // Written before the hook runs, so the file does not depend on the display working.
  write_fatal_file(report, stack);
  if (FatalDisplayHook hook = get_fatal_display_hook())
    hook("Exception", report, stack);
  // Does not come back, which is why this path has no return value.
  exit_program(2);
}

void install_exception_filter()
{
  // The lambda captures nothing, so it converts to the plain function pointer that the call takes,
  // and it narrows the result from long to LONG.
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS *pointers) { return LONG(top_level_exception_filter(pointers)); });
}
