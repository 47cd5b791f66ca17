// The Windows stand-in: fibers over ucontext. A thread becomes a fiber before it switches to
// others; a fiber's start routine must not return (returning ends the thread, as on Windows).
#pragma once
#include <stddef.h>
#include "w32_types.h"

typedef void (*LPFIBER_START_ROUTINE)(void *parameter);

void *ConvertThreadToFiber(void *parameter);
// The stack gets max(commit, reserve) bytes (at least 64 KB); flags must be 0.
void *CreateFiberEx(size_t stack_commit, size_t stack_reserve, DWORD flags, LPFIBER_START_ROUTINE start, void *parameter);
void DeleteFiber(void *fiber);
void SwitchToFiber(void *fiber);
void *GetCurrentFiber();
void *GetFiberData();
