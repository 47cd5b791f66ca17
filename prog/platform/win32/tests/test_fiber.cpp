/*
 * Runs a thread and one worker fiber in turn and checks that each side resumes exactly where it
 * left off. Both append to the log of a shared Trace, so the order of the switches can be read
 * from one string. The thread has to become a fiber first, because the worker switches back
 * through the handle which that conversion gives.
 */
#include <gtest/gtest.h>
#include <string>
#include <win32/w32_fiber.h>

namespace
{
struct Trace
{
  void *main = nullptr;
  void *worker = nullptr;
  std::string log;
};

void worker_routine(void *parameter)
{
  Trace *trace = static_cast<Trace *>(parameter);
  EXPECT_EQ(GetFiberData(), parameter);
  for (int step = 0;; step++)
  {
    char local[256]; // the fiber's own stack keeps its locals across switches
    snprintf(local, sizeof(local), "w%d", step);
    trace->log += local;
    // The routine never returns, since that would end the thread; the worker stays suspended here
    // until it is deleted.
    SwitchToFiber(trace->main);
  }
}
} // namespace

TEST(Win32Fiber, SwitchesBackAndForthKeepingEachStack)
{
  Trace trace;
  int marker = 7;
  trace.main = ConvertThreadToFiber(&marker);
  ASSERT_NE(trace.main, nullptr);
  EXPECT_EQ(ConvertThreadToFiber(nullptr), nullptr); // already a fiber
  EXPECT_EQ(GetCurrentFiber(), trace.main);
  EXPECT_EQ(GetFiberData(), &marker);

  trace.worker = CreateFiberEx(128 * 1024, 1024 * 1024, 0, worker_routine, &trace);
  ASSERT_NE(trace.worker, nullptr);
  for (int i = 0; i < 3; i++)
  {
    trace.log += "m";
    SwitchToFiber(trace.worker);
    EXPECT_EQ(GetCurrentFiber(), trace.main);
  }
  EXPECT_EQ(trace.log, "mw0mw1mw2");
  EXPECT_EQ(GetFiberData(), &marker);
  DeleteFiber(trace.worker);
  DeleteFiber(trace.main);
  EXPECT_EQ(GetCurrentFiber(), nullptr);
}

TEST(Win32Fiber, RejectsFlagsAndMissingRoutine)
{
  EXPECT_EQ(CreateFiberEx(0, 0, 1, worker_routine, nullptr), nullptr);
  EXPECT_EQ(CreateFiberEx(0, 0, 0, nullptr, nullptr), nullptr);
}
