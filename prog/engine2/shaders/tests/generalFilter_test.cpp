// Run-time filter shaders: their token programs, passes and shared quad, and what they draw.
#include "postFxDevice.h"

#include <shaders/mvu_generalFilterShader.h>

// Checks run-time filters at three levels: the token lists of the program builders, the passes and
// shared quad that build and release manage, and the pixels render leaves in a target. The token
// tests are plain ones, while those that build or draw a filter run on the device fixture. The
// quad's user count is shared between filters, so the release test needs it to start at zero.
TEST(GeneralFilterPrograms, TokenCountsFollowTheTaps)
{
  // Each tap adds 12 pixel tokens to a fixed one, so four taps give 4 * 12 + 1 = 49. The vertex
  // program has 53 tokens plus 9 per tap, 53 + 36 = 89 for four, and scaling adds 16 more: 62
  // becomes 78.
  const struct
  {
    int taps;
    bool scale;
    size_t fsh, vpr;
  } cases[] = {{1, false, 13, 62}, {2, false, 25, 71}, {4, false, 49, 89}, {1, true, 13, 78}, {0, false, 0, 53}};
  std::vector<int32_t> t;
  for (const auto &c : cases)
  {
    if (c.fsh) // a build makes no pixel program for no taps
    {
      make_filter_pixel_program(c.taps, t);
      EXPECT_EQ(t.size(), c.fsh) << c.taps;
    }
    make_filter_vertex_program(c.taps, c.scale, 2, 3, t);
    EXPECT_EQ(t.size(), c.vpr) << c.taps << c.scale;
    EXPECT_EQ(t.back(), 3);
  }
}

TEST(GeneralFilterPrograms, TwoTapsSumTheWeightedSamples)
{
  std::vector<int32_t> t;
  make_filter_pixel_program(2, t);
  EXPECT_EQ(t, (std::vector<int32_t>{1, 1, 14, 14, 0, 14, 14, 1, 8, 36, 0, 14, 0, 37, 0, 7, 36, 0, 14, 1, 37, 1, 36, 0, 3}));
  make_filter_vertex_program(1, false, 1, 1, t);
  const float c1[4] = {0.5f, -0.5f, 0.5f, 0.5f};
  EXPECT_EQ(0, memcmp(&t[17], c1, sizeof(c1))); // def c1 of the prefix
  // The fixed prefix ends at token 52; the tap's nine tokens and the end token complete the 62
  // counted for one tap.
  EXPECT_EQ(std::vector<int32_t>(t.begin() + 52, t.end()), (std::vector<int32_t>{6, 38, 0, 26, 27, 31, 0, 30, 3, 3}));
}

TEST_F(PostFxDeviceTest, TapsGoInPassesOfFour)
{
  const struct
  {
    // Passes are taps / 4 rounded up, so 9 taps need 3. Zero or negative counts leave no pass, yet
    // the vertex shader is still built.
    int taps, passes, maxTaps;
  } cases[] = {{1, 1, 1}, {4, 1, 4}, {5, 2, 4}, {9, 3, 4}, {0, 0, 0}, {-2, 0, 0}};
  for (const auto &c : cases)
  {
    GeneralFilterShader f;
    f.build(c.taps, false, 1, 1);
    EXPECT_EQ(f.passes.size(), c.passes) << c.taps;
    EXPECT_EQ(f.maxTapsPerPass, c.maxTaps) << c.taps;
    EXPECT_GE(f.vertexShader, 0) << c.taps;
    for (const auto &p : f.passes)
      EXPECT_TRUE(p.pixelShader >= 0 && p.stateBlock >= 0);
  }
}

TEST_F(PostFxDeviceTest, TheLastReleaseDestroysTheSharedQuad)
{
  {
    GeneralFilterShader a, b, c;
    a.build(1, false, 1, 1);
    b.build(4, false, 1, 1);
    c.build(9, false, 1, 1);
    EXPECT_EQ(general_filter_quad_users(), 3);
    a.build(2, false, 1, 1); // a rebuild keeps one hold
    EXPECT_EQ(general_filter_quad_users(), 3);
    a.release();
    a.release(); // an empty filter changes nothing
    b.release();
    // The remaining hold is c's: its nine taps take three passes but count as one user.
    EXPECT_EQ(general_filter_quad_users(), 1);
  }
  EXPECT_EQ(general_filter_quad_users(), 0);
  GeneralFilterShader d;
  d.build(1, false, 1, 1);
  EXPECT_EQ(general_filter_quad_users(), 1);
}

TEST_F(PostFxDeviceTest, FiltersSumTheirWeightedTaps)
{
  const Target src = halves(0xFFFF0000, 0xFF0000FF, "src"); // red left, blue right
  const Target dst = target(64, 32, 0xFF000000);
  GeneralFilterShader one, five;
  one.build(1, false, 1, 1);
  five.build(5, false, 1, 1);

  const Point2 shift[1] = {{0.5f, 0}};
  // Only red is halved, so the expected pixel shows which half was sampled: shifted, 0.25 + 0.5
  // reads blue at 0.75 and keeps 0xFF; unshifted it reads red and gives 0x80.
  const Color4 half[1] = {{0.5f, 1, 1, 1}};
  one.render(src.tex, dst.tex, shift, half);
  EXPECT_RGB(pixel(dst.tex, 0.25f, 0.5f), 0x0000FFu); // the left reads the right half
  const Point2 none[1] = {};
  one.render(src.tex, dst.tex, none, half);
  EXPECT_RGB(pixel(dst.tex, 0.25f, 0.5f), 0x800000u);
  EXPECT_RGB(pixel(dst.tex, 0.75f, 0.5f), 0x0000FFu);

  // Four taps of 1/8 and a fifth of 1/4 added by the second pass.
  const Point2 offsets[5] = {};
  const Color4 w8 = {0.125f, 0.125f, 0.125f, 0.125f}, w4 = {0.25f, 0.25f, 0.25f, 0.25f};
  const Color4 weights[5] = {w8, w8, w8, w8, w4};
  // The first pass must replace the old target: 0x80 left from the previous draw plus 0xBF would
  // saturate. The sum is 4 / 8 + 1 / 4 = 0.75, and 0.75 * 255 is about 0xBF.
  five.render(src.tex, dst.tex, offsets, weights);
  EXPECT_RGB(pixel(dst.tex, 0.25f, 0.5f), 0xBF0000u);
  EXPECT_RGB(pixel(dst.tex, 0.75f, 0.5f), 0x0000BFu);
  Driver3d::set_alpha_blend(false);
}
