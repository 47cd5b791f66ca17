// The tyre tracks in the game scene: they join their slot with their settings and leave it on
// release, the slot's act ages the wheels' strips, its before-draw culls the finished ones by distance.
#include "sceneTestConsole.h"

#include <gameScene.h>
#include <tireTracksPart.h>

#include <3d/mvu_drv3d.h>
#include <fx/mvu_gameView.h>
#include <testing/mvu_demoShaders.h>
#include <texPack/mvu_texPack.h>
#include <vehiclePhys/mvu_tireTracks.h>
#include <workCycle/mvu_startupModules.h>
#include <gtest/gtest.h>

namespace
{
struct TireTracksPartTest : testing::Test, SceneFileTest
{
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("tire tracks part")) << Driver3d::get_last_error();
    install_default_texture_factory(); // the mark's texture slot without a name: the game's "tex/missing"
    write_test_file("tires.blk", "SpawnParams{ carside_speed{ min:r=1; max:r=2; } finalizeTime:r=0.25; }\n"
                                 "VisualParams{ maxVisibleDist:r=50; }\n");
  }
  void TearDown() override
  {
    release_tire_tracks();
    term_startup_modules(1);
    Driver3d::release_driver();
  }
  GameScenePart *part() const { return game_scene().getPart(PART_TIRE_TRACKS); }
};

// A wheel sliding 3 m along +z from the origin.
void slide(TireTrack &t)
{
  for (int i = 0; i <= 10; i++)
    t.addPoint(Point3(0, 1, 0), Point3(0, 0, 0.3f * float(i)), Point3(0, 0, 1), Point3(), Color3{1, 1, 1}, 2, 0);
}
} // namespace

TEST_F(TireTracksPartTest, JoinsAgesCullsAndLeaves)
{
  ASSERT_EQ(part(), nullptr);
  init_tire_tracks("tires.blk");
  ASSERT_NE(part(), nullptr);
  TireTrack *t = TireTracks::create();
  ASSERT_NE(t, nullptr);
  slide(*t);
  ASSERT_NE(t->strip, nullptr);
  const TireTrackStrip *s = t->strip;

  part()->act(0.1f);
  EXPECT_NE(t->strip, nullptr); // still within finalizeTime
  part()->act(0.2f);
  EXPECT_EQ(t->strip, nullptr);
  EXPECT_TRUE(s->inUse && !s->attached);

  game_camera_pos = Point3(0, 0, 200); // farther than maxVisibleDist
  part()->beforeRender(0, 0);
  EXPECT_FALSE(s->visible);

  release_tire_tracks();
  EXPECT_EQ(part(), nullptr);
  EXPECT_EQ(TireTracks::create(), nullptr);
}
