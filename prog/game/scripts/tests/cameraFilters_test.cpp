// Camera filters: smoothing by its factor and duration, the shakes' envelope and their expiry, the
// direction shake's rotation and the compounding of filters in list order.
#include <cameraFilters.h>
#include <gtest/gtest.h>
#include <math.h>

namespace
{
struct CameraFilters : testing::Test
{
  void TearDown() override { clearCameraFilters(); }
  static TMatrix at(float x)
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(x, 0, 0);
    return tm;
  }
  // Applies the filters to a camera at x with the field of view given; returns the filtered x.
  static float apply_x(float x, float &fov)
  {
    TMatrix tm = at(x);
    apply_camera_filters(tm, fov);
    return tm.col[3].x;
  }
};
} // namespace

TEST_F(CameraFilters, SmoothingFactorZeroChangesNothingAndOneFreezes)
{
  const struct
  {
    float factor, second_x, second_fov;
  } cases[] = {{0.f, 10.f, 60.f}, {1.f, 0.f, 90.f}, {0.25f, 7.5f, 67.5f}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.factor);
    filterCameraSmooth(true, true, true, c.factor, 0);
    float fov = 90;
    EXPECT_FLOAT_EQ(apply_x(0, fov), 0); // the first apply only records
    EXPECT_FLOAT_EQ(fov, 90);
    fov = 60;
    EXPECT_FLOAT_EQ(apply_x(10, fov), c.second_x);
    EXPECT_FLOAT_EQ(fov, c.second_fov);
    clearCameraFilters();
  }
}

TEST_F(CameraFilters, TwoSmoothingFiltersCompound)
{
  filterCameraSmooth(true, false, false, 0.5f, 0);
  filterCameraSmooth(true, false, false, 0.5f, 0);
  float fov = 90;
  apply_x(0, fov);
  EXPECT_FLOAT_EQ(apply_x(10, fov), 2.5f); // 5 from the first, halved again by the second
}

TEST_F(CameraFilters, SmoothingDurationEndsOrNever)
{
  filterCameraSmooth(true, true, true, 0.5f, 0.001f);
  filterCameraSmooth(true, true, true, 0.5f, 0.25f);
  EXPECT_EQ(camera_filter_count(), 2);
  update_camera_filters(0.2f);
  EXPECT_EQ(camera_filter_count(), 2);
  update_camera_filters(0.05f); // 0.25 - 0.25 is no longer above 0
  EXPECT_EQ(camera_filter_count(), 1);
  for (int i = 0; i < 100; i++)
    update_camera_filters(1.f);
  EXPECT_EQ(camera_filter_count(), 1);
  filterCameraShakeFov(1, 0, 1, 0); // takes the freed slot
  EXPECT_EQ(camera_filter_count(), 2);
}

TEST_F(CameraFilters, ShakesFollowTheirDecayingSine)
{
  filterCameraShakePos(Point3(2, 0, 0), 3.f, 0.5f, 4.f, 0.01f);
  float fov = 90;
  EXPECT_FLOAT_EQ(apply_x(0, fov), 6.f); // vector x amplitude before the first update
  update_camera_filters(0.1f);           // time 0: sin 0
  EXPECT_FLOAT_EQ(apply_x(0, fov), 0.f);
  update_camera_filters(0.1f); // evaluated at time 0.1
  EXPECT_NEAR(apply_x(0, fov), 2 * sinf(0.4f) * expf(-0.05f) * 3, 1e-5f);

  clearCameraFilters();
  filterCameraShakeFov(5.f, 1.f, 2.f, 0.f);
  fov = 90;
  apply_x(0, fov);
  EXPECT_FLOAT_EQ(fov, 95.f);
  update_camera_filters(0.5f);
  update_camera_filters(0.5f);
  fov = 90;
  apply_x(0, fov);
  EXPECT_NEAR(fov, 90 + sinf(1.f) * expf(-0.5f) * 5, 1e-4f);
}

TEST_F(CameraFilters, ShakeBelowItsMinimumGoesAtTheFirstUpdate)
{
  filterCameraShakePos(Point3(0, 1, 0), 0.5f, 0, 1, 1.f);
  EXPECT_EQ(camera_filter_count(), 1);
  TMatrix tm = TMatrix::IDENT;
  float fov = 90;
  apply_camera_filters(tm, fov);
  EXPECT_FLOAT_EQ(tm.col[3].y, 0.5f); // applied once with its initial offset
  update_camera_filters(0.01f);
  EXPECT_EQ(camera_filter_count(), 0);
  // A decaying one goes once exp(-damping t) x amplitude drops below the minimum.
  filterCameraShakeFov(1, 10, 1, 0.5f);
  int updates = 0;
  while (camera_filter_count() && updates < 100)
  {
    update_camera_filters(0.01f);
    updates++;
  }
  EXPECT_EQ(updates, 8); // exp(-10 x 0.07) = 0.497 at the eighth update
}

TEST_F(CameraFilters, DirectionShakeTurnsTheAxes)
{
  filterCameraShakeDir(Point3(90, 0, 0), 0, 1, 0); // a quarter turn about the up axis, before any update
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(1, 2, 3);
  float fov = 90;
  apply_camera_filters(tm, fov);
  const Point3 expected[4] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, 2, 3}};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(tm.col[i][k], expected[i][k], 1e-6f) << "axis " << i << " component " << k;

  clearCameraFilters();
  filterCameraShakeDir(Point3(0, 90, 0), 0, 1, 0); // pitch: forward turns about the right axis by -90
  tm = TMatrix::IDENT;
  apply_camera_filters(tm, fov);
  EXPECT_NEAR(tm.col[2].y, 1.f, 1e-6f);
  EXPECT_NEAR(tm.col[1].z, -1.f, 1e-6f);
  EXPECT_NEAR(tm.col[0].x, 1.f, 1e-6f);
}

TEST_F(CameraFilters, ClearingAnEmptyListIsHarmless)
{
  clearCameraFilters();
  EXPECT_EQ(camera_filter_count(), 0);
  TMatrix tm = TMatrix::IDENT;
  float fov = 90;
  apply_camera_filters(tm, fov);
  update_camera_filters(1);
  EXPECT_EQ(tm, TMatrix::IDENT);
}
