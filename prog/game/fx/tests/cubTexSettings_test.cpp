// Cube-map settings: defaults, the file's section, a level's section over it, the quality switch.
#include <cubTexSettings.h>

#include <cfgReader/mvu_cfgReader.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

namespace
{
// Each test gets its own new temporary directory as the working directory, so a config file
// written by one test can't be picked up by another.
class CubTexSettingsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the six X's in place, so this must be a writable array; chdir then takes
    // the finished name.
    char path[] = "/tmp/cubtexcfgXXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    ASSERT_EQ(chdir(path), 0);
    init_case_tables();
    add_base_path("./");
  }
};
} // namespace

TEST_F(CubTexSettingsTest, MissingFileOrSectionGivesTheDefaults)
{
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // reader opens it.
  std::ofstream("other.cfg") << "[elsewhere]\nsize=64\n";
  // The first name is never written. The second holds size=64 under a foreign section, so a size
  // of 256 shows that keys outside the cube map's section don't count.
  for (const char *name : {"absent.cfg", "other.cfg"})
  {
    CubTexSettings s = read_cubtex_file_settings(name);
    EXPECT_FALSE(s.useDynamic);
    EXPECT_EQ(s.size, 256);
    EXPECT_EQ(s.quality, 3);
    EXPECT_FLOAT_EQ(s.updatePeriod, 0.1f);
    EXPECT_TRUE(s.separateUpdate);
    EXPECT_FLOAT_EQ(s.zFar, 200.f);
    EXPECT_EQ(s.maxMeshTriangles, 3000);
    EXPECT_TRUE(s.staticTexName.empty());
  }
}

TEST_F(CubTexSettingsTest, LevelSectionOverridesTheFileButNotItsPeriod)
{
  std::ofstream("cubetex.cfg") << "[cubic_map]\nsize=128\nupdate_period=0.3\nz_far=150\nuse_dynamic=yes\n";
  const CubTexSettings file = read_cubtex_file_settings("cubetex.cfg");
  EXPECT_EQ(file.size, 128);
  EXPECT_TRUE(file.useDynamic);

  CfgReader level;
  ASSERT_TRUE(level.parse("[cubic_map]\nz_near=0.5\nupdate_period=9\nenv_size=4\ncubic_pos=1,2,3\n"
                          "max_mesh_triangles=12.7\n",
    true));
  CubTexSettings s = read_cubtex_level_settings(level, file);
  EXPECT_EQ(s.size, 128);              // from the file
  EXPECT_FLOAT_EQ(s.zFar, 150.f);      // from the file
  EXPECT_FLOAT_EQ(s.zNear, 0.5f);      // the level's
  // The level's 9 is ignored.
  EXPECT_FLOAT_EQ(s.updatePeriod, 0.3f);
  // The inverse of env_size: 1 / 4.
  EXPECT_FLOAT_EQ(s.invEnvSize, 0.25f);
  EXPECT_FLOAT_EQ(s.cubicPos.z, 3.f);
  // 12.7 loses its fraction; rounding would give 13.
  EXPECT_EQ(s.maxMeshTriangles, 12);

  CfgReader none;
  ASSERT_TRUE(none.parse("[reflection]\nuse=yes\n", true));
  s = read_cubtex_level_settings(none, file);
  EXPECT_EQ(s.size, 128);
  // With no env_size given the inverse is exactly 0.
  EXPECT_EQ(s.invEnvSize, 0.f);
}

TEST(CubTexQuality, HighIgnoringCaseAndWhenAbsent)
{
  // An absent key means high, but a key present with an empty text does not.
  const struct
  {
    const char *text;
    bool high;
  } cases[] = {{"", true}, {"graphics{}", true}, {"graphics{ cubtex:t=\"high\"; }", true},
    {"graphics{ cubtex:t=\"HIGH\"; }", true}, {"graphics{ cubtex:t=\"low\"; }", false},
    {"graphics{ cubtex:t=\"\"; }", false}};
  for (const auto &c : cases)
  {
    DataBlock blk;
    ASSERT_TRUE(blk.loadTextCopy(c.text, int(strlen(c.text)), "settings.blk")) << c.text;
    EXPECT_EQ(cubtex_high_quality(&blk), c.high) << c.text;
  }
  EXPECT_TRUE(cubtex_high_quality(nullptr));
}
