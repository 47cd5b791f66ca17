/*
 * Checks critical sections, events, thread handles, alertable sleep and processor affinity. Most
 * tests start a thread, hold it or let it finish through a wait, and then compare what the handles
 * report. Waits with a timeout of 0 only poll the state, so a wrong result shows as a failed check
 * instead of a hang. The affinity tests compare masks with what the system itself reports for the
 * thread.
 */
#include <atomic>
#include <sched.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <win32/w32_process.h>
#include <win32/w32_sync.h>

TEST(Win32CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The second enter by the same thread must not block, and it has to be paid back by a second
  // leave.
  EnterCriticalSection(&section);
  struct Probe
  {
    CRITICAL_SECTION *section;
    // The start value -1 differs from both TRUE and FALSE, so a probe that never ran cannot pass
    // for a refused one.
    std::atomic<int> gotIt{-1};
  } probe{&section};
  HANDLE thread = CreateThread(nullptr, 0, [](void *p) -> DWORD {
    Probe *probe = static_cast<Probe *>(p);
    probe->gotIt = TryEnterCriticalSection(probe->section);
    if (probe->gotIt)
      LeaveCriticalSection(probe->section);
    return 0;
  }, &probe, 0, nullptr);
  // The section has to stay held until the probe has ended; leaving earlier could let the other
  // thread in.
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(probe.gotIt.load(), FALSE);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  CloseHandle(thread);
  DeleteCriticalSection(&section);
}

TEST(Win32Event, AutoResetWakesOneWaitManualStaysSignalled)
{
  HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  SetEvent(automatic);
  // This successful wait uses up the signal, so the next poll times out. The manual event below
  // answers twice and needs ResetEvent.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(automatic));
  EXPECT_TRUE(CloseHandle(manual));
  // A closed handle must be recognised as invalid, both by a second close and by a wait.
  EXPECT_FALSE(CloseHandle(manual));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
}

TEST(Win32Thread, HandleSignalledWhenThreadEndsWithItsCode)
{
  // The thread blocks on this event, so the checks for STILL_ACTIVE and the timeout cannot race
  // with its end.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, [](void *event) -> DWORD {
    WaitForSingleObject(event, INFINITE);
    return 42;
  }, go, 0, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(thread);
  CloseHandle(go);
}

TEST(Win32Sleep, AlertableSleepWithNothingQueuedReturnsZero)
{
  EXPECT_EQ(SleepEx(0, TRUE), 0u);
  EXPECT_EQ(SleepEx(1, FALSE), 0u);
}

TEST(Win32Thread, AffinityMaskPinsTheCallingThread)
{
  HANDLE thread = CreateThread(nullptr, 0, [](void *) -> DWORD {
    DWORD_PTR allowed = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system) || allowed == 0)
      return 1;
    // The lowest allowed processor is taken: a mask of binary 1100 gives 2, and the pin becomes
    // binary 100.
    int first = __builtin_ctzll(allowed);
    // The call returns the previous mask. Each failed check has its own exit code, so the code
    // compared at the end names the step that went wrong.
    if (SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << first) != allowed)
      return 2;
    if (sched_getcpu() != first)
      return 3;
    return SetThreadAffinityMask((HANDLE)(intptr_t)-5, 1) == 0 ? 0 : 4; // other threads are not supported
  }, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(thread);
}

namespace
{
DWORD_PTR thread_mask()
{
  // Reads the mask from the system and not from the layer under test. Processors from 64 up are
  // left out, as the mask has 64 bits.
  cpu_set_t set;
  pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < 64; cpu++)
    if (CPU_ISSET(cpu, &set))
      mask |= DWORD_PTR(1) << cpu;
  return mask;
}
} // namespace

// As on Windows: the pin holds for the pinned thread alone; threads made after it keep the process's processors.
TEST(Win32Thread, PinOfOneThreadLeavesLaterThreadsTheProcessMask)
{
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  ASSERT_NE(process, 0u);
  EXPECT_EQ(thread_mask(), process);
  // For a process mask of binary 1111 there are 60 leading zeros, so the highest processor is 63 -
  // 60 = 3 and the mask is 8.
  const DWORD_PTR last = DWORD_PTR(1) << (63 - __builtin_clzll(process)); // not CPU 0 where there is a choice
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), last), process);
  EXPECT_EQ(thread_mask(), last);
  EXPECT_EQ(sched_getcpu(), 63 - __builtin_clzll(process));

  // Static, because the thread routine is a lambda without captures and could not reach a local
  // variable.
  static DWORD_PTR seen;
  seen = 0;
  HANDLE thread = CreateThread(nullptr, 0, [](void *) -> DWORD { return seen = thread_mask(), 0; }, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(seen, process);
  DWORD_PTR now = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &now, &system));
  EXPECT_EQ(now, process); // the process keeps what it was given

  // Processors outside the process's are refused, and the pin stays.
  const DWORD_PTR outside = ~process;
  if (outside)
  {
    // The expression keeps only the lowest set bit: with a process mask of 0xF, outside ends in F0
    // and the result is 0x10.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), outside & (~outside + 1)), 0u);
  }
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
  EXPECT_EQ(thread_mask(), last);
  // The pin sits on the thread that runs the tests, so it is undone here for the tests that
  // follow.
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), process), last);
}
