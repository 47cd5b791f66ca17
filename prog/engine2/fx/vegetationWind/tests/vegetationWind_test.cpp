// Vegetation wind against a compiled dump of the twelve wind vectors: settings and defaults, the
// spring step and its generator order, reproducible angles, the vectors in world space.
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_vegetationWind.h>
#include <ioSys/mvu_memIo.h>
#include <shaderDump.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_testing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Declares the globals windMatrix1X to windMatrix4Z. The one named by skip is left out, which lets
// a test reach the missing-variable error in load.
std::string wind_source(const char *skip = "")
{
  std::string s;
  for (int n = 1; n <= 4; n++)
    for (const char *axis : {"X", "Y", "Z"})
    {
      const std::string name = "windMatrix" + std::to_string(n) + axis;
      if (name != skip)
        s += "global{ name:t=\"" + name + "\"; type:t=\"color4\"; }\n";
    }
  return s;
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves this function, not the
// test that called it.
void load_dump(const std::string &source)
{
  const std::vector<uint8_t> bytes = compile_shader_dump(source);
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(shader_dump.load(stream, int(bytes.size())));
}

// EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a value.
DataBlock blk_of(const char *text)
{
  DataBlock blk;
  EXPECT_TRUE(blk.loadTextCopy(text, int(strlen(text)), "wind.blk"));
  return blk;
}

// Repeats the generator of VegetationWind::step so that the expected values do not come from the
// tested code. The seed is a reference, so each call continues the sequence.
float lcg_target(uint32_t &seed, float amp)
{
  seed = seed * 1103515245u + 12345u;
  return float(int((seed >> 16) & 0x7FFF) * 2 - 32768) / 32768.0f * amp;
}

Color4 global(const char *name)
{
  Color4 c;
  EXPECT_TRUE(get_shader_global_color4(get_shader_variable_id(name), c)) << name;
  return c;
}

class Wind : public ::testing::Test
{
protected:
  void SetUp() override { load_dump(wind_source()); }
  void TearDown() override { shader_dump.clear(); }
};
} // namespace

TEST_F(Wind, SettingsAndDefaults)
{
  VegetationWind w;
  w.load(blk_of(""));
  EXPECT_EQ(w.seed, 12345u);
  EXPECT_FLOAT_EQ(w.rocking.amp, 0.05f);
  EXPECT_FLOAT_EQ(w.rustling.amp, 0.2f);
  for (const WindSpringParams *p : {&w.rocking, &w.rustling})
  {
    EXPECT_FLOAT_EQ(p->pk, 10);
    EXPECT_FLOAT_EQ(p->ik, 0);
    EXPECT_FLOAT_EQ(p->dk, 0.02f);
  }
  // rustling sets pk alone here, so its amp must come out as the default 0.2.
  w.load(blk_of("seed:i=7\nrocking{ amp:r=0.5; pk:r=2; ik:r=0.25; dk:r=0.5; }\nrustling{ pk:r=3; }"));
  EXPECT_EQ(w.seed, 7u);
  EXPECT_FLOAT_EQ(w.rocking.amp, 0.5f);
  EXPECT_FLOAT_EQ(w.rocking.ik, 0.25f);
  EXPECT_FLOAT_EQ(w.rustling.amp, 0.2f);
  EXPECT_FLOAT_EQ(w.rustling.pk, 3);
}

// Runs a second copy of the spring formula beside the class and compares angles, velocities and
// the final seed.
TEST_F(Wind, SpringStepsInGeneratorOrder)
{
  VegetationWind w;
  w.load(blk_of("seed:i=99\nrocking{ amp:r=0.5; pk:r=2; ik:r=0.25; dk:r=0.5; }\nrustling{ amp:r=1; pk:r=4; }"));
  const float dt = 0.1f;
  // Springs by hand, in the order entry 0 rocking, entry 0 rustling, entry 1 rocking, ...
  struct S
  {
    float a = 0, t = 0, v = 0;
  } springs[4][2];
  uint32_t seed = 99;
  // A step moves the angle by the velocity from before it, so all angles are still 0 after the
  // first frame. More frames are needed for the non-zero check below.
  for (int frame = 0; frame < 3; frame++)
  {
    w.update(dt);
    for (auto &entry : springs)
      for (int k = 0; k < 2; k++)
      {
        const WindSpringParams &p = k ? w.rustling : w.rocking;
        S &s = entry[k];
        // The old values are copied first because the lines below overwrite them; the velocity
        // formula needs the old target as well as the new one.
        const float t = s.t, a = s.a, v = s.v;
        s.t = lcg_target(seed, p.amp);
        s.a = a + v * dt;
        s.v = v + dt * p.pk * ((s.t - a) - p.dk * v + p.ik * (2 * (t - a) - v * dt));
      }
  }
  // Equal seeds show that the same number of draws was made: 3 frames x 4 entries x 2 springs =
  // 24.
  EXPECT_EQ(w.seed, seed);
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 2; k++)
    {
      EXPECT_FLOAT_EQ(w.entries[i][k].angle, springs[i][k].a) << i << k;
      EXPECT_FLOAT_EQ(w.entries[i][k].vel, springs[i][k].v) << i << k;
      EXPECT_NE(w.entries[i][k].angle, 0) << i << k;
    }

  // The same seed and steps reproduce the angles.
  VegetationWind again;
  again.load(blk_of("seed:i=99\nrocking{ amp:r=0.5; pk:r=2; ik:r=0.25; dk:r=0.5; }\nrustling{ amp:r=1; pk:r=4; }"));
  for (int frame = 0; frame < 3; frame++)
    again.update(dt);
  // Exact equality is expected, since both objects run the same arithmetic in the same order. This
  // spring is stepped last, so its target depends on all the draws before it.
  EXPECT_EQ(again.entries[3][1].angle, w.entries[3][1].angle);
}

// With zero amplitude the targets are 0 and the springs stay at rest. The sines and cosines are
// then exactly 0 and 1, which is why the vectors can be compared exactly.
TEST_F(Wind, AmplitudeZeroGivesTheCameraAxes)
{
  VegetationWind w;
  w.load(blk_of("rocking{ amp:r=0; }\nrustling{ amp:r=0; }"));
  for (int frame = 0; frame < 5; frame++)
    w.update(0.02f);
  // A camera turned 90 degrees about Y, then moved.
  const TMatrix cam{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {5, 6, 7}}};
  // The vectors are directions, so the camera position (5, 6, 7) must not appear in them. The
  // local Z axis turns into (1, 0, 0) and is published negated as (-1, 0, 0).
  w.setShaderVars(cam);
  for (int n = 1; n <= 4; n++)
  {
    const std::string base = "windMatrix" + std::to_string(n);
    EXPECT_EQ(global((base + "X").c_str()), (Color4{0, 0, -1, 0})) << n;
    EXPECT_EQ(global((base + "Y").c_str()), (Color4{0, 1, 0, 0})) << n;
    EXPECT_EQ(global((base + "Z").c_str()), (Color4{-1, 0, 0, 0})) << n;
  }
}

TEST_F(Wind, VectorsRotateByTheAngles)
{
  VegetationWind w;
  w.load(blk_of(""));
  // The angles are written directly and update is not called, so the result depends on these two
  // numbers alone. Index 2 corresponds to windMatrix3, as the names count from 1.
  w.entries[2][0].angle = 0.3f;
  w.entries[2][1].angle = -0.2f;
  w.setShaderVars(TMatrix::IDENT);
  const float r = 0.3f, u = -0.2f;
  const Color4 x = global("windMatrix3X"), y = global("windMatrix3Y"), z = global("windMatrix3Z");
  EXPECT_FLOAT_EQ(x.r, std::cos(r) * std::cos(u));
  EXPECT_FLOAT_EQ(x.g, -std::sin(r));
  EXPECT_FLOAT_EQ(x.b, std::cos(r) * std::sin(u));
  EXPECT_FLOAT_EQ(y.r, std::sin(r) * std::cos(u));
  EXPECT_FLOAT_EQ(y.b, std::sin(r) * std::sin(u));
  EXPECT_FLOAT_EQ(z.r, std::sin(u)); // minus m2
  EXPECT_FLOAT_EQ(z.b, -std::cos(u));
  EXPECT_EQ(x.a, 0);
}

// Does not use the Wind fixture, whose SetUp loads all the variables. For the same reason it has
// to clear the dump itself.
TEST(WindLoad, MissingVariableIsFatal)
{
  load_dump(wind_source("windMatrix3Y"));
  VegetationWind w;
  const DataBlock blk;
  EXPECT_NE(mvu::fatal_text_of([&] { w.load(blk); }).find("Shader variable 'windMatrix3Y' not found."), std::string::npos);
  shader_dump.clear();
}
