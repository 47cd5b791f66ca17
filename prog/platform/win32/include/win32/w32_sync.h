// The Windows stand-in: critical sections (recursive mutexes), events, threads, waits and the
// alertable sleep. Alertable waits run the completion routines queued for the waiting thread.
#pragma once
#include <pthread.h>
#include "w32_types.h"

struct CRITICAL_SECTION
{
  pthread_mutex_t mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION *section);
void DeleteCriticalSection(CRITICAL_SECTION *section);
void EnterCriticalSection(CRITICAL_SECTION *section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION *section);
void LeaveCriticalSection(CRITICAL_SECTION *section);

HANDLE CreateEventA(SECURITY_ATTRIBUTES *attributes, BOOL manual_reset, BOOL initial_state, const char *name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

typedef DWORD (*LPTHREAD_START_ROUTINE)(void *parameter);
HANDLE CreateThread(SECURITY_ATTRIBUTES *attributes, size_t stack_size, LPTHREAD_START_ROUTINE start, void *parameter,
  DWORD flags, DWORD *thread_id);
#define STILL_ACTIVE 259u
BOOL GetExitCodeThread(HANDLE thread, DWORD *code);
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
// Pins a thread (only the current one is supported) to the processors of the mask, which must lie
// within the process's; returns the thread's old mask, or 0. As on Windows, threads made later are
// not pinned by it: those made through CreateThread start with the process's mask.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
// The processors the process was given when it started (only the current process is supported).
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR *process_mask, DWORD_PTR *system_mask);

// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT, or (alertable) WAIT_IO_COMPLETION after completion
// routines of this thread ran.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable);
// Waits for any of count handles (at most 64; waiting for all is not supported): WAIT_OBJECT_0 + the
// lowest index among those signalled (an auto-reset event among them is reset), or WAIT_TIMEOUT.
#define MAXIMUM_WAIT_OBJECTS 64u
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL wait_all, DWORD milliseconds);
void Sleep(DWORD milliseconds);
// 0 after the time passed, WAIT_IO_COMPLETION when completion routines ran (alertable only).
DWORD SleepEx(DWORD milliseconds, BOOL alertable);
