/*
 * Checks that the thread holding a critical section can enter it again, that other threads are
 * kept out meanwhile, and that a null section is a fatal error.
 */
#include <gtest/gtest.h>
#include <osApiWrappers/mvu_critSec.h>
#include <testing/mvu_testing.h>
#include <thread>

TEST(CriticalSection, SameThreadEntersAgainOthersWait)
{
  static CritSecStorage section;
  critsec_init(&section);
  critsec_enter(&section);
  critsec_enter(&section); // recursive: no deadlock
  critsec_leave(&section);
  critsec_leave(&section);

  // Unsynchronised read-modify-write inside the section: only exclusion keeps the count exact.
  static long counter = 0;
  // Two threads of 20000 passes make 40000; a single overlap between the read and the write of
  // counter would lose an increment and show as a smaller total.
  auto work = []() {
    for (int i = 0; i < 20000; i++)
    {
      critsec_enter(&section);
      critsec_enter(&section);
      long value = counter;
      counter = value + 1;
      critsec_leave(&section);
      critsec_leave(&section);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

TEST(CriticalSection, NullSectionIsFatal)
{
  int code = 0;
  EXPECT_EQ(mvu::fatal_text_of([] { critsec_enter(nullptr); }, &code),
    "osApiWrappers/critsec,31:\n    critical section is NULL!");
  EXPECT_EQ(code, -1);
  EXPECT_EQ(mvu::fatal_text_of([] { critsec_leave(nullptr); }), "osApiWrappers/critsec,38:\n    critical section is NULL!");
}
