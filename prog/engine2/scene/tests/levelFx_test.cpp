// Level effects from a level block with effect resources of a recording class: which blocks make
// effects and with what placement (the edited-emitter split included), stage-0 culling deciding the
// draws and the updates, and the table's ray tracer, reset and clear.
#include <scene/mvu_levelFx.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_effectFactory.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_headlessDriver.h>

#include <effectWriter.h>
#include <grpWriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// What every recording effect was asked, by instance number (0 is the first prototype).
struct Record
{
  // Keyed by parameter id, so a missing key shows that the matrix was not set at all, which a
  // stored identity could not tell.
  std::map<unsigned, TMatrix> tms;
  void *tracer = nullptr;
  int updates = 0, resets = 0;
  std::vector<int> stages;
  bool clone = false, deleted = false;
};
// Records outlive their effects, so a test can still read what an effect did after it was deleted.
std::vector<Record> records;

class RecordingFx final : public BaseEffectObject
{
public:
  // The index is the record count taken before the push, so it names the entry added here. An
  // index stays good when a later push moves the vector's storage; a pointer to the record would
  // not.
  RecordingFx(bool clone = false) : index(int(records.size())) { records.push_back({}), records.back().clone = clone; }
  ~RecordingFx() override { records[size_t(index)].deleted = true; }
  // The copy starts a record of its own and takes nothing from the prototype's, so whatever was
  // set on the prototype can be told from what was set on an instance.
  BaseEffectObject *clone() override { return new RecordingFx(true); }
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned id, void *value) override
  {
    // The ray tracer is kept as the bare pointer. The value of any other id is read as a TMatrix
    // and copied at once, so a new parameter of another type needs its own branch here.
    if (id == HUID_RAYTRACER)
      rec().tracer = value;
    else
      rec().tms[id] = *static_cast<TMatrix *>(value);
  }
  void update(float) override { rec().updates++; }
  void render(int stage) override { rec().stages.push_back(stage); }
  void beforeDeviceReset() override { rec().resets++; }

private:
  Record &rec() { return records[size_t(index)]; }
  int index;
};

class RecordingFxClass final : public EffectFactory
{
public:
  BaseEffectObject *create() override { return new RecordingFx; }
  const char *getClassName() override { return "RecordingFx"; }
  bool isSubOf(unsigned id) override { return id == BaseEffectObject::classId; }
} recording_fx_class;

// A non-effect class id for a resource the loader must pass by.
constexpr uint32_t OTHER_CLASS = 0x12345678;

TMatrix translation(float x, float y, float z)
{
  TMatrix m = TMatrix::IDENT;
  m.col[3] = Point3(x, y, z);
  return m;
}

// Compares the twelve components one by one with a tolerance, since lengths and normalized axes
// come out of float arithmetic.
void expect_tm_near(const TMatrix &got, const TMatrix &want)
{
  for (int c = 0; c < 4; c++)
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(got.col[c][k], want.col[c][k], 1e-5f) << "col " << c << " axis " << k;
}
} // namespace

class LevelFx : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    // If this fails, gtest skips the test body but still runs TearDown.
    ASSERT_TRUE(open_headless_driver("level fx")) << Driver3d::get_last_error();
    // Identity transforms: world x, y are clip coordinates, z from 0 to 1 is in front.
    for (int kind : {Driver3d::TM_WORLD, Driver3d::TM_VIEW, Driver3d::TM_PROJ})
      Driver3d::settm(kind, &Matrix44::IDENT);
    // Clearing here makes record 0 the first effect created in this test, which is the prototype
    // the tests look up by that number.
    records.clear();
    register_effect_gameres_factory();
    register_effect_factory(&recording_fx_class);
    mkdir("res", 0777);
    GrpWriter w;
    // The string inside the data is the effect class to look up: "RecordingFx" is the factory
    // registered above, while no factory here answers to "NoSuchFx".
    w.addData(EFFECT_GAMERES_CLASS, "rec", effect_resource_data("RecordingFx", {0}));
    w.addData(EFFECT_GAMERES_CLASS, "unmade", effect_resource_data("NoSuchFx", {0}));
    w.addData(OTHER_CLASS, "other", {1, 2, 3, 4});
    w.addResource("fx_rec", EFFECT_GAMERES_CLASS, "rec");
    w.addResource("fx_unmade", EFFECT_GAMERES_CLASS, "unmade");
    w.addResource("not_fx", OTHER_CLASS, "other");
    // Cases of one program run in parallel in one folder.
    pack = std::string("res/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".grp";
    ASSERT_TRUE(w.save(pack.c_str()));
    read_game_resource_pack_index(pack.c_str());
  }
  void TearDown() override
  {
    // The effects go before the driver they were created under. A test that has already cleared
    // the table comes through here with an empty one.
    level_fx_clear();
    Driver3d::release_driver();
  }

  DataBlock level;
  std::string pack;

  DataBlock &effect(const char *name, const TMatrix &m = TMatrix::IDENT)
  {
    // The block is returned so that a test can add its own parameters. With a null name the block
    // has a matrix but no "name" at all.
    DataBlock &b = *level.addNewBlock("effect");
    if (name)
      b.setStr("name", name);
    b.setTm("matrix", m);
    return b;
  }
  // Finds the record of a table entry by counting clones, on the footing that the loader clones in
  // table order. With records {prototype, clone, clone}, entry 0 is records[1] and entry 1 is
  // records[2]. A missing entry fails the test without stopping it.
  static const Record &instance(int entry)
  {
    for (size_t i = 0, n = 0; i < records.size(); i++)
      if (records[i].clone && int(n++) == entry)
        return records[i];
    ADD_FAILURE() << "no instance " << entry;
    return records[0];
  }
};

TEST_F(LevelFx, EffectBlocksBecomePlacedClonesAndOthersAreSkipped)
{
  // Four blocks that must make nothing: no name, a resource of another class, a name in no pack,
  // and an effect class without a factory. They stand first, so a block wrongly kept would shift
  // the entries checked below.
  effect(nullptr);
  effect("not_fx");
  effect("fx_unknown");
  effect("fx_unmade");
  DataBlock &a = effect("fx_rec", translation(1, 2, 3));
  a.setReal("maxRadius", 4);
  a.setBool("updateWhenInvisible", true);
  // No radius and no flag here: the expected 10 and 0 in the table below are the loader's
  // defaults.
  effect("fx_rec", translation(-1, 0, 5));
  level_fx_load(level);

  ASSERT_EQ(level_fx_table.size(), 2);
  const struct
  {
    Point3 c;
    float r;
    uint8_t updateWhenInvisible;
  } want[] = {{Point3(1, 2, 3), 4, 1}, {Point3(-1, 0, 5), 10, 0}};
  for (int i = 0; i < 2; i++)
  {
    SCOPED_TRACE(i);
    const LevelFxEntry &e = level_fx_table[i];
    EXPECT_EQ(e.bounds.c.x, want[i].c.x);
    EXPECT_EQ(e.bounds.c.z, want[i].c.z);
    EXPECT_EQ(e.bounds.r, want[i].r);
    EXPECT_EQ(e.bounds.r2, want[i].r * want[i].r);
    EXPECT_EQ(e.visible, 1);
    EXPECT_EQ(e.updateWhenInvisible, want[i].updateWhenInvisible);
    const Record &r = instance(i);
    // Stops the test before at(), which throws for a missing key.
    ASSERT_EQ(r.tms.count(HUID_TM), 1u);
    expect_tm_near(r.tms.at(HUID_TM), translation(want[i].c.x, want[i].c.y, want[i].c.z));
    EXPECT_EQ(r.tms.count(HUID_EMITTER_TM), 0u);
  }
  // One prototype, never placed itself.
  EXPECT_EQ(records.size(), 3u);
  EXPECT_FALSE(records[0].clone);
  EXPECT_TRUE(records[0].tms.empty());
}

TEST_F(LevelFx, AnEditedEmitterGetsTheScaleAsPlacementAndTheRotationAsEmitterMatrix)
{
  // Rotated 90 degrees about y, axes scaled by 2, 3 and 4; the second has its z axis collapsed.
  TMatrix m;
  // The columns have lengths 2, 3 and 4. Those lengths form the diagonal of the placement, and the
  // columns divided by them form the emitter matrix: (0, 0, -2) / 2 gives (0, 0, -1), and (4, 0,
  // 0) / 4 gives (1, 0, 0).
  m.col[0] = Point3(0, 0, -2), m.col[1] = Point3(0, 3, 0), m.col[2] = Point3(4, 0, 0), m.col[3] = Point3(7, 8, 9);
  effect("fx_rec", m).setBool("emmiterEditing", true);
  TMatrix flat = m;
  // An axis of length 0 has no direction to normalize; the split must give a zero column, not a
  // division by zero.
  flat.col[2] = Point3(0, 0, 0);
  effect("fx_rec", flat).setBool("emmiterEditing", true);
  level_fx_load(level);
  ASSERT_EQ(level_fx_table.size(), 2);

  // Starting from zero also fixes the fourth column: the position goes with the placement, and the
  // emitter matrix is expected without one.
  TMatrix scale = TMatrix::ZERO, rotation = TMatrix::ZERO;
  scale.col[0].x = 2, scale.col[1].y = 3, scale.col[2].z = 4, scale.col[3] = m.col[3];
  rotation.col[0] = Point3(0, 0, -1), rotation.col[1] = Point3(0, 1, 0), rotation.col[2] = Point3(1, 0, 0);
  expect_tm_near(instance(0).tms.at(HUID_TM), scale);
  expect_tm_near(instance(0).tms.at(HUID_EMITTER_TM), rotation);
  scale.col[2].z = 0, rotation.col[2] = Point3(0, 0, 0);
  expect_tm_near(instance(1).tms.at(HUID_TM), scale);
  expect_tm_near(instance(1).tms.at(HUID_EMITTER_TM), rotation);
}

TEST_F(LevelFx, StageZeroCullingDecidesDrawsAndUpdatesUntilTheNextFrame)
{
  // 0 in view; 1 right of it; 2 right of it but kept running.
  effect("fx_rec", translation(0, 0, 0.5f)).setReal("maxRadius", 0.1f);
  // Clip space ends at x = 1 and this sphere begins at 3 - 0.1 = 2.9, so it is outside. The next
  // effect has the same place and radius, so any difference between the two comes from its flag.
  effect("fx_rec", translation(3, 0, 0.5f)).setReal("maxRadius", 0.1f);
  DataBlock &kept = effect("fx_rec", translation(3, 0, 0.5f));
  kept.setReal("maxRadius", 0.1f);
  kept.setBool("updateWhenInvisible", true);
  level_fx_load(level);
  ASSERT_EQ(level_fx_table.size(), 3);

  // Before any frame every effect counts as visible.
  level_fx_update(0.1f);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(instance(i).updates, 1) << i;

  // Stage 0 has to come first: it culls, and stages 1 and 2 draw by its result.
  for (int stage : {0, 1, 2})
    level_fx_render(stage);
  EXPECT_EQ(instance(0).stages, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(instance(1).stages.empty());
  EXPECT_TRUE(instance(2).stages.empty());
  level_fx_update(0.1f);
  EXPECT_EQ(instance(0).updates, 2);
  EXPECT_EQ(instance(1).updates, 1);
  EXPECT_EQ(instance(2).updates, 2);

  // The view moves right: only stage 0 looks again.
  Matrix44 view = Matrix44::IDENT;
  // Row 3 holds the translation, so x = 3 moves to the centre of the view and x = 0 moves out to
  // -3.
  view.m[3][0] = -3;
  Driver3d::settm(Driver3d::TM_VIEW, &view);
  // Effect 0 is now out of view but is drawn once more, its fourth draw, because stage 1 keeps the
  // earlier result.
  level_fx_render(1);
  EXPECT_EQ(instance(0).stages.size(), 4u);
  EXPECT_TRUE(instance(1).stages.empty());
  // The new culling swaps the first two: effect 1 gets its first draw and its second update, while
  // effect 0 stays at four draws and two updates.
  level_fx_render(0);
  level_fx_update(0.1f);
  EXPECT_EQ(instance(0).stages.size(), 4u);
  EXPECT_EQ(instance(1).stages, (std::vector<int>{0}));
  EXPECT_EQ(instance(0).updates, 2);
  EXPECT_EQ(instance(1).updates, 2);
  EXPECT_EQ(instance(2).updates, 3);
}

TEST_F(LevelFx, RayTracerResetAndClearReachEveryEffect)
{
  effect("fx_rec");
  effect("fx_rec");
  level_fx_load(level);
  // Any object will do, since the test compares nothing but its address.
  int tracer = 0;
  // Called after the load, so it has to reach effects that already exist.
  level_fx_set_ray_tracer(&tracer);
  level_fx_reset();
  for (int i = 0; i < 2; i++)
  {
    EXPECT_EQ(instance(i).tracer, &tracer);
    EXPECT_EQ(instance(i).resets, 1);
  }
  level_fx_clear();
  EXPECT_EQ(level_fx_table.size(), 0);
  EXPECT_TRUE(instance(0).deleted);
  EXPECT_TRUE(instance(1).deleted);
  // The prototype's references went back with the instances: it can be freed now.
  EXPECT_FALSE(records[0].deleted);
  free_unused_game_resources();
  EXPECT_TRUE(records[0].deleted);
}
