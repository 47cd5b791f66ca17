// The lighting providers over the level's default lighting ("NL2D"), changed between updates so that
// each provider's caching and smoothing shows.
#include <shLighting.h>
#include <vehiclePhys/mvu_carInterfaces.h>

#include <levelWriter.h>

#include <ioSys/mvu_memIo.h>
#include <gtest/gtest.h>
#include <cstring>

namespace
{
// Default lighting whose constant band is (v, v, v), x band (b, b, b) and whose other bands are 0.
void set_default(float v, float b = 0)
{
  std::vector<uint8_t> bytes;
  const float f[15] = {v, v, v, b, b, b, 0, 0, 0, 0, 0, 0, 1, 1, 1};
  for (float x : f)
  {
    uint32_t u;
    memcpy(&u, &x, 4);
    put_u32(bytes, u);
  }
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  load_default_sh_lighting(s);
}

struct Provider
{
  ShLightProvider *p;
  ~Provider() { p->destroy(); }
  float c0() { return p->getSh()[0]; }
};

TEST(ShLighting, PointProviderResamplesOnlyBeyondItsRadiusAndAveragesThree)
{
  release_sh_volume();
  set_default(0.3f);
  Provider point{create_point_sh_light(2.f)};
  point.p->update(Point3(0, 0, 0), true);
  EXPECT_FLOAT_EQ(point.c0(), 0.3f);
  set_default(0.9f);
  point.p->update(Point3(2, 0, 0), false); // exactly the radius: no new sample
  EXPECT_FLOAT_EQ(point.c0(), 0.3f);
  point.p->update(Point3(4.5f, 0, 0), false);
  EXPECT_FLOAT_EQ(point.c0(), (0.9f + 0.3f + 0.3f) * 0.33333334f);
  point.p->update(Point3(9, 0, 0), true);
  EXPECT_FLOAT_EQ(point.c0(), 0.9f);
}

TEST(ShLighting, GridProviderSamplesOnItsFirstUpdateAndAgainOnlyInAnotherCell)
{
  release_sh_volume();
  set_default(0.2f);
  Provider grid{create_grid_sh_light(1.f)};
  grid.p->update(Point3(0, 0, 0), false);
  EXPECT_FLOAT_EQ(grid.c0(), 0.2f);
  set_default(0.6f);
  grid.p->update(Point3(0.7f, 0.2f, 0.9f), false); // the same cell: the corners stay
  EXPECT_FLOAT_EQ(grid.c0(), 0.2f);
  grid.p->update(Point3(-0.5f, 0.2f, 0.9f), false); // cell -1 along x
  EXPECT_FLOAT_EQ(grid.c0(), 0.6f);
}

TEST(ShLighting, SmoothedProviderEasesTowardItsTargetAndClampsTheConstantBand)
{
  release_sh_volume();
  set_default(0.5f);
  Provider smooth{create_smoothed_sh_light(0.2f, 3.f)};
  smooth.p->update(Point3(100, 0, 0), true);
  EXPECT_FLOAT_EQ(smooth.c0(), 0.5f);
  set_default(1.5f);
  smooth.p->update(Point3(110, 0, 0), false);
  const float target = (1.5f + 0.5f + 0.5f) * 0.33333334f; // the inner point provider's ring
  EXPECT_NEAR(smooth.c0(), 0.5f + 0.2f * (target - 0.5f), 1e-6f);
  set_default(3.f);
  smooth.p->update(Point3(200, 0, 0), true);
  const float *sh = smooth.p->getSh();
  for (int k = 0; k < 3; k++)
    EXPECT_FLOAT_EQ(sh[k], 1.f);
  setCloudyLighting(Point3(0, 0, 0), 0.f);
}

// A script car's probe has the lighting of its place from the start (its light band too, which
// gives the car's shadow its direction), then eases toward new places as the smoothed provider does.
TEST(ShLighting, ACarsLightProbeStartsAtItsPlaceAndFollowsTheCarSmoothed)
{
  release_sh_volume();
  set_default(0.3f, 0.2f);
  ICarLightProbe *probe = create_car_light_probe(Point3(100, 0, 0));
  EXPECT_FLOAT_EQ(probe->getLighting()[0], 0.3f);
  EXPECT_FLOAT_EQ(probe->getLighting()[9], 0.2f); // coefficient 3, the x band
  set_default(0.9f);
  probe->setPos(Point3(110, 0, 0), false);
  const float target = (0.9f + 0.3f + 0.3f) * 0.33333334f; // the inner point provider's ring
  EXPECT_NEAR(probe->getLighting()[0], 0.3f + 0.2f * (target - 0.3f), 1e-6f);
  probe->setPos(Point3(120, 0, 0), true); // the car put somewhere: at once
  EXPECT_FLOAT_EQ(probe->getLighting()[0], 0.9f);
  EXPECT_FLOAT_EQ(probe->getLighting()[9], 0.f);
  probe->release();
}

TEST(ShLighting, CloudyBlendAndClamp)
{
  release_sh_volume();
  set_default(1.f);
  setCloudyLighting(Point3(0, 0, 0), 0.25f);
  float sh[27] = {};
  apply_cloudy_lighting(sh);
  EXPECT_FLOAT_EQ(sh[0], 0.25f);
  setCloudyLighting(Point3(0, 0, 0), 0.f);
  float again[27] = {0.5f};
  apply_cloudy_lighting(again);
  EXPECT_FLOAT_EQ(again[0], 0.5f);
  Point3 c(1.5f, 0.5f, 2);
  clamp_color_to_one(c);
  EXPECT_EQ(c, Point3(1, 0.5f, 1));
}
} // namespace
