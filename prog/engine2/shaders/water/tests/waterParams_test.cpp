// The water parameters: defaults, direction matrices, scroll periods, and sizes that cannot divide.
#include <dataBlock/mvu_dataBlock.h>
#include <shaders/mvu_waterRender.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The parse is only expected, not asserted, so a failed parse marks the test as failed but still
// goes on to read the block. With no "water" block in the text, the reader's null path decides the
// values.
WaterParams params_of(const std::string &text)
{
  DataBlock root;
  EXPECT_TRUE(root.loadTextCopy(text.c_str(), int(text.size()), "GameParams.blk"));
  WaterParams p;
  read_water_params(root.getBlockByName("water"), p);
  return p;
}

// Compares with a tolerance because a quarter turn in float leaves a cosine near -4e-8, not an
// exact 0.
void expect_matrix(const Color4 &m, const Color4 &expected)
{
  EXPECT_NEAR(m.r, expected.r, 1e-6f);
  EXPECT_NEAR(m.g, expected.g, 1e-6f);
  EXPECT_NEAR(m.b, expected.b, 1e-6f);
  EXPECT_NEAR(m.a, expected.a, 1e-6f);
}
} // namespace

TEST(WaterParams, AnAbsentBlockGivesEveryDefault)
{
  WaterParams p;
  read_water_params(nullptr, p);
  EXPECT_EQ(p.layerSize[1], (Point2{-10, 5})); // layer 2 scales by (1 / -10, 1 / 5)
  EXPECT_EQ(p.layerSpeed[3], (Point2{0.6f, 0.2f}));
  EXPECT_EQ(p.waveSize[2], (Point2{4, 1}));
  EXPECT_FLOAT_EQ(p.waveAngle[3], 60 * 0.017453292f);
  EXPECT_EQ(p.foamSize, (Point2{1, 1}));
  EXPECT_EQ(p.amplitudeSize, (Point2{30, 30}));
  EXPECT_EQ(p.reflectionBumpScale, (Point2{1, 10}));
  EXPECT_FLOAT_EQ(p.enviBumpScale, 0.4f);
  EXPECT_FLOAT_EQ(p.objectToSceenRatio, 0.05f);
  EXPECT_FLOAT_EQ(p.nearRatioOffset, 0);
  EXPECT_FLOAT_EQ(p.visibilityRangeMultiplier, 0.1f);

  // The byte comparison also covers fields with no expectation above, such as foamParallaxScale,
  // so an empty block and a null one must agree on the whole struct.
  WaterParams fromEmpty = params_of("water{}");
  EXPECT_EQ(std::memcmp(&fromEmpty, &p, sizeof(p)), 0);
}

TEST(WaterParams, KeysReplaceTheirDefaults)
{
  // Keys count from 1 and the arrays from 0: layerSize3 lands in layerSize[2], while its neighbour
  // layerSize[1] must keep its default.
  const WaterParams p =
    params_of("water{ layerSize3:p2=2, 4; waveDir2:r=90; foamSpeed:p2=1, 2; objectToSceenRatio:r=0.5; }");
  EXPECT_EQ(p.layerSize[2], (Point2{2, 4}));
  EXPECT_EQ(p.layerSize[1], (Point2{-10, 5}));
  EXPECT_FLOAT_EQ(p.waveAngle[1], 90 * 0.017453292f);
  EXPECT_EQ(p.foamSpeed, (Point2{1, 2}));
  EXPECT_FLOAT_EQ(p.objectToSceenRatio, 0.5f);
  // Layer 2 turned by 90 degrees with its default size (1, 2).
  expect_matrix(water_direction_matrix(p.waveAngle[1], p.waveSize[1]), {0, -1, -0.5f, 0});
  // With no turn only the diagonal is left: 1 / 2 for x and -1 / 4 for y, whose sign is flipped.
  expect_matrix(water_direction_matrix(0, {2, 4}), {0.5f, 0, 0, -0.25f});
}

// One bad component drops the whole pair: (0, 3) gives (7, -60), not (7, 3). The 1e-45 case is
// there because a test against zero would not catch it: its reciprocal overflows float to
// infinity. Negative sizes divide well and are kept.
TEST(WaterParams, SizesThatCannotDivideKeepTheirDefaults)
{
  using Field = Point2 (*)(const WaterParams &);
  const struct
  {
    const char *text;
    Field field;
    Point2 expected;
  } cases[] = {
    {"water{ layerSize1:p2=0, 3; }", [](const WaterParams &p) { return p.layerSize[0]; }, {7, -60}},
    {"water{ layerSize4:p2=3, 0; }", [](const WaterParams &p) { return p.layerSize[3]; }, {60, 10}},
    {"water{ waveSize2:p2=0, 0; }", [](const WaterParams &p) { return p.waveSize[1]; }, {1, 2}},
    {"water{ waveSize3:p2=1e-45, 1; }", [](const WaterParams &p) { return p.waveSize[2]; }, {4, 1}},
    {"water{ foamSize:p2=0, 1; }", [](const WaterParams &p) { return p.foamSize; }, {1, 1}},
    {"water{ amplitudeSize:p2=5, 0; }", [](const WaterParams &p) { return p.amplitudeSize; }, {30, 30}},
    {"water{ amplitudeSize:p2=-5, 0.5; }", [](const WaterParams &p) { return p.amplitudeSize; }, {-5, 0.5f}},
  };
  for (const auto &c : cases)
  {
    const WaterParams p = params_of(c.text);
    const Point2 got = c.field(p);
    EXPECT_EQ(got, c.expected) << c.text;
    EXPECT_TRUE(std::isfinite(1 / got.x) && std::isfinite(1 / got.y)) << c.text;
  }
}

TEST(WaterParams, ScrollOffsetsRepeatWithTheLayerPeriod)
{
  // Only x is compared one period later. The y offset repeats after 1000 x 60 / 0.8 = 75000 ms, a
  // different period, so just its range is checked.
  WaterParams p;
  read_water_params(nullptr, p);
  // Layer 1: 1000 x 7 / 0.09 ms, about 77.8 s.
  const double period = 1000.0 * 7 / 0.09;
  for (double t : {0.0, 1234.0, 40000.0, 3.6e9})
  {
    const Point2 a = water_scroll(t, p.layerSpeed[0], p.layerSize[0]);
    const Point2 b = water_scroll(t + period, p.layerSpeed[0], p.layerSize[0]);
    // Compares the fractions around the wrap: 0.99999 against 0.00001 gives 2.49998, whose
    // fraction 0.49998 is still close to 0.5. Adding 1.5 also keeps the argument of fmod positive,
    // since the difference is above -1.
    EXPECT_NEAR(std::fmod(a.x - b.x + 1.5, 1.0), 0.5, 1e-4) << t;
    EXPECT_GE(a.x, 0);
    EXPECT_LT(a.x, 1);
    EXPECT_GE(a.y, 0);
    EXPECT_LT(a.y, 1);
  }
  const Point2 half = water_scroll(period / 2, p.layerSpeed[0], p.layerSize[0]);
  EXPECT_NEAR(half.x, 0.5f, 1e-5f);
  // A negative ratio still gives a fraction in 0 .. 1: -0.8 / 60 over 1.5 s is -0.02.
  EXPECT_NEAR(water_scroll(1500, {0.09f, -0.8f}, {7, 60}).y, 0.98f, 1e-5f);
}
