// Fibers: loaders run as time slices on the main thread and switch back when their budget is
// spent. Plain wrappers; the users keep the handles and choose when to switch.
#pragma once
#include <stddef.h>

typedef void (*FiberStart)(void *parameter);

void *convert_thread_to_fiber(void *parameter);
void *create_fiber(size_t stack_commit, size_t stack_reserve, FiberStart start, void *parameter);
void delete_fiber(void *fiber);
void switch_to_fiber(void *fiber);
// The running fiber; null while the thread is not a fiber.
void *get_current_fiber();
