/*
 * Checks waiting for any one of several events: which index is answered, which event is reset,
 * waking by another thread, and the refused arguments.
 */
#include <win32/w32_sync.h>
#include <gtest/gtest.h>
#include <atomic>

TEST(WaitForMultipleObjects, AnswersTheLowestSignalledIndexAndResetsOnlyThatAutoEvent)
{
  HANDLE events[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr),
    CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(events[2]);
  SetEvent(events[1]);
  // Event 2 was set first, yet index 1 wins, since the order in the array decides. Event 2 keeps
  // its signal and is answered by the next call.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(events[0]); // manual reset: stays signalled
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0);
  for (HANDLE e : events)
    CloseHandle(e);
}

TEST(WaitForMultipleObjects, WakesWhenAnotherThreadSignals)
{
  // Static, so that the lambda can use the handles without a capture.
  static HANDLE events[2];
  events[0] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  events[1] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, [](void *) -> DWORD { return SetEvent(events[1]) ? 0 : 1; }, nullptr, 0, nullptr);
  // The result is the same whether the thread signals before or during this wait, as the event
  // keeps its signal until a wait takes it.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

TEST(WaitForMultipleObjects, BadArgumentsFail)
{
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE bad[2] = {e, reinterpret_cast<HANDLE>(intptr_t(12345))};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Waiting for all handles is refused even with one valid handle, and so is a count of zero.
  EXPECT_EQ(WaitForMultipleObjects(1, &e, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, &e, FALSE, 0), WAIT_FAILED);
  CloseHandle(e);
}
