// Collision effects: the strength from speed and slide with the friction curve, the emission's
// phases and emitter, records without a resource giving no entry, and the point emitter.
#include "gameFxTest.h"

#include <collisionFxTable.h>
#include <scene/mvu_physMat.h>
#include <vehiclePhys/mvu_physCar.h>

namespace
{
// Every key used here has four characters, which is why "pow " carries a trailing space.
uint32_t id(const char *s) { return SimplePBlock::makeId(s); }

class CollisionFxTest : public GameFxFolder
{
protected:
  void SetUp() override
  {
    GameFxFolder::SetUp();
    // Sparks names a resource that does not exist and Dust names none, which gives both ways for a
    // record to end up without an entry. Metal is a Wall and asphalt takes Ground from the
    // defaults, so their contact lists both effects.
    write_config("physmat.blk", R"(PhysMats{ __DefaultParams{ bf_class:t="Ground"; } asphalt{} metal{ bf_class:t="Wall"; } }
CollisionFX{ Sparks{ name:t="scrape"; res:t="no_such_fx"; } Dust{ name:t="dust"; } }
BfClassDefaultList{ Ground{ bk:r=0.2; fk:r=1; } Wall{ bk:r=0.3; fk:r=0.6; } }
InteractPropsList{ Wall{ Ground{ matfx:t="scrape"; matfx:t="dust"; } } }
)");
    PhysMat::init("config/physmat.blk");
    setGlobCarWheelFrictMul(1);
  }
  void TearDown() override
  {
    // The multiplier is global and the strength test leaves it at 4, so it is put back for
    // whatever runs next.
    setGlobCarWheelFrictMul(1);
    PhysMat::release();
  }
};
} // namespace

TEST_F(CollisionFxTest, StrengthComesFromSpeedAndSlideScaledByTheFrictionCurve)
{
  CollisionFxEntry fx;
  fx.params.setReal(id("minv"), 2);
  fx.params.setReal(id("maxv"), 6);
  fx.params.setReal(id("pow "), 3);
  fx.params.setReal(id("mins"), 0.5f);
  fx.params.setReal(id("maxs"), 1.5f);
  fx.params.setReal(id("spow"), 2);
  const struct
  {
    // Speed and slide each ramp from 0 to 1 between their limits, are clamped, and add up after
    // scaling. For (4, 1): (4 - 2) / (6 - 2) x 3 = 1.5 and (1 - 0.5) / (1.5 - 0.5) x 2 = 1,
    // together 2.5. For (0, 5) the speed part is 0 and the slide part stops at 2.
    float speed, slide, strength;
  } cases[] = {{1, 0, 0}, {4, 0, 1.5f}, {10, 0, 3}, {4, 1, 2.5f}, {0, 5, 2}, {6, 1.5f, 5}};
  for (const auto &c : cases)
    EXPECT_NEAR(CollisionFxTable::strength(fx, Point3(c.speed, 0, 0), c.slide), c.strength, 1e-5f) << c.speed << " " << c.slide;

  // The default curve never scales.
  for (float m : {0.f, 0.5f, 3.f})
  {
    setGlobCarWheelFrictMul(m);
    EXPECT_NEAR(CollisionFxTable::strength(fx, Point3(10, 0, 0), 0), 3, 1e-5f);
  }
  // frcX holds the two multipliers and frcY the factors at them, linear between and constant
  // outside. A multiplier of 1 lies halfway from 0.5 to 1.5, so the factor is 0.2 + 0.5 x 0.8 =
  // 0.6.
  fx.params.setPoint3(id("frcX"), Point3(0.5f, 1.5f, 0));
  fx.params.setPoint3(id("frcY"), Point3(0.2f, 1, 0));
  const struct
  {
    float mul, factor;
  } curve[] = {{0.1f, 0.2f}, {0.5f, 0.2f}, {1, 0.6f}, {1.5f, 1}, {4, 1}};
  for (const auto &c : curve)
  {
    setGlobCarWheelFrictMul(c.mul);
    EXPECT_NEAR(CollisionFxTable::strength(fx, Point3(10, 0, 0), 0), 3 * c.factor, 1e-5f) << c.mul;
  }
}

TEST_F(CollisionFxTest, RecordsWithoutAResourceGiveNoEntry)
{
  CollisionFxTable table;
  EXPECT_TRUE(table.entries.empty());
  ASSERT_TRUE(table.emitter);
  // The emitter exists even with no entries, and the single reference shows that nothing else
  // holds it.
  EXPECT_EQ(table.emitter->getRefCount(), 1);
  // A contact for such a record emits nothing.
  const InteractProps &p = PhysMat::getInteractProps(PhysMat::getMaterialId("metal"), PhysMat::getMaterialId("asphalt"));
  ASSERT_EQ(p.fx.size(), 2u);
  // No assertion follows: the test passes if spawn copes with a record that the table has no entry
  // for.
  table.spawn(p.fx[0], Point3(), Point3(0, 1, 0), Point3(10, 0, 0), 1);
}

TEST_F(CollisionFxTest, AnEmissionSetsThePhasesAndFillsTheEmitter)
{
  CollisionFxTable table;
  CollisionFxEntry fx;
  fx.params.setReal(id("pow "), 2);
  fx.params.setReal(id("nofs"), 0.5f);
  fx.params.setReal(id("velk"), 0.25f);
  fx.params.setInt(id("frms"), 4);
  fx.params.setInt(id("sfrm"), 1);
  fx.params.setInt(id("efrm"), 2);
  auto *effect = new RecordingFx;
  // The entry is added by hand, pairing the record's address with a recording effect, so the
  // values that spawn hands on can be checked without a real resource.
  table.entries.push_back({&fx, effect});
  table.spawn(&fx, Point3(1, 2, 3), Point3(0, 1, 0), Point3(4, 0, 0), 0); // d = 4, maxv 1: strength 2
  ASSERT_EQ(effect->spawns.size(), 1u);
  EXPECT_FLOAT_EQ(effect->spawns[0], 2);
  ASSERT_EQ(effect->emitted.size(), 1u);
  // The point is lifted along the normal by nofs, 2 + 0.5 = 2.5, and the velocity is scaled by
  // velk, 4 x 0.25 = 1.
  EXPECT_EQ(effect->emitted[0].pos, Point3(1, 2.5f, 3));
  EXPECT_EQ(effect->emitted[0].vel, Point3(1, 0, 0));
  EXPECT_EQ(effect->emitted[0].normal, Point3(0, 1, 0));
  ASSERT_TRUE(effect->last(HUID_STARTPHASE));
  // With frames 1 to 2 of 4, the start phase is 0.51 / 4 = 0.1275 and the random span 1.98 / 4 =
  // 0.495.
  EXPECT_FLOAT_EQ(effect->last(HUID_STARTPHASE)->as<float>(), (1 - 0.49f) / 4);
  EXPECT_FLOAT_EQ(effect->last(HUID_RANDOMPHASE)->as<float>(), (2 - 1 + 0.98f) / 4);

  // At 0.01 or below nothing is emitted.
  CollisionFxEntry weak;
  weak.params.setReal(id("pow "), 0.01f);
  auto *quiet = new RecordingFx;
  table.entries.push_back({&weak, quiet});
  // Speed 5 is past the default maxv of 1, so the strength is the full 0.01, exactly on the limit.
  table.spawn(&weak, Point3(), Point3(0, 1, 0), Point3(5, 0, 0), 0);
  EXPECT_TRUE(quiet->spawns.empty());

  table.update(0.5f);
  table.render2();
  EXPECT_EQ(effect->updates, std::vector<float>{0.5f});
  EXPECT_EQ(effect->renders, std::vector<int>{2});
}

TEST(PointParticleEmitter, GivesItsPointAndClonesIt)
{
  PointParticleEmitter e;
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = Point3(5, 6, 7);
  e.setParam(HUID_TM, &tm);
  e.normal = Point3(0, 0, 1);
  // Starting from zero makes the identity axis checked below proof that the whole matrix was
  // written, not just its position.
  TMatrix out = TMatrix::ZERO;
  EXPECT_EQ(e.getParam(HUID_TM, &out), &out);
  EXPECT_EQ(out.col[3], Point3(5, 6, 7));
  EXPECT_EQ(out.col[0], Point3(1, 0, 0));
  Point3 c;
  float r = 0;
  e.getEmitterSphere(c, r);
  EXPECT_EQ(c, Point3(5, 6, 7));
  EXPECT_FLOAT_EQ(r, 0.1f);
  BaseParticleEmitter *copy = e.clone();
  Point3 p, n, v;
  copy->getEmitData(p, n, v, 0, 0, 0);
  EXPECT_EQ(p, Point3(5, 6, 7));
  EXPECT_EQ(n, Point3(0, 0, 1));
  EXPECT_TRUE(copy->isSubOf(FX_CLASS_EMITTER));
  delete copy;
}
