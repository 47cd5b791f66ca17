// Runs a function for each thread that armed the hook, when that thread ends (the main thread's
// records live as long as the process). Nothing here allocates, so the allocators can use it.
#pragma once
#include <mutex>
#include <pthread.h>

class ThreadExitHook
{
public:
  explicit constexpr ThreadExitHook(void (*atExit)(void *)) : atExit(atExit) {}

  void arm(void *record)
  {
    std::call_once(made, [this] { pthread_key_create(&key, atExit); });
    pthread_setspecific(key, record);
  }

private:
  void (*atExit)(void *);
  std::once_flag made;
  pthread_key_t key = 0;
};
