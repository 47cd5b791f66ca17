/*
 * Passes fiber calls straight to Win32. A thread has to be converted to a fiber before it may
 * switch to another one.
 */
#include <osApiWrappers/mvu_fiber.h>
#include <win32/w32_fiber.h>

void *convert_thread_to_fiber(void *parameter) { return ConvertThreadToFiber(parameter); }

void *create_fiber(size_t stack_commit, size_t stack_reserve, FiberStart start, void *parameter)
{
  return CreateFiberEx(stack_commit, stack_reserve, 0, start, parameter);
}

void delete_fiber(void *fiber) { DeleteFiber(fiber); }
void switch_to_fiber(void *fiber) { SwitchToFiber(fiber); }
void *get_current_fiber() { return GetCurrentFiber(); }
