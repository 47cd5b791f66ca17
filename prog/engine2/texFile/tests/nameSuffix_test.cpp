/*
 * Runs the name suffix parser over a table of names and checks the options left in a fresh
 * TextureFileInfo. Separate tests cover what parsing leaves alone in a record already filled, and
 * how stored quality levels turn into the level in use.
 */
#include <3d/mvu_texMgr.h>
#include <gtest/gtest.h>
#include <texFile/mvu_textureFileInfo.h>

namespace
{
// One name with the result of parsing it and the record's values afterwards; for a refused name
// these are the defaults.
struct SuffixCase
{
  const char *name;
  bool parsed;
  int addrU, addrV, q0, q1, q2, rgbm;
};

// GoogleTest finds this through the argument's namespace and shows the name in place of raw bytes.
void PrintTo(const SuffixCase &c, std::ostream *os) { *os << c.name; }

class NameSuffix : public testing::TestWithParam<SuffixCase>
{};
} // namespace

TEST_P(NameSuffix, GroupsSetTheOptions)
{
  const SuffixCase &c = GetParam();
  TextureFileInfo info;
  EXPECT_EQ(info.parseNameSuffix(c.name), c.parsed);
  EXPECT_EQ(info.addrU, c.addrU);
  EXPECT_EQ(info.addrV, c.addrV);
  EXPECT_EQ(info.qualityLevel0, c.q0);
  EXPECT_EQ(info.qualityLevel1, c.q1);
  EXPECT_EQ(info.qualityLevel2, c.q2);
  EXPECT_EQ(info.rgbm, c.rgbm);
  EXPECT_EQ(info.format, 4);
}

INSTANTIATE_TEST_SUITE_P(Grammar, NameSuffix,
  testing::Values(SuffixCase{"tex/plain.dds", false, 1, 1, 0, 1, 2, 0}, SuffixCase{"tex@Acm.dds", true, 3, 2, 0, 1, 2, 0},
    SuffixCase{"tex@ab.dds", true, 4, 4, 0, 1, 2, 0}, SuffixCase{"tex@AB.dds", true, 4, 4, 0, 1, 2, 0},
    SuffixCase{"tex@Axc.dds", true, 1, 3, 0, 1, 2, 0}, SuffixCase{"tex@Aw", true, 1, 1, 0, 1, 2, 0},
    SuffixCase{"tex@Q123.dds", true, 1, 1, 1, 2, 3, 0}, SuffixCase{"tex@QF.dds", true, 1, 1, 15, 1, 2, 0},
    SuffixCase{"tex@Q1.dds", true, 1, 1, 1, 1, 2, 0}, SuffixCase{"tex@Qa?2.dds", true, 1, 1, 10, 0, 2, 0},
    SuffixCase{"tex@Ac_Q321.dds", true, 3, 3, 3, 2, 1, 0}, SuffixCase{"tex@Frgbm_Acc.dds", true, 3, 3, 0, 1, 2, 1},
    SuffixCase{"tex@FRGBMAm.dds", true, 2, 2, 0, 1, 2, 1}, SuffixCase{"tex@Fdxt5_Ab.dds", true, 4, 4, 0, 1, 2, 0},
    SuffixCase{"tex@Frg", true, 1, 1, 0, 1, 2, 0}, SuffixCase{"tex@.dds", true, 1, 1, 0, 1, 2, 0},
    SuffixCase{"fold@Ac/tex.dds", false, 1, 1, 0, 1, 2, 0}, SuffixCase{"fold@Ac\\tex@Am.dds", true, 2, 2, 0, 1, 2, 0},
    SuffixCase{"a@Ac@Am.dds", true, 3, 1, 0, 1, 2, 0}));

TEST(NameSuffixOther, NullNameAndOutsideTheGroupsLeaveTheRecord)
{
  TextureFileInfo info;
  info.addrU = 3;
  EXPECT_FALSE(info.parseNameSuffix(nullptr));
  EXPECT_EQ(info.addrU, 3);
  EXPECT_TRUE(info.parseNameSuffix("x@Ac.dds"));
  // No group touches this field, so it shows that parsing does not reset the whole record.
  info.reserved0 = 77;
  EXPECT_TRUE(info.parseNameSuffix("x@Q2.dds"));
  EXPECT_EQ(info.addrU, 1); // without a preset the addressing starts from wrap
  EXPECT_EQ(info.reserved0, 77);
}

TEST(QualityLevel, LevelsAreLimitedAndQualityThreeDropsAll)
{
  TextureFileInfo info;
  // Above the highest level, so it comes back as 3 below.
  info.qualityLevel0 = 15;
  info.qualityLevel1 = 2;
  info.qualityLevel2 = 3;
  EXPECT_EQ(info.getQualityLevel(0), 3);
  EXPECT_EQ(info.getQualityLevel(1), 2);
  EXPECT_EQ(info.getQualityLevel(2), 3);
  EXPECT_EQ(info.getQualityLevel(3), 100);
  // Indices outside the known range, such as 7 and -2, give 0.
  EXPECT_EQ(info.getQualityLevel(7), 0);
  EXPECT_EQ(info.getQualityLevel(-2), 0);
  EXPECT_EQ(TextureFileInfo().getQualityLevel(3), 100);

  int saved = texture_quality;
  // An index of -1 stands for this global setting: 1 selects qualityLevel1, which is 2.
  texture_quality = 1;
  EXPECT_EQ(info.getQualityLevel(-1), 2);
  texture_quality = 3;
  EXPECT_EQ(info.getQualityLevel(-1), 100);
  // The setting is shared by the whole program, so it is put back.
  texture_quality = saved;
}
