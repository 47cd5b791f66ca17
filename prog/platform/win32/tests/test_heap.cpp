// The layer's own threads must leave the program's heap alone: the engine's allocators take no
// lock until the game switches it on, and the worker and input threads run long before that.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <pthread.h>
#include <win32/w32_file.h>
#include <win32/w32_sync.h>

namespace
{
const pthread_t main_thread = pthread_self();
std::atomic<int> foreign_heap_calls{0};

void note_caller()
{
  if (!pthread_equal(pthread_self(), main_thread))
    foreign_heap_calls++;
}
} // namespace

void *operator new(size_t size)
{
  note_caller();
  if (void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
  if (p)
    note_caller();
  std::free(p);
}
void operator delete(void *p, size_t) noexcept { operator delete(p); }

TEST(Win32Heap, WorkerAndThreadsUseNoneOfTheProgramsHeap)
{
  FILE *f = fopen("heap.bin", "wb");
  fputs("0123456789", f);
  fclose(f);
  HANDLE file = CreateFileA("heap.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  foreign_heap_calls = 0;

  static int completed = 0;
  OVERLAPPED reads[4] = {};
  char buffer[4][4];
  for (int i = 0; i < 4; i++)
  {
    reads[i].Offset = DWORD(i);
    ASSERT_TRUE(ReadFileEx(file, buffer[i], 4, &reads[i], [](DWORD, DWORD, OVERLAPPED *) { completed++; }));
  }
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, [](void *e) -> DWORD {
    SleepEx(0, TRUE); // makes this thread's completion queue
    SetEvent(e);
    return 0;
  }, event, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(file); // the worker drops the last reference after the reads
  while (completed < 4)
    SleepEx(INFINITE, TRUE);
  CloseHandle(thread);
  CloseHandle(event);
  EXPECT_EQ(foreign_heap_calls.load(), 0);
}
