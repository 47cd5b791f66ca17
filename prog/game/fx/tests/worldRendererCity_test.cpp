// The demo city as the game draws it: the level loaded by the game's own load, the world renderer's
// frame through "WorldRenderer@targtex" and the post chain into the back buffer, from a fixed camera.
#include "demoCityFixture.h"

#include <gamePhysWorld.h>

#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <testing/mvu_testing.h>

#include <array>

namespace
{
class WorldRendererCity : public DemoCity
{
protected:
  void SetUp() override
  {
    DemoCity::SetUp();
    GameScene &scene = game_scene();
    ASSERT_TRUE(scene.land && scene.landRenderer);
    const float pos[2] = {0, -50};
    for (int i = 0; i < 2; i++)
    {
      scene.landRenderer->prepare(pos, *scene.land, false, false);
      scene.land->finishLoading();
    }
  }
};

TEST_F(WorldRendererCity, TheFrameShowsTheCityThroughThePostChain)
{
  ASSERT_TRUE(game_phys_world);
  EXPECT_EQ(game_phys_world->objects.size(), 1); // the parked car of the level's "REpr"
  EXPECT_NE(texmgr_find("WorldRenderer@targtex"), BAD_TEXTUREID);
  const std::vector<uint32_t> px = frame(Point3(14, 18, -78), Point3(0, 2, 0));
  ASSERT_EQ(px.size(), size_t(w) * size_t(h));
  const auto rgb = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
  // Above the roofs: the scene's background clear colour, through the chain unchanged.
  for (float fx : {0.1f, 0.5f, 0.9f})
    for (int c : rgb(at(px, fx, 0.05f)))
      EXPECT_NEAR(c, 0x40, 4) << fx;
  // The street ahead: grey asphalt; the lot south-east of the crossroads: lit grass; the west
  // building's warm wall: red over green over blue.
  const auto street = rgb(at(px, 0.42f, 0.8f)), lot = rgb(at(px, 0.75f, 0.75f)), wall = rgb(at(px, 0.15f, 0.35f));
  EXPECT_NEAR(street[0], street[1], 6);
  EXPECT_GE(street[2], street[0]);
  EXPECT_GT(lot[1], lot[0] + 20);
  EXPECT_GT(lot[1], lot[2] + 20);
  EXPECT_GT(wall[0], wall[1] + 10);
  EXPECT_GT(wall[1], wall[2] + 10);
}
} // namespace
