// The old TV and film filter: its timers and frame constants, bad settings, and the sepia it draws.
#include "postFxDevice.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_oldTv.h>
#include <math/mvu_random.h>

#include <math.h>

TEST_F(PostFxDeviceTest, OldTvInterferenceFrameFollowsTime)
{
  DataBlock blk;
  OldTv tv(blk);
  tv.update(0.26f); // floor(0.52 * 64) = 33: row 4, column 1 of 8
  EXPECT_EQ(tv.interferenceOffsetRepeatScale(), (Color4{0.5f, 0.125f, 4, 0.125f}));
  tv.time = 9999.99f;
  tv.update(0.02f);
  EXPECT_EQ(tv.time, 0);
}

TEST_F(PostFxDeviceTest, OldTvWithoutFramesOrPeriodsStaysFinite)
{
  DataBlock blk;
  blk.setInt("interferenceFramesSqrt", 0);
  blk.setReal("interferencePeriod", 0);
  blk.setReal("distortionPeriod", 0);
  OldTv tv(blk);
  tv.update(0.3f);
  const Color4 c = tv.interferenceOffsetRepeatScale();
  EXPECT_EQ(c, (Color4{0, 0, 4, 1}));
  const Target src = target(8, 8, 0xFF808080), dst = target(8, 8, 0xFF000000);
  tv.render(src.tex, src.id, dst.tex, dst.id);
  float offset = NAN;
  EXPECT_TRUE(tv.screenMesh.material->getRealVariable(get_shader_variable_id("distortionNoiseOffset"), offset));
  EXPECT_TRUE(std::isfinite(offset));
}

TEST_F(PostFxDeviceTest, OldTvPicksDirtEveryPeriod)
{
  DataBlock blk;
  OldTv tv(blk);
  draw_random_seed = 1;
  std::vector<int> picks;
  for (int i = 1; i <= 7; i++)
  {
    tv.update(0.025f);
    if (tv.dirtTimer == tv.s.dirtPeriod)
      picks.push_back(i);
  }
  EXPECT_EQ(picks, (std::vector<int>{1, 4, 7}));
  // The seventh update's two numbers: the first gives the fourth component.
  draw_random_seed = 1;
  for (int i = 0; i < 4; i++)
    draw_rand();
  const float fourth = float(draw_rand()) / 32768 * 0.7f, third = float(draw_rand()) / 32768 * 0.7f;
  EXPECT_EQ(tv.dirtTexcoord, (Color4{0.3f, 0.3f, third, fourth}));
}

TEST_F(PostFxDeviceTest, OldTvIsActiveWithEitherScale)
{
  DataBlock blk;
  OldTv tv(blk);
  EXPECT_FALSE(tv.isActive());
  tv.filmScale = 0.00001f;
  EXPECT_TRUE(tv.isActive());
  tv.filmScale = 0;
  tv.tvScale = -0.5f;
  EXPECT_TRUE(tv.isActive());
}

TEST_F(PostFxDeviceTest, OldFilmTonesTheFrame)
{
  const Target src = halves(0xFFFF0000, 0xFFFF0000, "src");
  const Target dst = target(32, 32, 0xFF000000);
  DataBlock blk;
  blk.setReal("dirtScale", 0);
  const struct
  {
    float film, desaturate, toning;
    uint32_t expected;
  } cases[] = {
    {0, 0.5f, 0.5f, 0xFF0000},  // off: the picture as it is
    {1, 1, 0, 0x4C4C4C},        // grey of red: 0.299
    {1, 0, 1, 0x6F4D26},        // sepia from dark to light at 0.299
    {0.5f, 2, 0, 0x4C4C4C},     // the scale multiplies the settings
  };
  for (const auto &c : cases)
  {
    blk.setReal("sepiaDesaturate", c.desaturate);
    blk.setReal("sepiaToning", c.toning);
    OldTv tv(blk);
    tv.filmScale = c.film;
    tv.render(src.tex, src.id, dst.tex, dst.id);
    EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), c.expected) << c.film << " " << c.desaturate << " " << c.toning;
  }
}
