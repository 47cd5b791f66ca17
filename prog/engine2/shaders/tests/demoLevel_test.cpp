// The demo level as the game gets it: levels/city.bin, written at build time from its text source,
// loaded through the level loader with the demo's shader classes, drawn from a fixed camera down the
// north-south street; and its collision section traced.
#include "demoLevelFixture.h"

#include <scene/mvu_rayTracerSection.h>

// The demo level device with the collision section's handler.
class DemoLevel : public DemoLevelDevice
{
protected:
  void SetUp() override
  {
    DemoLevelDevice::SetUp();
    client.handlers.add(uint32_t(RAYTRACER_SECTION_TAG), &rtHandler);
  }

  SceneRayTracers tracers;
  RayTracerSectionHandler rtHandler{tracers};
};

namespace
{
int red(uint32_t c) { return int(c >> 16 & 0xFF); }
int green(uint32_t c) { return int(c >> 8 & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }
} // namespace

// The level's light is baked (the sun from the west-south-west, 26 degrees up: (-0.8, 0.47, -0.3)
// towards it; the sky; the street lamp at (-6.35, 4.5, -30)) and its textures painted, so the
// expectations compare places that only the light tells apart.
TEST_F(DemoLevel, FixedCameraSeesTheBakedDuskLight)
{
  RenderScene *loaded = loadLevel();
  ASSERT_TRUE(loaded);
  RenderScene &scene = *loaded;
  // four lots, three streets, four buildings, the street lamp and its head, the pit under the land's hole
  EXPECT_EQ(scene.nodes.size(), 14);
  EXPECT_EQ(scene.lightmaps.size(), 6); // the text's five and the baked atlas
  ASSERT_TRUE(sky);

  const TMatrix view = setCamera(Point3(0, 25, -75), Point3(0, 0, 10), 1.f);
  const Frame f = draw_frame([&] {
    Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    shadermesh_reset_state();
    scene.renderOpaque();
    scene.renderTrans();
    shadermesh_end_render();
  });
  // The mean colour of an n x n grid of points over the parallelogram from corner along a and b.
  auto mean = [&](const Point3 &corner, const Point3 &a, const Point3 &b) {
    const int n = 12;
    int sum[3] = {};
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
      {
        const uint32_t c = pixelOf(f, view, corner + a * ((float(i) + 0.5f) / n) + b * ((float(j) + 0.5f) / n));
        sum[0] += red(c), sum[1] += green(c), sum[2] += blue(c);
      }
    return uint32_t(sum[0] / (n * n)) << 16 | uint32_t(sum[1] / (n * n)) << 8 | uint32_t(sum[2] / (n * n));
  };
  // One street tile (12 m along the north-south street, between the kerbs' lines) in the sun, and one
  // in the south-west building's shadow: a ray towards the sun from z -30 meets the building's east
  // wall (x -15) at z -35.6, 8.8 m up; from z 8..20 it passes north of it and under the north-west
  // building's shadow (which begins at z 26.75 on the street).
  const Point3 across(7, 0, 0), along(0, 0, 12);
  const uint32_t sunlit = mean(Point3(-3.5f, 0, 8), across, along), shaded = mean(Point3(-3.5f, 0, -36), across, along);
  EXPECT_GT(red(sunlit), red(shaded) * 3 / 2) << std::hex << sunlit << " " << shaded;
  // The shade has the sky's light alone: bluer than the sun's orange.
  EXPECT_GT(blue(shaded) * red(sunlit), red(shaded) * blue(sunlit)) << std::hex << sunlit << " " << shaded;
  // In that shadow the street lamp lights its foot: 1.3 m from under its head against 8 m along.
  const uint32_t foot = mean(Point3(-5, 0, -31), Point3(2, 0, 0), Point3(0, 0, 2));
  const uint32_t away = mean(Point3(-5, 0, -23), Point3(2, 0, 0), Point3(0, 0, 2));
  EXPECT_GT(red(foot), red(away) * 3 / 2) << std::hex << foot << " " << away;
  // The south-west building's south wall has the low sun at a slant; its east wall is in its own
  // shadow. The same part of a facade tile (16 m, u from the wall's west or south end, v up) on each:
  // its last quarter across, 8 to 16 m up.
  const uint32_t south = mean(Point3(-28, 8, -45), Point3(4, 0, 0), Point3(0, 8, 0));
  const uint32_t east = mean(Point3(-15, 8, -33), Point3(0, 0, 4), Point3(0, 8, 0));
  EXPECT_GT(red(south), red(east) * 5 / 4) << std::hex << south << " " << east;
  // The south-west lot in the sun, between the building and the frame's edge, is grass.
  const uint32_t lot = mean(Point3(-24, 0, -54), Point3(8, 0, 0), Point3(0, 0, 7));
  EXPECT_GT(green(lot), red(lot)) << std::hex << lot;
  EXPECT_GT(green(lot), blue(lot)) << std::hex << lot;
  EXPECT_PRED2(near4, f.at(0.5f, 0.02f), 0u); // sky: nothing of the level drawn

  // The collision section: the ground and the building's roof.
  float t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(0, 50, -50), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 50, 1e-3);
  t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(-30, 50, -30), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 20, 1e-3);
}

// The environment scene: the dusk sky's dome around the camera, deep blue overhead and orange at the
// horizon.
TEST_F(DemoLevel, TheSkyDomeIsADuskSky)
{
  ASSERT_TRUE(loadLevel());
  ASSERT_TRUE(sky);
  auto look = [&](const Point3 &dir) {
    setCamera(Point3(0, 0, 0), dir, 1.f);
    return draw_frame([&] {
      Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
      shadermesh_reset_state();
      sky->renderOpaque();
      shadermesh_end_render();
    });
  };
  const uint32_t up = look(Point3(0.01f, 1, 0)).at(0.5f, 0.5f);
  const Frame level = look(Point3(0, 0, 1));
  const uint32_t horizon = level.at(0.5f, 0.5f - 0.5f * hk * std::tan(0.1f)); // 0.1 rad up the dome: v 0.8
  EXPECT_GT(blue(up), red(up) * 2) << std::hex << up;
  EXPECT_LT(blue(up) + red(up) + green(up), 200) << std::hex << up;
  EXPECT_GT(red(horizon), blue(horizon) + 40) << std::hex << horizon;
  EXPECT_GT(red(horizon), 150) << std::hex << horizon;
}
