/*
 * Turns fatal Linux signals into Windows exception records and hands them to one process-wide
 * filter. SetUnhandledExceptionFilter prepares the calling thread's signal stack and the unwinder,
 * installs on_signal for the listed signals and then stores the filter. At a fault on_signal
 * translates the signal and registers, calls the filter and restores the default action, so a
 * fault that the filter lets return ends the process. The filter is atomic because a handler on
 * another thread may load it during an exchange.
 */
#include <win32/w32_except.h>
#include <win32/w32_debugHelp.h>
#include <atomic>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <ucontext.h>

namespace
{
constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// The filter runs on this stack too, so the size must cover whatever it calls.
constexpr size_t ALT_STACK_SIZE = 256 * 1024;
// A fault this close to the stack pointer ran into the stack's guard page.
constexpr uintptr_t STACK_REACH = 64 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> current_filter{nullptr};
// A signal stack belongs to one thread, so each thread keeps its own mark, and a repeated call
// keeps the first stack.
thread_local void *alt_stack = nullptr;

DWORD segv_code(const siginfo_t &info, const mcontext_t &m)
{
  uintptr_t address = reinterpret_cast<uintptr_t>(info.si_addr);
  uintptr_t sp = uintptr_t(m.gregs[REG_RSP]);
  // The distance counts on both sides of the stack pointer. With sp at 0x70000000, a fault at
  // 0x6FFFF000 is 0x1000 away and counts as a stack overflow, while a null pointer is far away and
  // counts as an access violation.
  uintptr_t distance = address > sp ? address - sp : sp - address;
  return distance < STACK_REACH ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
}

DWORD fpe_code(int code)
{
  switch (code)
  {
    case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
    case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
    case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
    case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    default: return EXCEPTION_FLT_INVALID_OPERATION;
  }
}

DWORD exception_code(int signal, const siginfo_t &info, const mcontext_t &m)
{
  switch (signal)
  {
    case SIGSEGV: return segv_code(info, m);
    case SIGBUS: return info.si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
      return info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                                       : EXCEPTION_ILLEGAL_INSTRUCTION;
    // Of the signals in SIGNALS only SIGFPE gets here.
    default: return fpe_code(info.si_code);
  }
}

void fill_context(CONTEXT &c, const mcontext_t &m)
{
  c.Rax = DWORD64(m.gregs[REG_RAX]);
  c.Rbx = DWORD64(m.gregs[REG_RBX]);
  c.Rcx = DWORD64(m.gregs[REG_RCX]);
  c.Rdx = DWORD64(m.gregs[REG_RDX]);
  c.Rsi = DWORD64(m.gregs[REG_RSI]);
  c.Rdi = DWORD64(m.gregs[REG_RDI]);
  c.Rbp = DWORD64(m.gregs[REG_RBP]);
  c.Rsp = DWORD64(m.gregs[REG_RSP]);
  c.Rip = DWORD64(m.gregs[REG_RIP]);
  c.EFlags = DWORD(m.gregs[REG_EFL]);
  // cs, gs, fs and ss share one 64-bit slot, 16 bits each.
  uint64_t segments = uint64_t(m.gregs[REG_CSGSFS]);
  // Each cast keeps the low 16 bits of the shifted slot.
  c.SegCs = WORD(segments);
  c.SegGs = WORD(segments >> 16);
  c.SegFs = WORD(segments >> 32);
  c.SegSs = WORD(segments >> 48);
  // The saved registers do not include ds and es, so they read as zero.
  c.SegDs = c.SegEs = 0;
}

void on_signal(int signal, siginfo_t *info, void *context)
{
  const mcontext_t &m = static_cast<ucontext_t *>(context)->uc_mcontext;
  EXCEPTION_RECORD record = {};
  // The filter gets a copy, so registers it changes do not reach the interrupted thread.
  CONTEXT registers = {};
  record.ExceptionCode = exception_code(signal, *info, m);
  record.ExceptionAddress = reinterpret_cast<void *>(m.gregs[REG_RIP]);
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_STACK_OVERFLOW)
  {
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = (m.gregs[REG_ERR] & 2) ? 1 : 0; // page-fault error code: write
    record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
  }
  fill_context(registers, m);
  EXCEPTION_POINTERS pointers = {&record, &registers};
  // The filter's return value is not used: whatever it answers, the default action follows.
  LPTOP_LEVEL_EXCEPTION_FILTER filter = current_filter.load();
  if (filter)
    filter(&pointers);
  // Not ended by the filter: the fault comes back and takes the default action.
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
}

void give_thread_alt_stack()
{
  if (alt_stack)
    return;
  void *memory = mmap(nullptr, ALT_STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return;
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = ALT_STACK_SIZE;
  // The mark is set only on success; otherwise the mapping is given back and a later call tries
  // again.
  if (sigaltstack(&stack, nullptr) == 0)
    alt_stack = memory;
  else
    munmap(memory, ALT_STACK_SIZE);
}
} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
  // The stack comes before the handlers, which ask for it with SA_ONSTACK. After a stack overflow
  // the normal stack has no room to run a handler.
  give_thread_alt_stack();
  // The first capture loads the unwinder; do it now, not inside a signal handler.
  w32_prepare_back_trace();
  struct sigaction action = {};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : SIGNALS)
    sigaction(signal, &action, nullptr);
  // The previous filter is returned so that a caller can put it back. A null filter leaves the
  // handlers installed, and a fault then just takes the default action.
  return current_filter.exchange(filter);
}
