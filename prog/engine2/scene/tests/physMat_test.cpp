// The physical-material table: ids, class defaults, pair records, effects and the loader's fatal errors.
#include <scene/mvu_physMat.h>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fstream>

// The variable exists only for its initializer, which adds the base path during static
// initialization, before any test body runs.
[[maybe_unused]] static const bool base_path_added = add_base_path("");

namespace
{
// Each call overwrites the same file, so only the latest text can be loaded. The returned name is
// a string literal and stays valid, and it is the name that the loader's messages quote in
// brackets.
const char *write_blk(const char *text)
{
  std::ofstream("physmat.blk") << text;
  return "physmat.blk";
}

// The numbers in the tests below depend on this text. Asphalt names no class and takes Ground from
// __DefaultParams. Hard has no entry in BfClassDefaultList, and Ground-Tyre has no pair block, so
// that pair's record comes from the class defaults alone.
const char *const base_file = R"(
PhysMats{
  __DefaultParams{ iak:r=0.5; bf_class:t="Ground"; }
  Asphalt{ rbk:r=2; }
  Rubber{ bf_class:t="Tyre"; sndMat:t="rubber"; }
  Metal{ bf_class:t="Hard"; mk_dmg:b=no; color:c=1,2,3,4; }
}
CollisionFX{
  Tires{ name:t="skid"; fric:r=0.5; }
  Sparks{ name:t="sparks"; }
}
BfClassDefaultList{
  Ground{ bk:r=0.5; fk:r=0.8; matfx:t="skid"; matfx:t="sparks"; }
  Tyre{ bk:r=0.4; fk:r=1.0; matfx:t="sparks"; }
}
InteractPropsList{
  Hard{ Ground{ fk:r=0.3; } Hard{ bk:r=0.1; matfx:t="SPARKS"; } }
}
)";

class PhysMatTest : public ::testing::Test
{
protected:
  // The table is static state shared by all tests, so it is dropped after each one.
  void TearDown() override { PhysMat::release(); }
};
} // namespace

TEST_F(PhysMatTest, MaterialsTakeIdsInFileOrderAndTheDefaults)
{
  PhysMat::init(write_blk(base_file));
  ASSERT_EQ(PhysMat::materialCount(), 3);
  EXPECT_EQ(PhysMat::getMaterialId("asphalt"), 0);
  EXPECT_EQ(PhysMat::getMaterialId("RUBBER"), 1);
  EXPECT_EQ(PhysMat::getMaterialId("metal"), 2);
  // Empty, null and unknown names all give 0, which is also Asphalt's id, so a result of 0 doesn't
  // tell whether the name was found.
  EXPECT_EQ(PhysMat::getMaterialId(""), 0);
  EXPECT_EQ(PhysMat::getMaterialId(nullptr), 0);
  EXPECT_EQ(PhysMat::getMaterialId("glass"), 0);
  const PhysMaterial &a = PhysMat::getMaterial(0);
  EXPECT_EQ(a.name, "Asphalt");
  EXPECT_EQ(a.id, 0);
  EXPECT_FLOAT_EQ(a.iak, 0.5f); // from __DefaultParams
  EXPECT_FLOAT_EQ(a.rbk, 2);
  EXPECT_FLOAT_EQ(a.lifeTime, 5); // coded default
  EXPECT_EQ(a.sndMat, "default");
  EXPECT_EQ(PhysMat::getMaterial(1).sndMat, "rubber");
  EXPECT_FALSE(PhysMat::getMaterial(2).mkDmg);
  EXPECT_EQ(PhysMat::getMaterial(2).color, E3DCOLOR(1, 2, 3, 4));
  // Classes: DefPhysMat, then as bf_class values name them.
  ASSERT_EQ(PhysMat::classCount(), 4);
  // Class 0 is DefPhysMat. Ground is 1 through Asphalt, Tyre 2 through Rubber and Hard 3 through
  // Metal, which makes four classes for three materials.
  EXPECT_STREQ(PhysMat::className(1), "Ground");
  EXPECT_EQ(a.bfClass, 1);
  EXPECT_EQ(PhysMat::getMaterial(1).bfClass, 2);
  EXPECT_EQ(PhysMat::getMaterial(2).bfClass, 3);
}

TEST_F(PhysMatTest, PairRecordsComeFromClassDefaultsAndPairBlocks)
{
  PhysMat::init(write_blk(base_file));
  const int asphalt = 0, rubber = 1, metal = 2;
  const InteractProps &gt = PhysMat::getInteractProps(asphalt, rubber);
  EXPECT_EQ(&gt, &PhysMat::getInteractProps(rubber, asphalt)); // one record per class pair
  EXPECT_FLOAT_EQ(gt.bk, 0.2f); // 0.5 * 0.4
  EXPECT_FLOAT_EQ(gt.fk, 0.8f);
  ASSERT_EQ(gt.fx.size(), 1u); // effects in both classes' lists
  EXPECT_EQ(gt.fx[0]->name, "sparks");
  // Tyre is class 2, Ground is class 1 and there are 4 classes, so the index is 2 * 4 + 1 = 9.
  // Records are indexed by class, not by material id, although pairIndex takes materials.
  EXPECT_EQ(gt.id, 2 * 4 + 1);
  EXPECT_EQ(PhysMat::pairIndex(rubber, asphalt), 9);
  // Hard-Ground sets only fk: bk stays the class defaults' product (0 for Hard) and no effects.
  const InteractProps &hg = PhysMat::getInteractProps(metal, asphalt);
  EXPECT_FLOAT_EQ(hg.fk, 0.3f);
  EXPECT_FLOAT_EQ(hg.bk, 0);
  EXPECT_TRUE(hg.fx.empty());
  EXPECT_TRUE(hg.en);
  const InteractProps &hh = PhysMat::getInteractProps(metal, metal);
  // The pair block asks for "SPARKS" and finds the effect named "sparks", so effect names match
  // without regard to case. The type comes from the name of the effect's block.
  ASSERT_EQ(hh.fx.size(), 1u);
  EXPECT_EQ(hh.fx[0]->type, CollisionFxEntry::SPARKS);
  const InteractProps &gg = PhysMat::getInteractProps(asphalt, asphalt);
  // A class paired with itself shares its whole list, so both skid and sparks remain, in the order
  // listed. The -1 is the fallback for a missing parameter, so 0.5 must have come from the file.
  ASSERT_EQ(gg.fx.size(), 2u);
  EXPECT_EQ(gg.fx[0]->params.getReal(SimplePBlock::makeId("fric"), -1), 0.5f);
}

TEST_F(PhysMatTest, InvalidIdsReadMaterialZerosRecord)
{
  PhysMat::init(write_blk(base_file));
  // Ids below and above the table are both read as material 0. The addresses are compared, so it
  // must be the same record and not an equal copy. Unlike getMaterial, this lookup isn't fatal for
  // a bad id.
  EXPECT_EQ(&PhysMat::getInteractProps(-1, 1), &PhysMat::getInteractProps(0, 1));
  EXPECT_EQ(&PhysMat::getInteractProps(1, 99), &PhysMat::getInteractProps(1, 0));
}

TEST_F(PhysMatTest, WithoutTheFileOneDefaultMaterialAndOneRecord)
{
  // A missing file isn't fatal. The table then holds one material at index 0 whose own id is -1,
  // so here the index and the id differ.
  PhysMat::init("no_such_physmat.blk");
  ASSERT_EQ(PhysMat::materialCount(), 1);
  EXPECT_EQ(PhysMat::getMaterial(0).name, "::default");
  EXPECT_EQ(PhysMat::getMaterial(0).id, -1);
  EXPECT_EQ(PhysMat::getMaterialId("asphalt"), 0);
  const InteractProps &p = PhysMat::getInteractProps(-1, 0);
  EXPECT_EQ(&p, &PhysMat::getInteractProps(0, 0));
  EXPECT_TRUE(p.en);
  EXPECT_FLOAT_EQ(p.fk, 1);
  EXPECT_FLOAT_EQ(p.bk, 0);
  // TearDown releases again after this, so release must also work on a table that is already
  // empty.
  PhysMat::release();
  EXPECT_TRUE(PhysMat::getInteractProps(3, -1).en); // even before any load
}

TEST_F(PhysMatTest, PhysIdsMapBothWays)
{
  PhysMat::init(write_blk(base_file));
  for (int i = 0; i < 3; i++)
    PhysMat::setPhysId(i, 10 + i);
  EXPECT_EQ(PhysMat::getPhysId(2), 12);
  EXPECT_EQ(PhysMat::findByPhysId(11), 1);
  EXPECT_EQ(PhysMat::findByPhysId(0), -1);
  // Materials 1 and 2 now share the id 11, and the lookup returns the lower one.
  PhysMat::setPhysId(2, 11);
  EXPECT_EQ(PhysMat::findByPhysId(11), 1); // the first match
}

TEST_F(PhysMatTest, BadFilesAreFatal)
{
  // A valid start that lacks only InteractPropsList, so on its own it is one of the failing cases.
  // It makes two classes, DefPhysMat and X.
  const std::string mats = "PhysMats{ __DefaultParams{} A{ bf_class:t=\"X\"; } }\n";
  // X-DefPhysMat and DefPhysMat-X are the same pair, so setting it from both sides is fatal. In
  // the last case two classes make three pairs, DefPhysMat-DefPhysMat, DefPhysMat-X and X-X; only
  // X-X is set, hence the 2 in the message.
  struct Case
  {
    std::string text;
    const char *message;
  } cases[] = {
    {"InteractPropsList{}", "'PhysMats' section required! (physmat.blk)"},
    {"PhysMats{ A{} } InteractPropsList{}", "'__DefaultParams' section required in 'PhysMats'! (physmat.blk)"},
    {"PhysMats{ __DefaultParams{} \"\"{} } InteractPropsList{}", "Empty physmat names is not allowed! (physmat.blk)"},
    {mats, "'InteractPropsList' section required! (physmat.blk)"},
    {mats + "CollisionFX{ Smoke{ name:t=\"s\"; } } InteractPropsList{}", "Invalid fx type 'Smoke' (physmat.blk)"},
    {mats + "CollisionFX{ Dust{} } InteractPropsList{}", "Empty fx names is not allowed! (type 'Dust') (physmat.blk)"},
    {mats + "BfClassDefaultList{ Y{} } InteractPropsList{}", "bf_class 'Y' not found while loading defaults for BfClasses!"},
    {mats + "InteractPropsList{ Y{} }", "bf_class 'Y' not found while loading interact props!"},
    {mats + "InteractPropsList{ X{ Z{} } }", "bf_class 'Z' not found while loading interact props for 'X'!"},
    {mats + "InteractPropsList{ X{ DefPhysMat{} } DefPhysMat{ X{} } }", "'DefPhysMat' and 'X' interact props already set!"},
    {mats + "InteractPropsList{ X{ X{ matfx:t=\"none\"; } } }", "cannot find matfx='none'"},
    {"PhysMatOptions{ fatalWhenNotInit:i=1; }" + mats + "InteractPropsList{ X{ X{} } }",
      "2 InteractProps are not inited!"},
  };
  // Init runs again for each case with no release in between, so a load that ended in a fatal
  // error must not disturb the next one.
  for (const Case &c : cases)
  {
    std::string text = c.text;
    EXPECT_THAT(mvu::fatal_text_of([&] { PhysMat::init(write_blk(text.c_str())); }), ::testing::HasSubstr(c.message)) << c.text;
  }
}

TEST_F(PhysMatTest, CompletenessChecksCountOnlyTheirPairs)
{
  // DefPhysMat, X and Y make six pairs. The list below sets five of them: X-X, X-Y, X-DefPhysMat,
  // Y-Y and DefPhysMat-DefPhysMat.
  const std::string mats = "PhysMats{ __DefaultParams{} A{ bf_class:t=\"X\"; } B{ bf_class:t=\"Y\"; } }\n";
  // One pair (DefPhysMat-Y) left: fatal under check 1; check 2 listing only X sees none missing.
  const std::string pairs = "InteractPropsList{ X{ X{} Y{} DefPhysMat{} } Y{ Y{} } DefPhysMat{ DefPhysMat{} } }";
  EXPECT_THAT(mvu::fatal_text_of([&] { PhysMat::init(write_blk(("PhysMatOptions{ fatalWhenNotInit:i=1; }" + mats + pairs).c_str())); }),
    ::testing::HasSubstr("1 InteractProps are not inited!"));
  // The unknown class "nope" in the checking list doesn't stop the load, and neither does the
  // unset DefPhysMat-Y pair, since neither of its classes is listed.
  PhysMat::init(write_blk(("PhysMatOptions{ fatalWhenNotInit:i=2; ClassesForChecking{ bf_class:t=\"x\"; bf_class:t=\"nope\"; } dumpResults:b=yes; }" +
    mats + pairs).c_str()));
  EXPECT_EQ(PhysMat::materialCount(), 2);
}

TEST_F(PhysMatTest, GetMaterialOutsideTheTableIsFatal)
{
  PhysMat::init(write_blk(base_file));
  // Valid ids are 0 to 2 for three materials, so -1 and 3 are the nearest values outside on either
  // side.
  EXPECT_THAT(mvu::fatal_text_of([] { PhysMat::getMaterial(-1); }), ::testing::HasSubstr("invalid phys-material: -1, count = 3"));
  EXPECT_THAT(mvu::fatal_text_of([] { PhysMat::getMaterial(3); }), ::testing::HasSubstr("invalid phys-material: 3, count = 3"));
}
