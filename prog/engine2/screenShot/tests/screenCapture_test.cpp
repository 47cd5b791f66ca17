// Shots of the headless screen: the plain shot reads the frame just drawn, the front-buffer capture
// the last presented one, and the huge shot joins its tiles, each rendered through its part of the
// perspective window, into mirrored columns.
#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_drv3d.h>
#include <screenShot/mvu_screenShot.h>
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_workCycle.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <testing/mvu_headlessDriver.h>

namespace
{
// Copies the four bytes so that no alignment is assumed, and masks off the top byte so that alpha
// plays no part in the comparison. The offset is signed and wide, as in the copy loop of makeHuge.
uint32_t pixel(const uint8_t *bits, int stride, int x, int y)
{
  uint32_t p;
  memcpy(&p, bits + ptrdiff_t(y) * stride + x * 4, 4);
  return p & 0xFFFFFF;
}

constexpr RgbMatch near_rgb{3};

// A failed ASSERT here leaves just this helper; the calling test runs on with the failure
// recorded.
void draw_frame(uint32_t rgb)
{
  ASSERT_TRUE(Driver3d::beginscene());
  ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0xFF000000 | rgb), 1.f, 0));
  ASSERT_TRUE(Driver3d::endscene());
}

// Draws nothing, but makeHuge calls the renderer only when a current scene is set, so one has to
// exist.
struct NoScene final : IWorkCycleScene
{
  void act() override {}
  void draw() override {}
  void beforeDraw(int, float) override {}
  void selected(IWorkCycleScene *) override {}
  void deselected(IWorkCycleScene *) override {}
};

// Clears each rendering to the next colour of its table and keeps the projection it was given.
struct TileRenderer final : IWorkCycleRenderer
{
  std::vector<uint32_t> colors;
  std::vector<Matrix44> projections;
  void renderScene(IWorkCycleScene *) override
  {
    Matrix44 m;
    Driver3d::gettm(Driver3d::TM_PROJ, &m);
    // The number of projections kept so far is the index of this rendering, so it must be read
    // before the push. The table must not be empty, as its size is the divisor.
    const uint32_t c = colors[projections.size() % colors.size()];
    projections.push_back(m);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0xFF000000 | c), 1.f, 0);
  }
};

class ScreenCapture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    set_driver3d_seam(dx9_driver3d());
    ASSERT_TRUE(open_headless_driver("shots"))
      << Driver3d::get_last_error();
    Driver3d::get_target_size(w, h);
    // The huge shot reads these values back through getpersp, and the expected matrices below are
    // worked out from them.
    ASSERT_TRUE(Driver3d::setpersp(1.5f, 2.f, 1.f, 100.f));
    set_current_scene(&scene);
    set_scene_renderer(&renderer);
  }
  void TearDown() override
  {
    // Both globals point at members of this fixture, so they are cleared before the members die.
    set_scene_renderer(nullptr);
    set_current_scene(nullptr);
    Driver3d::release_driver();
  }

  NoScene scene;
  TileRenderer renderer;
  int w = 0, h = 0;
};
} // namespace

TEST_F(ScreenCapture, APlainShotIsTheFrameDrawnAndTheFrontBufferTheLastPresented)
{
  // Two different colours tell the back buffer from the presented frame.
  draw_frame(0x2060A0);
  ASSERT_TRUE(Driver3d::update_screen(true));
  draw_frame(0xC04010); // drawn, not presented

  ScreenShot shot;
  ASSERT_TRUE(shot.make()) << get_screenshot_message();
  // Proves that the fast path answered, the one that reads the back buffer.
  EXPECT_TRUE(shot.fast);
  EXPECT_FALSE(shot.huge);
  EXPECT_EQ(shot.width, w);
  EXPECT_EQ(shot.height, h);
  EXPECT_TRUE(near_rgb(pixel(shot.pixels, shot.stride, w / 2, h / 2), 0xC04010)) << std::hex << pixel(shot.pixels, shot.stride, w / 2, h / 2);
  shot.release();
  EXPECT_EQ(shot.pixels, nullptr);

  int cw = 0, ch = 0, stride = 0;
  // Called directly, because capture_screen_pixels would try the fast capture first and return the
  // back buffer again.
  const uint8_t *front = static_cast<const uint8_t *>(Driver3d::capture_screen(cw, ch, stride));
  ASSERT_TRUE(front) << Driver3d::get_last_error();
  EXPECT_TRUE(near_rgb(pixel(front, stride, cw / 2, ch / 2), 0x2060A0)) << std::hex << pixel(front, stride, cw / 2, ch / 2);
  release_screen_capture(false);
}

TEST_F(ScreenCapture, AHugeShotRendersEveryTileThroughItsWindowIntoMirroredColumns)
{
  // Nine distinct colours, one per tile, so that a swapped or repeated tile shows up.
  renderer.colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0xFFFFFF, 0x402000};
  ScreenShot shot;
  ASSERT_TRUE(shot.makeHuge(3)) << get_screenshot_message();
  EXPECT_TRUE(shot.huge);
  EXPECT_EQ(shot.width, 3 * w);
  EXPECT_EQ(shot.height, 3 * h);
  EXPECT_EQ(shot.stride, 3 * w * 4);
  ASSERT_EQ(renderer.projections.size(), 9u);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
    {
      // Samples the middle of the tile, away from its seams. Tile 0,0 is looked up at column 2, so
      // the first colour is expected at the top right of the image.
      const uint32_t got = pixel(shot.pixels, shot.stride, (2 - j) * w + w / 2, i * h + h / 2);
      EXPECT_TRUE(near_rgb(got, renderer.colors[size_t(i * 3 + j)])) << "tile " << i << "," << j << ": " << std::hex << got;
    }
  // Near-plane window: b = zn / (wk / 0.75) = 0.5; right = w / h * b.
  const float b = 0.5f, right = float(w) / float(h) * b;
  const Matrix44 &first = renderer.projections[0]; // top row, first column: x from -right to -right / 3
  const float xl = -right, xr = -right / 3, yt = b, yb = b / 3;
  // For this tile the terms come to 3 / right and 3 / b = 6 on the diagonal, and -2 for both
  // offsets: (-4/3) / (2/3) across and (4/3) / (-2/3) down.
  EXPECT_NEAR(first.m[0][0], 2 / (xr - xl), 1e-4);
  EXPECT_NEAR(first.m[1][1], 2 / (yt - yb), 1e-4);
  EXPECT_NEAR(first.m[2][0], (xl + xr) / (xr - xl), 1e-4);
  EXPECT_NEAR(first.m[2][1], (yt + yb) / (yb - yt), 1e-4);
  EXPECT_NEAR(first.m[2][2], 100.f / 99.f, 1e-4);
  EXPECT_EQ(first.m[2][3], 1.f);
  EXPECT_NEAR(first.m[3][2], -100.f / 99.f, 1e-4);
  shot.release();
  EXPECT_FALSE(shot.huge);
}

TEST_F(ScreenCapture, AFactorOfOneOrLessIsOneTileOfTheWholeWindow)
{
  renderer.colors = {0x3070B0};
  // Zero and negative factors are raised to one, so the three runs must give the same picture.
  for (int factor : {1, 0, -2})
  {
    SCOPED_TRACE(factor);
    // Emptied so that the count below covers this shot alone.
    renderer.projections.clear();
    ASSERT_TRUE(Driver3d::setpersp(1.5f, 2.f, 1.f, 100.f)); // as every frame does: the last shot left its own
    ScreenShot shot;
    ASSERT_TRUE(shot.makeHuge(factor));
    EXPECT_EQ(shot.width, w);
    EXPECT_EQ(shot.height, h);
    ASSERT_EQ(renderer.projections.size(), 1u);
    const Matrix44 &m = renderer.projections[0];
    EXPECT_NEAR(m.m[0][0], 1.5f * float(h) / float(w) / 0.75f, 1e-4); // 2 zn / (2 right)
    // One tile spans the window from b to -b, so with b = 0.5 the term is 2 / (0.5 + 0.5) = 2.
    EXPECT_NEAR(m.m[1][1], 2.f, 1e-4);
    // A window symmetric about the axis has no offset, so both terms vanish.
    EXPECT_NEAR(m.m[2][0], 0.f, 1e-6);
    EXPECT_NEAR(m.m[2][1], 0.f, 1e-6);
    EXPECT_TRUE(near_rgb(pixel(shot.pixels, shot.stride, w / 2, h / 2), 0x3070B0));
    shot.release();
  }
}

TEST_F(ScreenCapture, AHugeImageThatCannotBeHeldIsReportedAndNothingIsRendered)
{
  renderer.colors = {0};
  ScreenShot shot;
  // The row length alone breaks the INT32_MAX limit, so makeHuge refuses before it asks the
  // allocator for memory.
  const int factor = 20000000; // rows of more than 2^31 bytes
  EXPECT_FALSE(shot.makeHuge(factor));
  char expected[80];
  // The cast applies to the first factor, which makes the whole product long double; in int it
  // would overflow. The text must match the message digit for digit.
  snprintf(expected, sizeof(expected), "Not enough memory: %.0Lf needed", (long double)factor * w * 4 * factor * h);
  EXPECT_STREQ(get_screenshot_message(), expected);
  // A refused shot leaves the record as constructed, with nothing to release.
  EXPECT_EQ(shot.pixels, nullptr);
  EXPECT_FALSE(shot.huge);
  // No projection was kept, so the refusal came before the first tile was rendered.
  EXPECT_TRUE(renderer.projections.empty());
}
