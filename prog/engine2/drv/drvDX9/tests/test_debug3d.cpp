// Debug drawing: cached lines batched per 5000, segment clamps, empty shapes, timed lines expiring.
#include "drvFixture.h"

#include <3d/mvu_debug3d.h>

#include <cmath>

// Starts the driver and opens a scene for each test, then checks debug drawing mostly by counting.
// A test wraps its drawing in drawn(), which compares the driver's running totals before and
// after, so work done outside the wrapper does not count. Batching, clamping, rejected shapes and
// expiry are judged from those differences, and the last test reads pixels back to check position
// and colour.
class DriverDebug3d : public DriverTest
{
protected:
  void SetUp() override
  {
    DriverTest::SetUp();
    ASSERT_TRUE(start()) << lastError;
    ASSERT_TRUE(Driver3d::beginscene());
  }
  void TearDown() override
  {
    Driver3d::endscene();
    DriverTest::TearDown();
  }
  // Draw calls and primitives of one piece of work.
  template <class F>
  Driver3d::DrawStats drawn(F &&work)
  {
    Driver3d::DrawStats before = Driver3d::get_draw_stats();
    work();
    Driver3d::DrawStats after = Driver3d::get_draw_stats();
    return {after.calls - before.calls, after.primitives - before.primitives};
  }
};

TEST_F(DriverDebug3d, CachedLinesTakeOneDrawPer5000)
{
  auto lines = [&](int n) {
    return drawn([&] {
      begin_draw_cached_debug_lines(true, true);
      for (int i = 0; i < n; i++)
        draw_cached_debug_line(Point3(0, 0, 0), Point3(1, float(i), 0), E3DCOLOR(0xFFFFFFFF));
      end_draw_cached_debug_lines();
    });
  };
  Driver3d::DrawStats s = lines(5001);
  // 5001 lines make one full batch of 5000 and a second holding the single line left over. Exactly
  // 5000 must not leave an empty second batch, and no lines must give no draw at all.
  EXPECT_EQ(s.calls, 2);
  EXPECT_EQ(s.primitives, 5001);
  s = lines(5000);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(lines(0).calls, 0);
}

TEST_F(DriverDebug3d, SphereSegmentsAreClampedAndNegativeRadiiDrawNothing)
{
  auto sphere = [&](float r, int segments) {
    return drawn([&] {
      begin_draw_cached_debug_lines(false, false);
      draw_cached_debug_sphere(Point3(0, 0, 0), r, E3DCOLOR(0xFFFF0000), segments);
      draw_cached_debug_circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), r, E3DCOLOR(0xFFFF0000), segments);
      end_draw_cached_debug_lines();
    }).primitives;
  };
  // Two segments are raised to 3: the sphere gives 3 * 3 + 3 = 12 lines and the circle 3 + 2 = 5,
  // so 17 in all. The next check lowers 100 segments to 64.
  EXPECT_EQ(sphere(1.f, 2), 3 * 3 + 3 + 3 + 2);
  EXPECT_EQ(sphere(1.f, 100), 3 * 64 + 3 + 64 + 2);
  EXPECT_EQ(sphere(-1.f, 8), 0);
  // Comparisons such as r < 0 are false for NaN, so a guard written that way would let this radius
  // through.
  EXPECT_EQ(sphere(std::nanf(""), 8), 0);
  EXPECT_EQ(drawn([] { draw_debug_sphere(Point3(0, 0, 0), -1.f, E3DCOLOR(0xFFFFFFFF)); }).calls, 0);
  EXPECT_EQ(drawn([] { draw_debug_sphere(Point3(0, 0, 0), 1.f, E3DCOLOR(0xFFFFFFFF)); }).primitives, 3 * 24 + 3);
  EXPECT_EQ(drawn([] { draw_debug_box_tm(BBox3(), TMatrix::IDENT, E3DCOLOR(0xFFFFFFFF)); }).calls, 0);
  BBox3 box;
  box.lim[0] = Point3(-1, -1, -1);
  box.lim[1] = Point3(1, 1, 1);
  EXPECT_EQ(drawn([&] { draw_debug_box_tm(box, TMatrix::IDENT, E3DCOLOR(0xFFFFFFFF)); }).primitives, 12);
  DebugCapsule cap = {Point3(0, 0, 0), Point3(0, 2, 0), Point3(0, 1, 0), 0.5f};
  EXPECT_EQ(drawn([&] { draw_debug_capsule(cap, E3DCOLOR(0xFFFFFFFF)); }).calls, 2 * 6 + 1 + 4);
}

TEST_F(DriverDebug3d, TimedLinesLive20000Calls)
{
  add_debug_line(0, 0, 0, 1, 1, 1, E3DCOLOR(0x80FF0000));
  int drawnCalls = 0;
  for (int i = 0; i < 20000; i++)
    drawnCalls += drawn([] { draw_debug_lines(); }).calls;
  EXPECT_EQ(drawnCalls, 2 * 20000); // both passes every call
  EXPECT_EQ(debug_lines_count(), 1);
  // The line is still counted after its 20000th call. The next call draws nothing and takes it off
  // the list, so expiry costs one extra call.
  EXPECT_EQ(drawn([] { draw_debug_lines(); }).calls, 0);
  EXPECT_EQ(debug_lines_count(), 0);
}

TEST_F(DriverDebug3d, CachedLinesFollowTheirTransformAndColour)
{
  ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0xFF000000), 1.f, 0));
  Driver3d::set_cull(D3DCULL_NONE);
  TMatrix shift = TMatrix::IDENT;
  shift.col[3] = Point3(0.5f, 0, 0);
  begin_draw_cached_debug_lines(false, false);
  set_cached_debug_lines_tm(shift);
  // The shift moves x from -0.25..0.25 to 0.25..0.75, which is columns 40 to 56 of 64. Column 48
  // is therefore green and column 16 stays black; without the shift, column 48 would be black. A
  // step of 0.01 is finer than a pixel row (2 / 64), so no row is missed.
  for (float y = -1.f; y <= 1.f; y += 0.01f)
    draw_cached_debug_line(Point3(-0.25f, y, 0.5f), Point3(0.25f, y, 0.5f), E3DCOLOR(0xFF00FF00));
  end_draw_cached_debug_lines();
  set_cached_debug_lines_tm(TMatrix::IDENT);
  int w = 0;
  std::vector<uint32_t> px = readBackBuffer(w);
  EXPECT_TRUE(near_rgb(px[32 * w + 48], 0x00FF00)) << std::hex << px[32 * w + 48];
  EXPECT_TRUE(near_rgb(px[32 * w + 16], 0x000000)) << std::hex << px[32 * w + 16];
}
