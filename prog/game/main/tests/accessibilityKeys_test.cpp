// The accessibility keys are switched off once and put back at the common exit.
#include <accessibilityKeys.h>

#include <debug/mvu_fatal.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <win32/w32_process.h>

namespace
{
FILTERKEYS filter_now()
{
  FILTERKEYS f{sizeof(FILTERKEYS), 0, 0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETFILTERKEYS, sizeof(f), &f, 0);
  return f;
}

STICKYKEYS sticky_now()
{
  STICKYKEYS s{sizeof(STICKYKEYS), 0};
  SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof(s), &s, 0);
  return s;
}

void set_user_keys()
{
  FILTERKEYS user{sizeof(FILTERKEYS), 0x7E, 1, 2, 3, 4};
  STICKYKEYS sticky{sizeof(STICKYKEYS), 0x1FA};
  SystemParametersInfoA(SPI_SETFILTERKEYS, sizeof(user), &user, 0);
  SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof(sticky), &sticky, 0);
}
} // namespace

TEST(AccessibilityKeys, OffOnceAndRestored)
{
  set_user_keys();
  switch_off_accessibility_keys();
  EXPECT_EQ(filter_now().dwFlags, 0u);
  EXPECT_EQ(filter_now().iWaitMSec, 0u);
  EXPECT_EQ(sticky_now().dwFlags, 0u);
  switch_off_accessibility_keys(); // once per process: the user's keys stay the saved ones
  restore_accessibility_keys();
  EXPECT_EQ(filter_now().dwFlags, 0x7Eu);
  EXPECT_EQ(filter_now().iBounceMSec, 4u);
  EXPECT_EQ(sticky_now().dwFlags, 0x1FAu);
}

TEST(AccessibilityKeys, CommonExitPutsThemBack)
{
  EXPECT_EXIT(
    {
      set_user_keys();
      // Added first, so it runs after the restore and sees the keys as the exit leaves them.
      add_pre_exit_callback([] { fprintf(stderr, "at exit %u", unsigned(filter_now().dwFlags)); });
      switch_off_accessibility_keys();
      fprintf(stderr, "running %u;", unsigned(filter_now().dwFlags));
      exit_program(0);
    },
    testing::ExitedWithCode(0), "running 0;at exit 126");
}
