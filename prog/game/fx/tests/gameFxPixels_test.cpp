// The effects drawn on the headless device with the demo's shader classes: a flame sprite and a
// smoke sprite, a spark ribbon, and the start-up failures of unsuitable shader classes. The camera
// is the identity, so world x and y are clip coordinates.
#include "fxDrawFixture.h"
#include "gameFxTest.h"

#include <explodeFx.h>
#include <fx/mvu_gameView.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <shaders/mvu_shElement.h>
#include <sparkTrails.h>
#include <texWriters.h>

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace
{
class GameFxPixels : public FxDevice
{
protected:
  void SetUp() override
  {
    FxDevice::SetUp();
    std::filesystem::remove_all("config");
    mkdir("res", 0777);
    register_texture_gameres_factory();
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
    GrpWriter w;
    w.addData(TEXTURE_GAMERES_CLASS, "white", size_prefixed(dds_argb_bytes(pixels.data(), 4, 4, 1)));
    w.addResource("white_tex", TEXTURE_GAMERES_CLASS, "white");
    ASSERT_TRUE(w.save("res/gamefx.grp"));
    read_game_resource_pack_index("res/gamefx.grp");
    game_camera_tm = game_view_tm = TMatrix::IDENT;
  }
  void TearDown() override
  {
    ExplodeFx::release();
    SparkTrails::release();
    FxDevice::TearDown();
  }
};
} // namespace

TEST_F(GameFxPixels, FlameAndSmokeSpritesShowWhereTheyAre)
{
  write_config("ExplodeFx.blk", R"(ExplodeFx{ flameTexture:t="white_tex"; smokeTexture:t="white_tex"; gravity:r=0
    CarExplodeBurst{ amount:r=1; posRange:r=0; radius{ val:r=0.15; } life{ val:r=1; } } })");
  ExplodeFx::init();
  ExplodeFx::spawnCarExplodeBurst(Point3(0.5f, 0, 0.5f), Point3());
  ExplodeFx::act(0.72f); // life 0.28: smoke at its most opaque, no flame
  ExplodeFx::spawnCarExplodeBurst(Point3(-0.5f, 0, 0.5f), Point3()); // life 1: flame only
  const FxFrame f = draw([] { ExplodeFx::render(); });
  EXPECT_TRUE(near_rgb(f.clip(-0.5f, 0), 0xFFFFFF)) << std::hex << f.clip(-0.5f, 0);
  EXPECT_TRUE(near_rgb(f.clip(0.5f, 0), 0xFFFFFF)) << std::hex << f.clip(0.5f, 0);
  EXPECT_TRUE(near_rgb(f.clip(0, 0), 0)) << std::hex << f.clip(0, 0);
  EXPECT_TRUE(near_rgb(f.clip(0.5f, 0.6f), 0)) << std::hex << f.clip(0.5f, 0.6f);
}

TEST_F(GameFxPixels, TextureResourcesStillDrawAfterADeviceReset)
{
  // The display change resets the device under the loaded textures and the effects' buffers; the
  // game's reset callback flushes the shaders' state blocks after it.
  write_config("ExplodeFx.blk", R"(ExplodeFx{ flameTexture:t="white_tex"; smokeTexture:t="white_tex"; gravity:r=0
    CarExplodeBurst{ amount:r=1; posRange:r=0; radius{ val:r=0.15; } life{ val:r=1; } } })");
  ExplodeFx::init();
  ExplodeFx::spawnCarExplodeBurst(Point3(0.5f, 0, 0.5f), Point3());
  EXPECT_TRUE(near_rgb(draw([] { ExplodeFx::render(); }).clip(0.5f, 0), 0xFFFFFF));
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  flush_shader_state_blocks();
  const FxFrame f = draw([] { ExplodeFx::render(); });
  EXPECT_TRUE(near_rgb(f.clip(0.5f, 0), 0xFFFFFF)) << std::hex << f.clip(0.5f, 0);
  EXPECT_TRUE(near_rgb(f.clip(-0.5f, 0), 0)) << std::hex << f.clip(-0.5f, 0);
}

TEST_F(GameFxPixels, ASparkLeavesARibbonFromItsBirthToItsHead)
{
  write_config("fx.blk", R"(sparkTrails{ texture:t="white_tex"; gravity:r=0
    carExplosion{ amount:i=1; life{ val:r=10; } radius:r=0.2; color1:c=255,160,0,255; color2:c=255,160,0,255; } })");
  SparkTrails::init();
  SparkTrails::spawnCarExplosion(Point3(-0.6f, -0.5f, 0.5f), Point3());
  const_cast<SparkTrail &>(SparkTrails::trails()[0]).vel = Point3(1, 0, 0);
  const FxFrame before = draw([] { SparkTrails::render(); });
  EXPECT_TRUE(near_rgb(before.clip(-0.35f, -0.5f), 0)); // one point: not drawn yet
  SparkTrails::act(0.5f);
  SparkTrails::beforeRender(0.01f);
  const FxFrame f = draw([] { SparkTrails::render(); });
  EXPECT_TRUE(near_rgb(f.clip(-0.35f, -0.5f), 0xFFA000)) << std::hex << f.clip(-0.35f, -0.5f);
  EXPECT_TRUE(near_rgb(f.clip(-0.35f, 0.2f), 0));
  EXPECT_TRUE(near_rgb(f.clip(0.3f, -0.5f), 0)); // beyond the head
}

TEST_F(GameFxPixels, UnsuitableShaderClassesStopTheStart)
{
  write_config("ExplodeFx.blk", R"(ExplodeFx{ smokeShader:t="no_such_class" })");
  EXPECT_THAT(mvu::fatal_text_of([] { ExplodeFx::init(); }),
    ::testing::HasSubstr("ExplodeFx - invalid channels for shader 'no_such_class'!"));
  write_config("fx.blk", R"(sparkTrails{ shader:t="fx_test_own_missing" })");
  EXPECT_THAT(mvu::fatal_text_of([] { SparkTrails::init(); }),
    ::testing::HasSubstr("SparkTrails - invalid channels for shader 'fx_test_own_missing'!"));
}
