/*
 * Checks how a lights text becomes a LevelLightsDesc, and what that description does once it is
 * loaded and sampled. The helpers chain the steps: text to DataBlock, DataBlock to description,
 * and loaded lights to one number that can be compared. The tests cover the parsed fields, the
 * refused texts, the light arriving at chosen points and the error for a file that can't be read.
 */
#include <levelLightsText.h>

#include <dataBlock/mvu_dataBlock.h>
#include <scene/mvu_levelLights.h>

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
DataBlock text_of(const std::string &s)
{
  // A text that fails to parse is recorded as a test failure here, so a slip in its syntax can't
  // pass for a refusal by the lights reader.
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(s.data(), int(s.size()), "test.blk"));
  return b;
}

LevelLightsDesc lights_of(const std::string &s) { return level_lights_from_text(text_of(s)); }

float c0(const LevelLights &l, const Point3 &p)
{
  float sh[27];
  sample_level_lights(l, p, sh);
  return sh[0];
}
} // namespace

TEST(LevelLightsText, ReadsEveryField)
{
  const LevelLightsDesc d = lights_of("sky:p3=1, 2, 3\nsky:p3=4, 5, 6\ntoneExp:p3=0.5, 1, 2\ntoneScale:p3=3, 2, 1\n"
                                      "dir{ color:p3=1, 0.5, 0.25; dir:p3=0, 2, 0; rayLength:r=50; cosAngle:r=0.9; }\n"
                                      "omni{ pos:p3=1, 2, 3; range:r=4; bodyRadius:r=0.5; lobe{ dir:p3=0, -3, 0; color:p3=7, 8, 9; range:r=2; }"
                                      " lobe{ dir:p3=1, 0, 0; color:p3=1, 1, 1; } }\n"
                                      "omni{ pos:p3=5, 5, 5; }\n");
  EXPECT_EQ(d.sky[0], 1);
  EXPECT_EQ(d.sky[5], 6);
  // Two sky entries fill floats 0 to 5, so float 6 shows that entries not given are zero.
  EXPECT_EQ(d.sky[6], 0);
  EXPECT_EQ(d.toneExp.z, 2);
  EXPECT_EQ(d.toneScale.x, 3);
  ASSERT_EQ(d.dirs.size(), 1u);
  EXPECT_EQ(d.dirs[0].dir.y, 1); // made a unit vector
  EXPECT_EQ(d.dirs[0].color.g, 0.5f);
  EXPECT_EQ(d.dirs[0].rayLength, 50);
  EXPECT_FLOAT_EQ(d.dirs[0].cosAngle, 0.9f);
  ASSERT_EQ(d.omnis.size(), 2u);
  EXPECT_EQ(d.omnis[0].rangeSq, 16);
  EXPECT_EQ(d.omnis[0].bodyRadiusSq, 0.25f);
  EXPECT_EQ(d.omnis[0].firstLobe, 0);
  EXPECT_EQ(d.omnis[0].lobeCount, 2);
  // A light without lobes still gets a start index: the two lobes before it put it at 2.
  EXPECT_EQ(d.omnis[1].firstLobe, 2);
  EXPECT_EQ(d.omnis[1].lobeCount, 0);
  ASSERT_EQ(d.lobes.size(), 2u);
  EXPECT_EQ(d.lobes[0].dir.y, -1);
  EXPECT_EQ(d.lobes[0].rangeSq, 4);
  EXPECT_EQ(d.lobes[1].rangeSq, 16); // the light's own range
  EXPECT_EQ(d.lobes[1].color.b, 1);
}

TEST(LevelLightsText, RefusesWhatTheRecordCannotHold)
{
  // The first text has ten sky entries; the others have an unknown block or a range or ray length
  // not above 0.
  for (const char *bad : {"sky:p3=1,1,1\nsky:p3=1,1,1\nsky:p3=1,1,1\nsky:p3=1,1,1\nsky:p3=1,1,1\nsky:p3=1,1,1\nsky:p3=1,1,1\n"
                          "sky:p3=1,1,1\nsky:p3=1,1,1\nsky:p3=1,1,1\n",
         "spot{}\n", "omni{ range:r=0; }\n", "omni{ range:r=-2; }\n", "omni{ halo{} }\n", "omni{ lobe{ range:r=0; } }\n",
         "dir{ rayLength:r=0; }\n"})
    EXPECT_THROW(lights_of(bad), std::invalid_argument) << bad;
}

// The sampler sees what the game's reader makes of the record: the lamp lights what lies below it
// within its range and nothing above it or beyond.
TEST(LevelLightsText, SamplesTheSetAsTheGameReadsIt)
{
  const std::unique_ptr<LevelLights> l = load_described_lights(
    lights_of("sky:p3=0.4, 0.4, 0.4\nomni{ pos:p3=0, 5, 0; range:r=8; bodyRadius:r=1; lobe{ dir:p3=0, -1, 0; color:p3=300, 300, 300; } }\n"));
  // 30 units away is outside the lamp's range of 8, so this is the sky alone and the base for the
  // other points.
  const float open = c0(*l, Point3(30, 0.7f, 0));
  EXPECT_GT(open, 0);
  EXPECT_GT(c0(*l, Point3(0, 0.7f, 0)), open * 1.5f);
  EXPECT_FLOAT_EQ(c0(*l, Point3(0, 5.f + 1, 0)), open);
  // 4.3 down and 9 across is about 10 units from the lamp, beyond its range of 8.
  EXPECT_FLOAT_EQ(c0(*l, Point3(0, 0.7f, 9)), open);
}

TEST(LevelLightsText, MissingFileIsNamed)
{
  try
  {
    read_text_level_lights("no_such_lights.blk");
    // FAIL records the failure and returns without throwing, so the catch below can't swallow it.
    FAIL();
  }
  catch (const std::invalid_argument &e)
  {
    EXPECT_NE(std::string(e.what()).find("no_such_lights.blk"), std::string::npos);
  }
}
