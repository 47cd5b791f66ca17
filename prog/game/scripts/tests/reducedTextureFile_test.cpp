// createReducedTexture on the headless device: a missing source gives 0, a 5 x 5 TGA gives a 2 x 2
// managed texture saved under its name, and the saved file serves the next call.
#include "scriptTestVm.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <reducedTexture.h>
#include <testing/mvu_headlessDriver.h>
#include <filesystem>

namespace
{
struct ReducedTextureFile : GameScriptTest
{
  void SetUp() override
  {
    GameScriptTest::SetUp();
    ASSERT_TRUE(open_headless_driver("reduced texture")) << Driver3d::get_last_error();
    install_tga_image_loader();
  }
  void TearDown() override
  {
    Driver3d::release_driver();
    GameScriptTest::TearDown();
  }
};
} // namespace

TEST_F(ReducedTextureFile, MadeSavedAndServedFromTheFile)
{
  TexImage32 *src = alloc_image32(5, 5, main_allocator);
  memset(src->pixels(), 200, 5 * 5 * 4);
  ASSERT_TRUE(save_tga32("source.tga", src));
  main_allocator->free(src);
  std::filesystem::remove("small.tga");

  EXPECT_EQ(run("return game.createReducedTexture(\"small.tga\", \"missing.tga\", 2, false, true)").ToInteger(), 0);
  EXPECT_EQ(run("return game.createReducedTexture(\"small.tga\", \"source.tga\", 0, false, true)").ToInteger(), 0);
  EXPECT_FALSE(std::filesystem::exists("small.tga"));

  int id = run("return game.createReducedTexture(\"small.tga\", \"source.tga\", 2, true, true)").ToInteger();
  EXPECT_GE(id, 0);
  EXPECT_EQ(texmgr_find("small.tga"), id);
  TexImage32 *saved = load_tga32("small.tga", main_allocator);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->width, 2);
  EXPECT_EQ(saved->height, 2);
  EXPECT_EQ(saved->pixels()[0], 156); // 200 x 200 / 255 = 156.9, premultiplied
  EXPECT_EQ(saved->pixels()[3], 200);
  main_allocator->free(saved);
  // The saved file is the texture of the name from now on.
  EXPECT_EQ(run("return game.createReducedTexture(\"small.tga\", \"missing.tga\", 2, false, true)").ToInteger(), id);
  run("game.freeTexture(\"small.tga\")");
}
