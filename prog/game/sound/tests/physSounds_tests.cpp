// Impact and slide sounds per physical material, and the demo's own: the car's and the wheels'.
#include "gameSoundTestUtil.h"
#include <physSounds.h>
#include <soundWriter.h>
#include <testing/mvu_testing.h>
#include <fstream>
#include <string.h>
#include <sys/stat.h>

using namespace soundtest;

namespace
{
const int asphalt = 0, grass = 1, unnamed = 2;

float primary(FMOD::Event *e)
{
  FMOD::EventParameter *p = nullptr;
  float v = -1;
  if (e && e->getParameterByIndex(-1, &p) == FMOD_OK)
    p->getValue(&v);
  return v;
}

struct PhysSoundsTest : AudibleSound
{
  void SetUp() override
  {
    world.materials = {"asphalt", "grass", nullptr};
    AudibleSound::SetUp();
  }
};
} // namespace

TEST_F(PhysSoundsTest, EventsPerMaterialAndAMissingBlockIsFatal)
{
  PhysSounds car("car");
  EXPECT_GE(car.entry(asphalt).hitIndex, 0);
  EXPECT_GE(car.entry(asphalt).slideIndex, 0);
  EXPECT_EQ(car.entry(grass).hitGroup, nullptr); // its group is not in the project: silent
  EXPECT_EQ(car.entry(grass).hitIndex, -1);
  EXPECT_EQ(car.entry(unnamed).hitIndex, -1);
  PhysSounds wheels("wheel_roll");
  EXPECT_EQ(wheels.entry(asphalt).hitIndex, -1);
  EXPECT_EQ(mvu::fatal_text_of([] { PhysSounds bike("bike"); }).find("No 'bike' block in config/phys_sounds.blk") != std::string::npos, true);
}

TEST_F(PhysSoundsTest, OneImpactForTheStrongestContactOfTheFrame)
{
  PhysSounds car("car");
  car.addContact(Point3(1, 0, 0), 1.0f, 0, 0, asphalt); // not above 1: never recorded
  update_phys_sounds(0.016f);
  EXPECT_EQ(car.entry(asphalt).hit, nullptr);
  car.addContact(Point3(1, 0, 0), -5.0f, 0, 0, asphalt); // counts as 5
  update_phys_sounds(0.016f);
  ASSERT_NE(car.entry(asphalt).hit, nullptr);
  EXPECT_NEAR(primary(car.entry(asphalt).hit), 18.0f, 1e-5);
  FMOD::Event *first = car.entry(asphalt).hit;
  car.addContact(Point3(2, 0, 0), 8.0f, 0, 0, asphalt); // ignored while one plays
  EXPECT_EQ(car.entry(asphalt).frameImpact, -1.0f);
  advance_ms(150); // finished
  EXPECT_EQ(car.entry(asphalt).hit, nullptr);
  car.addContact(Point3(3, 0, 0), 3.0f, 0, 0, asphalt);
  car.addContact(Point3(4, 0, 0), 8.0f, 0, 0, asphalt);
  car.addContact(Point3(7, 0, 0), 2.0f, 0, 0, asphalt); // weakest, but the last position
  update_phys_sounds(0.016f);
  FMOD::Event *second = car.entry(asphalt).hit;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NEAR(primary(second), 19.0f, 1e-5); // min(28.8, range maximum 20 - 1)
  fmod_inspect::Voice v;
  ASSERT_TRUE(fmod_inspect::event_voice(second, &v));
  EXPECT_EQ(v.position.x, 7);
  car.addContact(Point3(), 50, 0, 0, 99); // ids outside the table are ignored
}

TEST_F(PhysSoundsTest, SlideHysteresis)
{
  PhysSounds once("car");
  once.addContact(Point3(), 0, 0.6f, 0, asphalt);
  update_phys_sounds(0.016f);
  update_phys_sounds(0.016f); // sees 0.06
  EXPECT_EQ(once.entry(asphalt).slide, nullptr);

  PhysSounds car("car");
  int started = 0;
  for (int n = 1; n <= 20 && !started; n++)
  {
    car.addContact(Point3(), 0, 0.6f, 0, asphalt);
    update_phys_sounds(0.016f);
    if (car.entry(asphalt).slide)
      started = n;
  }
  EXPECT_EQ(started, 10); // the first average above 0.5: nine frames of 0.6
  EXPECT_NEAR(primary(car.entry(asphalt).slide), 0.54f * 3.6f, 1e-4);
  car.addContact(Point3(), 0, 0.6f, 0, asphalt);
  update_phys_sounds(0.016f);
  EXPECT_NEAR(primary(car.entry(asphalt).slide), 0.6f * 3.6f, 1e-4);
  // Between 0.1 and 0.5 it keeps playing; below 0.1 it stops and does not start again there.
  for (int i = 0; i < 15; i++)
  {
    car.addContact(Point3(), 0, 0.3f, 0, asphalt);
    update_phys_sounds(0.016f);
  }
  EXPECT_NE(car.entry(asphalt).slide, nullptr);
  int stopped = 0;
  for (int n = 1; n <= 12 && !stopped; n++)
  {
    update_phys_sounds(0.016f);
    if (!car.entry(asphalt).slide)
      stopped = n;
  }
  EXPECT_EQ(stopped, 8); // 0.12, then 0.09
  for (int i = 0; i < 20; i++)
  {
    car.addContact(Point3(), 0, 0.3f, 0, asphalt);
    update_phys_sounds(0.016f);
  }
  EXPECT_EQ(car.entry(asphalt).slide, nullptr);
}

TEST_F(PhysSoundsTest, AStoppedSlideLeavesNoCallbackBehind)
{
  auto *car = new PhysSounds("car");
  for (int i = 0; i < 12; i++)
  {
    car->addContact(Point3(), 0, 1.0f, 0, asphalt);
    update_phys_sounds(0.016f);
  }
  ASSERT_NE(car->entry(asphalt).slide, nullptr);
  for (int i = 0; i < 12; i++)
    update_phys_sounds(0.016f);
  EXPECT_EQ(car->entry(asphalt).slide, nullptr);
  EXPECT_EQ(fmod_inspect::pending_callbacks(), 0);
  delete car;
  advance_ms(20); // would call into the deleted object
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

namespace
{
std::string demo_text(const char *name)
{
  std::ifstream in(std::string(MVU_DEMO_DATA "/") + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo's own event project, sound files and config/phys_sounds.blk over the demo's physical
// materials (config/physmat.blk, in its order).
struct DemoPhysSounds : ::testing::Test
{
  FakeWorld world;
  DataBlock physmat, phys;
  void SetUp() override
  {
    mkdir("Sounds", 0755);
    mkdir("config", 0755);
    ASSERT_TRUE(soundwriter::write_demo_sounds("Sounds"));
    std::ofstream("Sounds/sounds.fev") << demo_text("Sounds/sounds.fev");
    std::ofstream("config/phys_sounds.blk") << demo_text("config/phys_sounds.blk");
    std::ofstream("config/physmat.blk") << demo_text("config/physmat.blk");
    ASSERT_TRUE(phys.load("config/phys_sounds.blk"));
    ASSERT_TRUE(physmat.load("config/physmat.blk"));
    const DataBlock *mats = physmat.getBlockByNameEx("PhysMats");
    for (int i = 0; i < mats->blockCount(); i++)
      if (strcmp(mats->getBlock(i)->getBlockName(), "__DefaultParams"))
        world.materials.push_back(mats->getBlock(i)->getBlockName());
    start_sound(world, false);
    set_sound_category_mute("master", false);
  }
  void TearDown() override { stop_sound(); }
  int material(const char *name)
  {
    for (size_t i = 0; i < world.materials.size(); i++)
      if (!strcmp(world.materials[i], name))
        return int(i);
    return -1;
  }
  static std::string event_name(FMOD::Event *e)
  {
    char *name = nullptr;
    return e && e->getInfo(nullptr, &name, nullptr) == FMOD_OK && name ? name : "";
  }
};
} // namespace

// Every material the demo's sound config names is one of its physical materials, and every event it
// names is in its project: a misspelt one would stay silent without a word.
TEST_F(DemoPhysSounds, EveryNamedMaterialAndEventExists)
{
  for (const char *kind : {"car", "wheel_roll"})
  {
    const DataBlock *k = phys.getBlockByName(kind);
    ASSERT_NE(k, nullptr) << kind;
    PhysSounds sounds(kind);
    for (int i = 0; i < k->blockCount(); i++)
    {
      const char *name = k->getBlock(i)->getBlockName();
      SCOPED_TRACE(std::string(kind) + " " + name);
      const int id = material(name);
      ASSERT_GE(id, 0);
      EXPECT_EQ(sounds.entry(id).hitIndex >= 0, k->getBlock(i)->getBlockByName("hit") != nullptr);
      EXPECT_EQ(sounds.entry(id).slideIndex >= 0, k->getBlock(i)->getBlockByName("slide") != nullptr);
    }
  }
}

// A rolling wheel reports its contact's speed as the slide: the ground's own loop plays, heard on the
// output, with the speed in km/h; a wall or a stop is silent.
TEST_F(DemoPhysSounds, TheWheelsRollOnTheirGround)
{
  const struct
  {
    const char *ground, *event;
  } cases[] = {{"road", "roll_asphalt"}, {"asphalt", "roll_asphalt"}, {"grass", "roll_grass"}, {"Heightmap", "roll_grass"},
    {"building", ""}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.ground);
    PhysSounds wheel("wheel_roll");
    const int id = material(c.ground);
    ASSERT_GE(id, 0);
    for (int frame = 0; frame < 12; frame++)
    {
      wheel.addContact(Point3(0, 0, 2), 0, 10.0f, 0, id); // 10 m/s
      update_phys_sounds(0.016f);
    }
    EXPECT_EQ(event_name(wheel.entry(id).slide), c.event);
    if (!*c.event)
      continue;
    EXPECT_NEAR(primary(wheel.entry(id).slide), 36.0f, 1e-3);
    advance_ms(50);
    fmod_inspect::Voice v;
    ASSERT_TRUE(fmod_inspect::event_voice(wheel.entry(id).slide, &v));
    EXPECT_GT(v.gain, 0.1f);
    for (int frame = 0; frame < 12; frame++)
      update_phys_sounds(0.016f); // standing: no contact speed
    EXPECT_EQ(wheel.entry(id).slide, nullptr);
  }
}
