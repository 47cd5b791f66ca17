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

TEST_F(DemoLevel, FixedCameraSeesGroundRoadAndBuilding)
{
  RenderScene *loaded = loadLevel();
  ASSERT_TRUE(loaded);
  RenderScene &scene = *loaded;
  EXPECT_EQ(scene.nodes.size(), 13); // four lots, three streets, four buildings, the street lamp and its head
  EXPECT_EQ(scene.lightmaps.size(), 3);

  const TMatrix view = setCamera(Point3(0, 25, -75), Point3(0, 0, 10), 1.f);
  const Frame f = draw_frame([&] {
    Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    shadermesh_reset_state();
    scene.renderOpaque();
    scene.renderTrans();
    shadermesh_end_render();
  });
  auto pixel = [&](const Point3 &world) { return pixelOf(f, view, world); };
  // Texture x lightmap x diffuse colour of the text source (levels/city.level.blk).
  EXPECT_PRED2(near4, pixel(Point3(0, 0, -40)), 0x3D3D44u);        // road: asphalt x 216
  EXPECT_PRED2(near4, pixel(Point3(-30, 0, -53)), 0x57873Fu);      // south-west lot: grass x sunlit
  EXPECT_PRED2(near4, pixel(Point3(-27.5f, 13.1f, -45)), 0x9A7E5Eu); // south-west building, its 4th lightmap row
  EXPECT_PRED2(near4, f.at(0.5f, 0.02f), 0u);                      // sky: nothing drawn

  // The collision section: the ground and the building's roof.
  float t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(0, 50, -50), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 50, 1e-3);
  t = 100;
  EXPECT_TRUE(tracers.traceRay(Point3(-30, 50, -30), Point3(0, -1, 0), t));
  EXPECT_NEAR(t, 20, 1e-3);
}
