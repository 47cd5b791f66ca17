#include <atomic>
#include <sched.h>
#include <gtest/gtest.h>
#include <win32/w32_sync.h>

TEST(Win32CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  struct Probe
  {
    CRITICAL_SECTION *section;
    std::atomic<int> gotIt{-1};
  } probe{&section};
  HANDLE thread = CreateThread(nullptr, 0, [](void *p) -> DWORD {
    Probe *probe = static_cast<Probe *>(p);
    probe->gotIt = TryEnterCriticalSection(probe->section);
    if (probe->gotIt)
      LeaveCriticalSection(probe->section);
    return 0;
  }, &probe, 0, nullptr);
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
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(automatic));
  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_FALSE(CloseHandle(manual));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
}

TEST(Win32Thread, HandleSignalledWhenThreadEndsWithItsCode)
{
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
    DWORD_PTR allowed = SetThreadAffinityMask(GetCurrentThread(), ~DWORD_PTR(0));
    if (allowed == 0)
      return 1;
    int first = __builtin_ctzll(allowed);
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
