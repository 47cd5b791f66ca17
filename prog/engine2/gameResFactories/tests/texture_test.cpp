// The Texture factory over the headless driver: DDS data of a pack served as managed, counted
// textures named after their data. Each test runs in a process of its own.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_texMgr.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <texWriters.h>

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
std::vector<uint8_t> texture_data()
{
  std::vector<uint8_t> pixels(8 * 8 * 4, 0x40);
  return size_prefixed(dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 8, 8, 0));
}

TextureId texture_of(const char *name) { return TextureId(intptr_t(get_game_resource(name))); }

class TextureGameRes : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("./");
    mkdir("res", 0777);
    ASSERT_TRUE(open_headless_driver("texgameres"))
      << Driver3d::get_last_error();
    register_texture_gameres_factory();
    register_texture_gameres_factory(); // as start-up does: no effect

    GrpWriter w;
    w.addData(TEXTURE_GAMERES_CLASS, "texdata", texture_data());
    w.addData(TEXTURE_GAMERES_CLASS, "notdds", size_prefixed(std::vector<uint8_t>(64, 0x5A)));
    w.addResource("tex_a", TEXTURE_GAMERES_CLASS, "texdata");
    w.addResource("tex_b", TEXTURE_GAMERES_CLASS, "texdata");
    w.addResource("tex_bad", TEXTURE_GAMERES_CLASS, "notdds");
    ASSERT_TRUE(w.save("res/textures.grp"));
    read_game_resource_pack_index("res/textures.grp");
  }
  void TearDown() override { Driver3d::release_driver(); }
};
} // namespace

TEST_F(TextureGameRes, ResourcesOfOneDataShareOneNamedCountedTexture)
{
  TextureId a = texture_of("tex_a");
  ASSERT_NE(a, BAD_TEXTUREID);
  std::string name = "dtx:" + std::to_string(get_game_resource_data_id(get_game_resource_id("tex_a")));
  EXPECT_STREQ(texmgr_get_name(a), name.c_str());
  EXPECT_EQ(texmgr_find(name.c_str()), a);
  EXPECT_EQ(texmgr_get_refcount(a), 1); // one factory registered, one reference per request

  EXPECT_EQ(texture_of("tex_b"), a);
  EXPECT_EQ(texmgr_get_refcount(a), 2);
  addref_game_resource(reinterpret_cast<GameResource *>(intptr_t(a)));
  EXPECT_EQ(texmgr_get_refcount(a), 3);
  release_game_resource(reinterpret_cast<GameResource *>(intptr_t(a)));
  EXPECT_EQ(texmgr_get_refcount(a), 2);
}

TEST_F(TextureGameRes, ReleaseByIdLeavesTheCountAndLoadsWhatIsMissing)
{
  int b = get_game_resource_id("tex_b");
  release_game_resource_by_id(b); // not yet loaded: loaded, acquired, released
  TextureId id = texmgr_find(("dtx:" + std::to_string(get_game_resource_data_id(b))).c_str());
  ASSERT_NE(id, BAD_TEXTUREID);
  EXPECT_EQ(texmgr_get_refcount(id), 0);

  EXPECT_EQ(texture_of("tex_a"), id);
  release_game_resource_by_id(b);
  EXPECT_EQ(texmgr_get_refcount(id), 1);
}

TEST_F(TextureGameRes, DataThatIsNotATextureGivesMinusOne)
{
  EXPECT_EQ(texture_of("tex_bad"), BAD_TEXTUREID);
  EXPECT_EQ(texture_of("tex_bad"), BAD_TEXTUREID);
  EXPECT_EQ(texmgr_find(("dtx:" + std::to_string(get_game_resource_data_id(get_game_resource_id("tex_bad")))).c_str()),
    BAD_TEXTUREID);
}

TEST_F(TextureGameRes, FreeUnusedDropsOnlyUnreferencedTexturesAndTheyLoadAgain)
{
  TextureId a = texture_of("tex_a");
  ASSERT_NE(a, BAD_TEXTUREID);
  std::string name = texmgr_get_name(a);
  free_unused_game_resources();
  EXPECT_EQ(texmgr_get_refcount(a), 1);
  EXPECT_EQ(texmgr_find(name.c_str()), a);

  release_game_resource(reinterpret_cast<GameResource *>(intptr_t(a)));
  free_unused_game_resources();
  EXPECT_EQ(texmgr_find(name.c_str()), BAD_TEXTUREID);

  TextureId again = texture_of("tex_b"); // read from the pack again
  ASSERT_NE(again, BAD_TEXTUREID);
  EXPECT_STREQ(texmgr_get_name(again), name.c_str());
  EXPECT_EQ(texmgr_get_refcount(again), 1);
}
