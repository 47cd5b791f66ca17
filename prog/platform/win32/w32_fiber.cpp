// Fibers over ucontext. Under AddressSanitizer every switch is announced so that it follows the
// stacks.
#include <cstdlib>
#include <pthread.h>
#include <ucontext.h>
#include <win32/w32_fiber.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define W32_ASAN_FIBERS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define W32_ASAN_FIBERS 1
#endif
#ifdef W32_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{
struct Fiber
{
  // Filled by swapcontext when the fiber is left. A created fiber also needs it set up beforehand
  // by makecontext, while a converted thread is already running.
  ucontext_t context;
  void *parameter = nullptr;
  LPFIBER_START_ROUTINE start = nullptr;
  char *stack = nullptr; // null for a thread converted to a fiber
  size_t stackSize = 0;
  const void *asanBottom = nullptr; // the stack as the sanitizer knows it
  size_t asanSize = 0;
};

thread_local Fiber *current_fiber = nullptr;
thread_local Fiber *previous_fiber = nullptr; // the one that switched to the current fiber

void finish_switch(void *fake_stack)
{
#ifdef W32_ASAN_FIBERS
  // Runs on the stack just entered and records the bounds of the one just left. That is how the
  // bounds of a converted thread become known before anything switches back to it.
  __sanitizer_finish_switch_fiber(fake_stack, &previous_fiber->asanBottom, &previous_fiber->asanSize);
#else
  (void)fake_stack;
#endif
}

const size_t min_stack_size = 64 * 1024;

void fiber_entry(unsigned low, unsigned high)
{
  // makecontext passes int-sized arguments, so the pointer comes in two halves: high 0x7F00 and
  // low 0x12345678 make 0x7F0012345678.
  Fiber *fiber = reinterpret_cast<Fiber *>((uintptr_t(high) << 32) | uintptr_t(low));
  // A first entry does not come back through swapcontext, so the switch is finished here, with no
  // earlier fake stack to restore.
  finish_switch(nullptr);
  fiber->start(fiber->parameter);
  // A fiber routine that returns ends its thread, as on Windows.
  pthread_exit(nullptr);
}
} // namespace

void *ConvertThreadToFiber(void *parameter)
{
  if (current_fiber)
    return nullptr;
  Fiber *fiber = new Fiber;
  fiber->parameter = parameter;
  current_fiber = fiber;
  return fiber;
}

void *CreateFiberEx(size_t stack_commit, size_t stack_reserve, DWORD flags, LPFIBER_START_ROUTINE start, void *parameter)
{
  if (!start || flags != 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Fiber *fiber = new Fiber;
  fiber->start = start;
  fiber->parameter = parameter;
  // The larger size wins, with a floor of 64 KiB: commit 4096 and reserve 0 give 65536.
  fiber->stackSize = stack_reserve > stack_commit ? stack_reserve : stack_commit;
  if (fiber->stackSize < min_stack_size)
    fiber->stackSize = min_stack_size;
  fiber->stack = static_cast<char *>(std::malloc(fiber->stackSize));
  // makecontext only changes a context that getcontext has already filled.
  if (!fiber->stack || getcontext(&fiber->context) != 0)
  {
    std::free(fiber->stack);
    delete fiber;
    return nullptr;
  }
  fiber->asanBottom = fiber->stack;
  fiber->asanSize = fiber->stackSize;
  fiber->context.uc_stack.ss_sp = fiber->stack;
  fiber->context.uc_stack.ss_size = fiber->stackSize;
  fiber->context.uc_link = nullptr;
  uintptr_t address = reinterpret_cast<uintptr_t>(fiber);
  makecontext(&fiber->context, reinterpret_cast<void (*)()>(fiber_entry), 2, unsigned(address), unsigned(address >> 32));
  return fiber;
}

void DeleteFiber(void *handle)
{
  Fiber *fiber = static_cast<Fiber *>(handle);
  if (!fiber)
    return;
  // A converted thread has no stack of its own to free and may be converted again afterwards. A
  // created fiber must be deleted from another one, since the free below takes its stack.
  if (fiber == current_fiber)
    current_fiber = nullptr;
  std::free(fiber->stack);
  delete fiber;
}

void SwitchToFiber(void *handle)
{
  Fiber *target = static_cast<Fiber *>(handle);
  Fiber *from = current_fiber;
  // A thread must be converted first, or there is no fiber to save its state in; the call then
  // does nothing.
  if (!target || !from || target == from)
    return;
  // Both are set before the swap, because the target runs at once and reads them.
  current_fiber = target;
  previous_fiber = from;
  void *fake_stack = nullptr;
#ifdef W32_ASAN_FIBERS
  __sanitizer_start_switch_fiber(&fake_stack, target->asanBottom, target->asanSize);
#endif
  // Returns only when some fiber switches back to this one. By then previous_fiber names that
  // fiber, not the one set above.
  swapcontext(&from->context, &target->context);
  finish_switch(fake_stack);
}

void *GetCurrentFiber() { return current_fiber; }
void *GetFiberData() { return current_fiber ? current_fiber->parameter : nullptr; }
