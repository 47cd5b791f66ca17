// The intro film's frames: a level text of a ground quad and a box before the camera, filmed by a
// script beside it; the letterbox, the box's lit colour, the sky above the horizon, the box's shadow,
// the camera between its keys, and the script's errors.
#include <introFilm.h>

#include <dataBlock/mvu_dataBlock.h>

#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{
const char *const level_text = R"(
material{ name:t="lot"; class:t="level_lightmap"; }
material{ name:t="wall"; class:t="level_lightmap"; }
node{ name:t="ground"; material:t="lot"; quad{ p:p3=-20, 0, -20; p:p3=-20, 0, 20; p:p3=20, 0, 20; p:p3=20, 0, -20; } }
node{ name:t="block"; material:t="wall"; box{ min:p3=-2, 0, 8; max:p3=2, 4, 12; } }
)";

// The sun from the south-west and a little up, at twice its colour; the camera 2 m up at the origin,
// looking north (+z) at the box.
std::string script_text(const std::string &extra = "")
{
  return "level:t=\"film_level.blk\"\nwidth:i=64; height:i=48; fps:i=10; frames:i=3; fov:r=60\n"
         "light{ toSun:p3=-1, 0.3, -1; sun:c=255, 255, 255, 255; sunPower:r=2; ambient:c=40, 40, 40, 255; skyTop:c=0, 0, 255, 255\n"
         "  skyHorizon:c=0, 0, 255, 255; groundY:r=-1; ground:c=0, 0, 0, 255; }\n"
         "color{ material:t=\"lot\"; color:c=0, 255, 0, 255; }\ncolor{ material:t=\"wall\"; color:c=255, 0, 0, 255; }\n"
         "key{ time:r=0; eye:p3=0, 2, 0; target:p3=0, 2, 10; }\nkey{ time:r=1; eye:p3=0, 4, 0; target:p3=0, 4, 10; }\n" +
         extra;
}

FilmScript script(const std::string &extra = "")
{
  std::ofstream("film_level.blk") << level_text;
  DataBlock text;
  const std::string t = script_text(extra);
  EXPECT_TRUE(text.loadTextCopy(t.data(), int(t.size()), "film.blk"));
  return read_film_script(text, ".");
}

TEST(IntroFilm, AFrameShowsTheLevelLitUnderItsSkyBetweenBlackBands)
{
  const FilmScript s = script("letterbox:i=4");
  YuvPicture p{s.width, s.height, std::vector<uint8_t>(64 * 48), std::vector<uint8_t>(32 * 24), std::vector<uint8_t>(32 * 24)};
  paint_film_frame(s, 0, p);
  auto y_at = [&](int x, int y) { return int(p.y[size_t(y) * 64 + x]); };
  auto cr_at = [&](int x, int y) { return int(p.v[size_t(y / 2) * 32 + x / 2]); };
  auto cb_at = [&](int x, int y) { return int(p.u[size_t(y / 2) * 32 + x / 2]); };
  EXPECT_EQ(y_at(32, 1), 16) << "the top band is black";
  EXPECT_EQ(y_at(32, 46), 16) << "the bottom band is black";
  EXPECT_GT(cr_at(32, 22), 200) << "the red box in the middle";
  EXPECT_GT(cb_at(32, 6), 200) << "the blue sky above it";
  EXPECT_LT(cr_at(32, 40), 100) << "the green lot below";
  EXPECT_LT(cb_at(32, 40), 100);
}

TEST(IntroFilm, SurfacesFacingTheSunAreLitAndTheBoxShadowsTheLot)
{
  const FilmScene &scene = script().scene;
  const Point3 down(0, -1, 0);
  // Straight down onto the lot in the open, and east of the box, in its shadow.
  const Point3 open = film_ray_color(scene, Point3(-10, 5, 10), down);
  const Point3 shadow = film_ray_color(scene, Point3(3, 5, 10), down);
  EXPECT_NEAR(open.y, 40 / 255.f + 2 * 0.3f / std::sqrt(2.09f), 0.01f);
  EXPECT_NEAR(shadow.y, 40 / 255.f, 0.01f) << "the ambient alone";
  // The box's west face looks at the sun, its east face away.
  const Point3 west = film_ray_color(scene, Point3(-10, 2, 10), Point3(1, 0, 0));
  const Point3 east = film_ray_color(scene, Point3(10, 2, 10), Point3(-1, 0, 0));
  EXPECT_NEAR(west.x, 40 / 255.f + 2 / std::sqrt(2.09f), 0.01f);
  EXPECT_NEAR(east.x, 40 / 255.f, 0.01f);
  EXPECT_EQ(film_ray_color(scene, Point3(0, 50, 0), Point3(0, 1, 0)).z, 1.f) << "the sky above";
}

TEST(IntroFilm, TheCameraEasesBetweenItsKeysAndHoldsBeyondThem)
{
  const std::vector<FilmKey> keys = script().keys;
  EXPECT_FLOAT_EQ(film_camera(keys, -1).eye.y, 2);
  EXPECT_FLOAT_EQ(film_camera(keys, 0.5f).eye.y, 3) << "halfway";
  EXPECT_LT(film_camera(keys, 0.25f).eye.y, 2.5f) << "slow out of the first key";
  EXPECT_FLOAT_EQ(film_camera(keys, 5).eye.y, 4);
}

TEST(IntroFilm, ScriptErrorsAreNamed)
{
  const struct
  {
    const char *extra, *error;
  } cases[] = {
    {"color{ material:t=\"glass\"; color:c=1, 2, 3, 255; }", "a colour for no material of the level: glass"},
    {"key{ time:r=0.5; eye:p3=0, 0, 0; }", "the camera's keys are not in time order"},
    {"letterbox:i=24", "picture size, rate, frames, quality, letterbox or field of view out of range"},
  };
  for (const auto &c : cases)
  {
    try
    {
      script(c.extra);
      ADD_FAILURE() << c.extra;
    }
    catch (const std::invalid_argument &e)
    {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}
} // namespace
