/*
 * Checks that stall reports go to a default object until a callback is installed, then to that
 * callback, and that installing null brings the default back.
 */
#include <ioSys/mvu_loadStall.h>
#include <gtest/gtest.h>

namespace
{
struct Recorder : LoadStallCallback
{
  const char *file = nullptr;
  int line = 0, idles = 0, lastWait = -1;
  bool markPoint(const char *f, int l) override { return file = f, line = l, false; }
  void idle(int w) override { idles++, lastWait = w; }
};
} // namespace

TEST(LoadStall, DefaultObjectIsCurrentAndHarmless)
{
  LoadStallCallback *def = get_load_stall_cb();
  ASSERT_NE(def, nullptr);
  EXPECT_TRUE(def->markPoint("x", 1));
  load_stall_point("x", 1);
  load_stall_idle(0);
  load_stall_idle(1);
}

TEST(LoadStall, CallsReachTheInstalledCallback)
{
  LoadStallCallback *def = get_load_stall_cb();
  Recorder rec;
  set_current_load_stall_cb(&rec);
  load_stall_point("loader.cpp", 12);
  load_stall_idle(1);
  EXPECT_STREQ(rec.file, "loader.cpp");
  EXPECT_EQ(rec.line, 12);
  EXPECT_EQ(rec.idles, 1);
  EXPECT_EQ(rec.lastWait, 1);
  // Null restores the default, and this has to happen before rec goes out of scope because the
  // installed pointer refers to this local.
  set_current_load_stall_cb(nullptr);
  EXPECT_EQ(get_load_stall_cb(), def);
}
