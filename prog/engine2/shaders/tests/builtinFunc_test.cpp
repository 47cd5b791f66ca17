// Built-in shader functions: their table, values at known times and arguments, and their fatal arguments.
#include <shaders/mvu_shStcode.h>
#include <testing/mvu_testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::EndsWith;

namespace
{
// Runs one built-in at the given time. Each value goes into the first component of its own
// argument, after bf_prepare_args has set args up for that id.
Point4 call(int id, std::initializer_list<float> values, int64_t timeUsec = 0)
{
  set_shader_time(timeUsec);
  BfArgs args;
  bf_prepare_args(id, args);
  int j = 0;
  for (float v : values)
    args.arg[j++].value[0] = v;
  // A filler that none of the expected results contain, so a component the function does not write
  // can be recognized.
  Point4 result(-9, -9, -9, -9);
  evaluate(id, result, args);
  // Puts the clock back so that a later test does not inherit this call's time.
  set_shader_time(0);
  return result;
}

// The end of gust segment k.
float wind_end(int k)
{
  // The segments' relative lengths. They add up to 9.38, so the division makes the whole cycle one
  // second long and wind_end(10) is 1; k must not exceed 10.
  const float w[] = {1.0f, 0.66f, 0.8f, 1.0f, 0.66f, 0.8f, 1.0f, 0.66f, 0.8f, 1.0f, 1.0f};
  float s = 0;
  for (int i = 0; i <= k; i++)
    s += w[i];
  return s / 9.38f;
}
} // namespace

TEST(BuiltinFunctions, Table)
{
  // The last two rows are ids just past each end of the table, which must get the fallback
  // answers.
  const struct
  {
    int id;
    const char *name;
    int args, kind;
  } table[] = {{BF_TIME_PHASE, "BF_TIME_PHASE", 2, 0}, {BF_SQRT, "BF_SQRT", 1, 0}, {BF_ANIM_FRAME, "BF_ANIM_FRAME", 4, 1},
    {BF_WIND_COEFF, "BF_WIND_COEFF", 2, 1}, {BF_FADE_VAL, "BF_FADE_VAL", 4, 0}, {11, "<?}", 0, -1}, {-1, "<?}", 0, -1}};
  for (const auto &t : table)
  {
    EXPECT_STREQ(bf_name(t.id), t.name);
    EXPECT_EQ(bf_arg_count(t.id), t.args) << t.name;
    EXPECT_EQ(bf_result_kind(t.id), t.kind) << t.name;
  }
}

TEST(BuiltinFunctions, Values)
{
  // A first argument of 0 would be a division by zero, and gives 0 instead.
  EXPECT_EQ(call(BF_TIME_PHASE, {0, 0.5f}, 3000000).x, 0.f);
  // (3 s + 0.5) / 2 is 1.75, of which the fraction 0.75 is kept. Below, -0.5 s / 2 stays at -0.25
  // and is not wrapped to 0.75.
  EXPECT_EQ(call(BF_TIME_PHASE, {2, 0.5f}, 3000000).x, 0.75f);
  EXPECT_EQ(call(BF_TIME_PHASE, {2, 0}, -500000).x, -0.25f);
  EXPECT_FLOAT_EQ(call(BF_SIN, {1.5f}).x, sinf(1.5f));
  EXPECT_FLOAT_EQ(call(BF_COS, {1.5f}).x, cosf(1.5f));
  EXPECT_FLOAT_EQ(call(BF_POW, {2, 10}).x, 1024.f);
  EXPECT_FLOAT_EQ(call(BF_ROOT, {16, 2}).x, 4.f);
  EXPECT_EQ(call(BF_SQRT, {0}).x, 0.f);
  EXPECT_NEAR(call(BF_SQRT, {2}).x, 1.41421356f, 1e-6f);
  EXPECT_FLOAT_EQ(call(BF_RAD, {180}).x, 3.14159265f);
  EXPECT_FLOAT_EQ(call(BF_DEG, {1}).x, 57.295776f);
  // Compares all four components, so the zeros must have been written over the -9 filler.
  EXPECT_EQ(call(BF_ANIM_FRAME, {0.5f, 4, 4, 16}), Point4(0.75f, 0.25f, 0, 0));
  EXPECT_FLOAT_EQ(call(BF_FADE_VAL, {1, 0, 0.2f, 0}, 0).x, 1.f);
  EXPECT_FLOAT_EQ(call(BF_FADE_VAL, {1, 0, 0.2f, 0}, 500000).x, 0.2f);
  // The fade is not linear: halfway in time between the two checks above, a straight line from 1
  // to 0.2 would be at 0.6.
  EXPECT_FLOAT_EQ(call(BF_FADE_VAL, {1, 0, 0.2f, 0}, 250000).x, 0.8f);
}

TEST(BuiltinFunctions, WindGusts)
{
  Point4 r = call(BF_WIND_COEFF, {1, 0}, 0);
  EXPECT_EQ(r.x, 0.f);
  EXPECT_EQ(r.y, 1.f);
  EXPECT_EQ(r.z, -9.f); // left as it was
  // 1.66 / 9.38 s, rounded to 176972 microseconds; the rounding is why the checks below allow a
  // small error.
  const int64_t atEnd1 = llrint(double(wind_end(1)) * 1e6);
  r = call(BF_WIND_COEFF, {1, 0}, atEnd1);
  EXPECT_NEAR(r.x, 1.f, 1e-4f);
  EXPECT_NEAR(r.y, 1.5f, 1e-4f);
  r = call(BF_WIND_COEFF, {1, 0}, 500000);
  // Half a second falls in segment 5, which runs from about 0.439 to 0.525 s, so x is the part of
  // it that has passed, about 0.71.
  EXPECT_NEAR(r.x, (0.5f - wind_end(4)) / (wind_end(5) - wind_end(4)), 1e-5f);
  EXPECT_GT(r.y, 1.25f);
  EXPECT_LT(r.y, 1.5f);
}

TEST(BuiltinFunctions, InvalidArgumentsStopTheProgram)
{
  // Only the end of the text is matched, so whatever the fatal handler puts in front does not
  // matter.
  EXPECT_THAT(mvu::fatal_text_of([] { call(BF_ROOT, {8, 0}); }), EndsWith("invalid arguments in shader function 'root(8.0000, 0.0000)'"));
  EXPECT_THAT(mvu::fatal_text_of([] { call(BF_ROOT, {-1, 2}); }), EndsWith("'root(-1.0000, 2.0000)'"));
  EXPECT_THAT(mvu::fatal_text_of([] { call(BF_SQRT, {-1}); }), EndsWith("invalid arguments in shader function 'sqrt(-1.0000)'"));
  EXPECT_THAT(mvu::fatal_text_of([] { call(BF_ANIM_FRAME, {0.5f, 0, 4, 16}); }),
    EndsWith("invalid arguments in shader function 'anim_frame(0.5000, 0.0000, 4.0000 16.0000)'"));
  // With an unknown id bf_prepare_args must return normally, since the expected message is the one
  // from evaluate.
  EXPECT_THAT(mvu::fatal_text_of([] { call(11, {}); }), EndsWith("evaluate - no code for evaluate: id=11 name='<?}'"));
}
