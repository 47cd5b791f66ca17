// The attachments' sounds on the FMOD stand-in's loopback output: the engine's "rpm" and "load"
// parameters, the camera range of "maxRange" events, the gearbox sound on a gear change with its
// retrigger gap, sound items from scripts, body contacts heard only within 20 m of the camera, and no
// sound objects at all while sound is off.
#include "carTestVm.h"
#include "soundMaterials.h"
#include <vehicleAttachments.h>
#include <physSounds.h>
#include <soundEvent.h>
#include <soundWriter.h>
#include <gameScene.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <sound/mvu_fmodSound.h>
#include <fmod/fmod_event.hpp>
#include <fmod/fmod_inspect.hpp>
#include <sys/stat.h>

namespace
{
using namespace soundwriter;

// Milliseconds, read by the sound events through fake_clock(). It moves just where a test advances
// it, so the retrigger gap does not depend on how fast the test runs.
int64_t fake_now = 100000;
int64_t fake_clock() { return fake_now; }

EventDef loop_event(const char *name, std::vector<EventParam> params)
{
  EventDef e;
  e.name = name;
  e.category = "engines";
  e.sounds = {"loop.wav"};
  e.loop = true;
  e.is3d = true;
  e.maxPlaybacks = 8;
  e.params = std::move(params);
  return e;
}

void write_project()
{
  mkdir("Sounds", 0755);
  const int rate = 22050;
  write_file("Sounds/loop.wav", wav_bytes(tone(300, 1.0f, rate), 1, rate));
  write_file("Sounds/click.wav", wav_bytes(impact(0.05f, rate), 1, rate));
  EventDef engine = loop_event("engine", {{"rpm", 0, 8000, false, {}, {}}, {"load", 0, 1, false, {}, {}}});
  EventDef idle = loop_event("idle", {{"rpm", 0, 8000, false, {}, {}}});
  EventDef siren = loop_event("siren", {});
  // The range travels as a user property of the event itself; the attachment picks it up as
  // maxRange.
  siren.userProperties = {{"maxRange", 50.0f}};
  EventDef gear = loop_event("gear", {});
  gear.sounds = {"click.wav"};
  gear.loop = false;
  // With a single playback allowed, a second instance must steal the first, which the gear change
  // test relies on.
  gear.maxPlaybacks = 1;
  EventProjectDef p;
  p.name = "sounds";
  p.master.children = {{"engines", 1, {}}};
  p.groups = {{"cars", {}, {engine, idle, siren, gear}}};
  write_event_project("Sounds/sounds.fev", p);
  mkdir("config", 0755);
  std::string phys = "car{}\nwheel_roll{}\n";
  write_file("config/phys_sounds.blk", std::vector<uint8_t>(phys.begin(), phys.end()));
}

class AttachmentSoundsTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    add_base_path("");
    write_project();
    // The clock and the loopback output are put in place before init_fmod(), and the project's
    // files are written before load() reads them.
    sound_event_clock = fake_clock;
    fmod_inspect::use_loopback(true);
    init_fmod(32, 0, true);
    fmod_event_system->setMediaPath("Sounds");
    fmod_event_system->load("sounds.fev", nullptr, nullptr);
    current_camera_pos = Point3();
  }
  void TearDown() override
  {
    // The set holds sound events, so it goes while FMOD is still up. The check below is for the
    // test that has already shut FMOD down.
    if (set)
      set->destroy();
    use_sound_materials({});
    if (fmod_event_system)
      shutdown_fmod();
    CarScriptTest::TearDown();
  }
  // Renders that much stereo sound at 44.1 kHz, then moves the clock and updates the events, so
  // that playback and time stay in step: 100 ms are 4410 frames, or 8820 floats.
  static void advance_ms(int ms)
  {
    std::vector<float> out(size_t(44100 * ms / 1000) * 2);
    fmod_inspect::render(out.data(), int(out.size() / 2));
    fake_now += ms;
    fmod_event_system->update();
  }
  static DataBlock sound(const char *kind, const char *name, const char *event, bool start)
  {
    DataBlock b;
    DataBlock *s = b.addNewBlock(kind);
    s->addStr("name", name);
    s->addStr("groupName", "cars");
    s->addStr("eventName", event);
    s->addBool("activateAfterCreate", start);
    return b;
  }
  // Builds a prototype from the item blocks and returns its clone, placed at the car. The first
  // block must be a sound, as its silence is checked. Call it once per test, because TearDown()
  // destroys just the set stored last.
  VehicleAttachments &build(std::initializer_list<DataBlock> blocks, bool gearbox = false)
  {
    DataBlock desc;
    if (gearbox)
    {
      DataBlock *g = desc.addNewBlock("gearboxSnd");
      g->addStr("group", "cars");
      g->addStr("event", "gear");
    }
    VehicleAttachments proto(desc);
    for (const DataBlock &b : blocks)
      VehicleAttachments::createItem(proto, *b.getBlock(0));
    EXPECT_FALSE(static_cast<SoundAttachment *>(proto.item(0))->isPlaying()); // a prototype stays silent
    // The prototype ends with this function; the clone lives on until TearDown().
    set = static_cast<VehicleAttachments *>(proto.clone());
    set->setCar(&car);
    set->setTm(car.tm);
    return *set;
  }
  // Gives -1 for a silent item or an unknown parameter, which no parameter of these events can
  // hold, as their ranges start at 0.
  static float param(SoundAttachment *s, const char *name)
  {
    FMOD::EventParameter *p = nullptr;
    float v = -1;
    if (s->isPlaying() && s->sound->getEvent()->getParameter(name, &p) == FMOD_OK)
      p->getValue(&v);
    return v;
  }

  FakeCar car;
  VehicleAttachments *set = nullptr;
};

TEST_F(AttachmentSoundsTest, EngineFeedsRpmAndLoad)
{
  VehicleAttachments &s = build({sound("engine", "engine", "engine", true)});
  EngineSoundAttachment *e = s.engineItem();
  ASSERT_TRUE(e->isPlaying());
  EXPECT_GE(e->rpmParam, 0);
  EXPECT_GE(e->loadParam, 0);
  car.rpm = 2000;
  // The smoothing takes in a tenth of the engine speed per step, so ten steps of 200 reach the
  // full 2000.
  for (int i = 0; i < 10; i++)
    s.act(0.01f, &car);
  EXPECT_FLOAT_EQ(param(e, "rpm"), 2000);
  EXPECT_NEAR(param(e, "load"), e->smoothLoad, 1e-6);
  EXPECT_GT(param(e, "load"), 0);
  fmod_inspect::Voice v;
  ASSERT_TRUE(fmod_inspect::event_voice(e->sound->getEvent(), &v));
  EXPECT_TRUE(v.playing);
}

TEST_F(AttachmentSoundsTest, WithoutLoadTheRpmMovesOnlyPastAHundred)
{
  VehicleAttachments &s = build({sound("engine", "engine", "idle", true)});
  EngineSoundAttachment *e = s.engineItem();
  ASSERT_GE(e->rpmParam, 0);
  EXPECT_EQ(e->loadParam, -1);
  car.rpm = 900; // the smoothed value climbs by 90 a frame
  s.act(0.01f, &car);
  EXPECT_FLOAT_EQ(param(e, "rpm"), 0); // 90 from 0: not moved
  s.act(0.01f, &car);
  EXPECT_FLOAT_EQ(param(e, "rpm"), 180);
  // The smoothed value is now 270, just 90 past the 180 last sent, so the parameter stays; the
  // next step's 360 is 180 past it and goes through.
  s.act(0.01f, &car);
  EXPECT_FLOAT_EQ(param(e, "rpm"), 180);
  s.act(0.01f, &car);
  EXPECT_FLOAT_EQ(param(e, "rpm"), 360);
}

TEST_F(AttachmentSoundsTest, RangedSoundsStartAndStopWithTheCamera)
{
  VehicleAttachments &s = build({sound("sound", "alarm_siren", "siren", true)});
  SoundAttachment *siren = static_cast<SoundAttachment *>(s.item(0));
  // The camera is still at the origin, well within the 50 m, yet the start is left to act().
  EXPECT_FLOAT_EQ(siren->maxRange, 50);
  EXPECT_FALSE(siren->isPlaying()); // not at creation, although asked to
  current_camera_pos = Point3(60, 0, 0);
  s.act(0.01f, &car);
  EXPECT_FALSE(siren->isPlaying());
  current_camera_pos = Point3(40, 0, 0);
  s.act(0.01f, &car);
  EXPECT_TRUE(siren->isPlaying());
  // One metre beyond the range is enough to stop it.
  current_camera_pos = Point3(0, 0, 51);
  s.act(0.01f, &car);
  EXPECT_FALSE(siren->isPlaying());
}

TEST_F(AttachmentSoundsTest, GearChangesClickWithTheRetriggerGap)
{
  VehicleAttachments &s = build({sound("engine", "engine", "engine", true)}, true);
  ASSERT_NE(s.gearboxSound, nullptr);
  s.act(0.01f, &car); // gear 1 as at the start: nothing
  EXPECT_FALSE(s.gearboxSound->isPlaying());
  car.gearStep = 2;
  s.act(0.01f, &car);
  EXPECT_TRUE(s.gearboxSound->isPlaying());
  // Twice the length of the 50 ms click.
  advance_ms(100); // the click has finished
  EXPECT_FALSE(s.gearboxSound->isPlaying());
  car.gearStep = 3;
  s.act(0.01f, &car);
  EXPECT_TRUE(s.gearboxSound->isPlaying());
  // A stolen click waits out the gap: a second instance of the one-playback event steals the first.
  SoundEvent thief(*s.gearboxSound);
  thief.play();
  // Lets the event system carry out the steal and moves the clock by just 1 ms, so the next gear
  // change falls inside the gap.
  advance_ms(1);
  EXPECT_FALSE(s.gearboxSound->isPlaying());
  thief.stop();
  car.gearStep = 4;
  s.act(0.01f, &car);
  EXPECT_FALSE(s.gearboxSound->isPlaying()); // within 233 ms of the steal
  // Moves the clock without rendering: 241 ms since the steal, past the gap of 233.
  fake_now += 240;
  // The sound answers a change of gear, so the gear must differ from the 4 of the step before.
  car.gearStep = 3;
  s.act(0.01f, &car);
  EXPECT_TRUE(s.gearboxSound->isPlaying());
}

TEST_F(AttachmentSoundsTest, CarsWithoutAGearboxSoundShareTheCommonOne)
{
  std::string common = "gearboxSnd{ group:t=\"cars\"; event:t=\"gear\"; }\n";
  // Written before build(), since the gearbox sound is chosen when the set is constructed.
  write_file("config/car_common.blk", std::vector<uint8_t>(common.begin(), common.end()));
  VehicleAttachments &s = build({sound("engine", "engine", "engine", true)});
  EXPECT_NE(s.gearboxSound, nullptr);
  DataBlock own;
  own.addNewBlock("gearboxSnd")->addStr("group", ""); // its own block, empty: no gearbox sound
  VehicleAttachments silent(own);
  EXPECT_EQ(silent.gearboxSound, nullptr);
  // The file would otherwise stay on disk and give later tests' sets a gearbox sound.
  remove("config/car_common.blk");
}

TEST_F(AttachmentSoundsTest, ScriptsSwitchSoundItemsAndMuteTheEngine)
{
  // The script's item numbers follow this order: 0 is the engine, 1 the horn.
  build({sound("engine", "engine", "engine", true), sound("sound", "horn", "idle", false)});
  set_global("car", static_cast<IPhysCar *>(&car));
  car.attachment = set;
  run("va <- car.getAttachments()");
  EXPECT_TRUE(run("return va.setSoundState(0, false)").ToBool()); // an engine is a sound item too
  EXPECT_FALSE(set->engineItem()->isPlaying());
  EXPECT_TRUE(run("return va.setSoundState(1, true)").ToBool());
  SoundAttachment *horn = static_cast<SoundAttachment *>(set->item(1));
  EXPECT_TRUE(horn->isPlaying());
  EXPECT_TRUE(run("return va.setSoundParam(1, \"rpm\", 4000)").ToBool());
  EXPECT_FLOAT_EQ(param(horn, "rpm"), 4000);
  // The result tells whether the item exists, not the parameter: an unknown name on item 1 is
  // still true, while item 7 is false.
  EXPECT_TRUE(run("return va.setSoundParam(1, \"missing\", 1.5)").ToBool());
  EXPECT_FALSE(run("return va.setSoundParam(7, \"rpm\", 1)").ToBool());
  // Unmuting also restarts the engine that setSoundState() stopped above.
  run("va.muteEngine(false)");
  EXPECT_TRUE(set->engineItem()->isPlaying());
  run("va.muteEngine(true)");
  EXPECT_FALSE(set->engineItem()->isPlaying());
  // The set is destroyed in TearDown(), before the car, which must not keep a pointer to it.
  car.attachment = nullptr;
}

TEST_F(AttachmentSoundsTest, BodyContactsAreHeardWithinTwentyMetresOfTheCamera)
{
  use_sound_materials({"asphalt"});
  std::string phys = "car{ asphalt{ hit{ group:t=\"cars\"; event:t=\"gear\"; } } }\nwheel_roll{}\n";
  // Replaces the empty file of write_project() before build() creates the body sounds.
  write_file("config/phys_sounds.blk", std::vector<uint8_t>(phys.begin(), phys.end()));
  VehicleAttachments &s = build({sound("engine", "engine", "engine", true)});
  ASSERT_NE(s.bodySounds, nullptr);
  car.visible = false; // no effects: only the sound's gate is asked
  // Rising impacts, so that the frame's strongest one tells which contacts were heard.
  const struct
  {
    float distance, impact, heard;
  } cases[] = {{10, 2, 2}, {19.9f, 3, 3}, {20, 4, 3}, {30, 5, 3}};
  // No act() runs between the contacts, so all four fall into one frame and its maximum stays. The
  // 4 at exactly 20 m leaves it at 3: the limit itself is already out of hearing.
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.distance);
    current_camera_pos = Point3(0, 0, c.distance);
    s.onCarContact(&car, -1, Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 0, c.impact, 0, 0);
    EXPECT_FLOAT_EQ(s.bodySounds->entry(0).frameImpact, c.heard);
  }
  current_camera_pos = Point3();
}

TEST_F(AttachmentSoundsTest, SoundOffMeansNoSoundObjects)
{
  // Shut down before build(), because the items decide at creation whether to make a sound object.
  shutdown_fmod();
  VehicleAttachments &s = build({sound("engine", "engine", "engine", true)}, true);
  EXPECT_EQ(s.engineItem()->sound, nullptr);
  EXPECT_EQ(s.gearboxSound, nullptr);
  EXPECT_EQ(s.bodySounds, nullptr);
  // Both calls must cope with the null sounds.
  s.act(0.01f, &car);
  s.setupForLocalPlayer();
  EXPECT_EQ(s.wheelSounds[0], nullptr);
  // Collision effects are independent of sound and are still created.
  EXPECT_NE(s.collisionFx, nullptr);
}
} // namespace
