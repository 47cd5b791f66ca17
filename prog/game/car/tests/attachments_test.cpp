// The attachment set on a test car: groups by name, brake and reverse lights per gear and pedal,
// turn signals, explosion, windows, contact gating and the road reset, engine smoothing, lights at a
// point, effect activation and the flare batch, and the script class with its cut-off handles.
#include "carTestVm.h"
#include "testEffects.h"
#include "nullLightRender.h"
#include <vehicleAttachments.h>
#include <vehicleAttachmentsScript.h>
#include <carPaint.h>
#include <explodeFx.h>
#include <sparkTrails.h>
#include <gameScene.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_islLight.h>
#include <fx/mvu_islLightRender.h>
#include <phys/mvu_physResource.h>
#include <scene/mvu_physMat.h>
#include <shaders/mvu_sh3Lighting.h>
#include <vehiclePhys/mvu_modelDeformer.h>
#include <algorithm>
#include <fstream>
#include <memory>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With zero nodes and setters that do nothing, this gives a test a non-null car.body without a
// real model behind it.
struct NoModel final : PhysRenderInstance
{
  int nodeCount() override { return 0; }
  const char *nodeName(int) override { return nullptr; }
  void setNodeTm(int, const TMatrix &) override {}
  void setMainNode(int) override {}
};

// Occupied slots are the pool size minus the free ones. The pool is global, so the tests compare a
// count taken before a step with one taken after it and never rely on an absolute number.
int live_sparks() { return int(SparkTrails::trails().size()) - SparkTrails::free_slot_count(); }
int live_flames() { return int(ExplodeFx::sprites().size()) - ExplodeFx::free_slot_count(); }

// Returns a wrapper block whose child 0 is the item itself. That is why build() reads getBlock(0),
// and why tests that need more parameters add them through getBlock(0) too. Without a name
// argument no "name" parameter is written, and the item is found by its block name, as with
// window_fl.
DataBlock block(const char *kind, const char *name = nullptr, const Point3 &pos = Point3())
{
  DataBlock b;
  DataBlock *item = b.addNewBlock(kind);
  if (name)
    item->addStr("name", name);
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = pos;
  item->addTm("tm", tm);
  return b;
}

// Ties one car to one attachment set. The set is destroyed before the base class tears the script
// machine down, and a test that creates a second set has to destroy that one itself.
class AttachmentsTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    // The camera position is global and the contact test moves it up to 60 m away, so it goes back
    // to the origin before the next test starts.
    current_camera_pos = Point3();
    test_effects_install();
  }
  void TearDown() override
  {
    // The pointer is null when a test never called build(), or destroyed the set itself. Such a
    // test must clear the pointer, as the flare test does, or the set would be destroyed twice.
    if (set)
      set->destroy();
    CarScriptTest::TearDown();
  }
  // A prototype with these blocks, cloned onto the car as the game does.
  VehicleAttachments &build(std::initializer_list<DataBlock> blocks)
  {
    // The prototype dies when build() returns, so the clone has to stand on its own afterwards.
    // Blocks are turned into items in list order, which is why the tests address items by their
    // position in the list; a block that makes no item does not take an index.
    VehicleAttachments proto{DataBlock()};
    for (const DataBlock &b : blocks)
      VehicleAttachments::createItem(proto, *b.getBlock(0));
    set = static_cast<VehicleAttachments *>(proto.clone());
    // The link goes both ways: the car gets the set, then the set gets the car and its matrix.
    // Anything the set should find on the car, such as a deformer, has to be assigned before
    // build() is called.
    car.setAttachment(set);
    set->setCar(&car);
    set->setTm(car.tm);
    return *set;
  }
  // The cast is unchecked, so the index must belong to an item of the effect class. A block such
  // as stop_l without the effect kind makes a plain item and must not be read through here.
  EffectAttachment *effect(int i) { return static_cast<EffectAttachment *>(set->item(i)); }

  FakeCar car;
  VehicleAttachments *set = nullptr;
};

TEST_F(AttachmentsTest, ItemsJoinTheirGroupsByName)
{
  // Indices run from 0 for backlight_l to 13 for the siren. Note that backlight_l lands in lights
  // and not in back although it starts with the same letters, and that horn joins none of the
  // groups checked below.
  VehicleAttachments &s = build({block("backlight_l"), block("back_l"), block("stop_r"), block("horn"), block("window_fl"),
    block("window_fl"), block("rear_window"), block("effect", "exhaust_1"), block("effect", "flare"), block("alarm_1"),
    block("turnleft_f"), block("turnright_r"), block("headlight_r"), block("sound", "siren")});
  EXPECT_THAT(s.lights, ElementsAre(0, 12));
  EXPECT_THAT(s.back, ElementsAre(1));
  EXPECT_THAT(s.stop, ElementsAre(2));
  EXPECT_THAT(s.exhaust, ElementsAre(7));
  EXPECT_THAT(s.alarm, ElementsAre(9));
  EXPECT_THAT(s.turnLeft, ElementsAre(10));
  EXPECT_THAT(s.turnRight, ElementsAre(11));
  // Two blocks called window_fl form one window with two items, while rear_window forms a second
  // one, so three window items give two windows.
  ASSERT_EQ(s.windows.size(), 2u);
  EXPECT_THAT(s.windows[0].items, ElementsAre(4, 5));
  EXPECT_THAT(s.windows[1].items, ElementsAre(6));
  // The two effects, 7 and 8, are drawn, but only the exhaust one is also in actList. An effect
  // does not get a per-step call just by being an effect.
  EXPECT_THAT(s.renderList, ElementsAre(7, 8));
  EXPECT_THAT(s.actList, ElementsAre(7, 9, 13)); // the exhaust effect, the alarm, the sound
  EXPECT_THAT(s.lightList, IsEmpty());
  EXPECT_EQ(s.getHelperId("window_fl"), 4); // the lower of two
  EXPECT_EQ(s.getHelperId("Window_fl"), -1);
}

TEST_F(AttachmentsTest, BlockNamesChooseTheItemClass)
{
  // Both rexhaust and exhaust give effects, yet exhaust_fx gives a plain item, so sharing the
  // beginning of a name is not enough to choose the class.
  VehicleAttachments &s = build({block("rexhaust"), block("exhaust"), block("exhaust_fx"), block("character"), block("light")});
  EXPECT_TRUE(s.item(0)->isKindOf(ATTACH_EFFECT));
  EXPECT_TRUE(s.item(1)->isKindOf(ATTACH_EFFECT));
  EXPECT_TRUE(s.item(2)->isKindOf(ATTACH_PLAIN));
  EXPECT_TRUE(s.item(3)->isKindOf(ATTACH_CHARACTER));
  EXPECT_EQ(s.itemCount(), 4); // no dynamic light renderer: the light block makes nothing
  // A character faces backwards on its own y axis.
  EXPECT_EQ(s.item(3)->descTm.col[0], Point3(-1, 0, 0));
  // With x and z both negated and y kept, this is a half turn about y and not a mirror image, so
  // the axes keep their handedness.
  EXPECT_EQ(s.item(3)->descTm.col[2], Point3(0, 0, -1));
}

TEST_F(AttachmentsTest, BrakeLightsFollowPedalsAndGear)
{
  // Item 0 is a plain stop light without an effect; only items 1 and 2 have an active flag to look
  // at, so the checks below use those.
  VehicleAttachments &s = build({block("stop_l"), block("effect", "stop_r"), block("effect", "back_l")});
  FakeController controls;
  FakeDriver driver;
  driver.controller = &controls;
  car.player = &driver;
  // In these rows gears 0 and -1 light the reverse lamp. The pedals swap roles there: in gear 0
  // the gas lights the stop lamp and the brake does not, while in gear 1 it is the other way
  // round. The handbrake is tried in gear 3 with both pedals released.
  const struct
  {
    float gas, brake;
    bool hand;
    int gear;
    bool stop, reverse;
  } cases[] = {
    {0, 0, false, 1, false, false},
    {1, 0, false, 1, false, false},
    {0, 1, false, 1, true, false},
    {0, 1, false, 0, false, true}, // braking in reverse is driving
    {1, 0, false, 0, true, true},  // gas in reverse slows a car rolling forward
    {0, 0, true, 3, true, false},
    {0, 0, false, -1, false, true},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.gas << " " << c.brake << " " << c.hand << " " << c.gear);
    controls.gas = c.gas, controls.brake = c.brake, controls.hand = c.hand;
    car.gearStep = c.gear;
    // The lamps are not set directly. The step reads the pedals through car.player and its
    // controller, and the gear from the car, so all of them have to be in place before this call.
    s.act(0.01f, &car);
    EXPECT_EQ(effect(1)->active, c.stop);
    EXPECT_EQ(effect(2)->active, c.reverse);
  }
  // The lamp is lit first with the car visible. Releasing the handbrake while the car is hidden
  // then has something to leave unchanged; starting from a dark lamp, the check would pass without
  // proving anything.
  controls.hand = true;
  s.act(0.01f, &car);
  car.visible = false; // not drawn: the lights stay as they are
  controls.hand = false;
  s.act(0.01f, &car);
  EXPECT_TRUE(effect(1)->active);
}

TEST_F(AttachmentsTest, TurnSignalsBlinkHalfASecondOnAndOff)
{
  VehicleAttachments &s = build({block("effect", "turnleft_f")});
  std::vector<int> switches;
  bool last = false;
  for (int step = 0; step < 300; step++)
  {
    // The request is repeated before each step, as a held switch would do. It must not restart the
    // blink timer, or the timer would never get past half a second and the lamp would never
    // change.
    s.setTurnLeftLights(true);
    if (effect(0)->active != last)
      switches.push_back(step);
    last = effect(0)->active;
    s.act(1.0f / 64, &car);
  }
  // Steps of 1/64 s (exact in binary): the timer passes 0.5 s on the 33rd and starts again from 0.
  EXPECT_THAT(switches, ElementsAre(33, 66, 99, 132, 165, 198, 231, 264, 297));
}

// Spark and flame pools are set up from config files before the set is built and released at the
// end, because they are shared by the whole program and the next test should not inherit their
// particles.
TEST_F(AttachmentsTest, ExplosionSwitchesEverythingOffOnce)
{
  write_config_file("config/fx.blk", "sparkTrails{}\n");
  write_config_file("config/ExplodeFx.blk", "");
  SparkTrails::readConfig();
  ExplodeFx::reloadConfig();
  VehicleAttachments &s = build({block("engine"), block("effect", "headlight_l"), block("effect", "stop_l"),
    block("effect", "back_l"), block("effect", "alarm_1")});
  s.setLights(true);
  s.setAlarmSignal(true);
  // Both counts are taken before the explosion, and no time step runs between the two explode
  // calls. Particles therefore cannot expire in between, and equal counts after the second call
  // mean that it created nothing.
  int sparks = live_sparks(), flames = live_flames();
  s.explode(true);
  EXPECT_FALSE(effect(1)->active);
  EXPECT_FALSE(effect(4)->active);
  int sparksAfter = live_sparks(), flamesAfter = live_flames();
  EXPECT_GT(sparksAfter, sparks);
  EXPECT_GT(flamesAfter, flames);
  s.explode(true);
  EXPECT_EQ(live_sparks(), sparksAfter);
  EXPECT_EQ(live_flames(), flamesAfter);
  s.setLights(true); // forced off while exploded
  s.setStopLights(true);
  EXPECT_FALSE(effect(1)->active);
  EXPECT_FALSE(effect(2)->active);
  // Clearing the exploded state lets requests through again; the same setLights(true) that was
  // refused a moment ago now lights the lamp.
  s.explode(false);
  s.setLights(true);
  EXPECT_TRUE(effect(1)->active);
  SparkTrails::release();
  ExplodeFx::release();
}

TEST_F(AttachmentsTest, WindowBreaksWhenTheBodyDentsMoreThanACentimetre)
{
  ModelDeformer deformer(nullptr);
  // The control points are laid out here, before the set is built around the car, so that the
  // window's rest position is measured against an undented lattice.
  deformer.lattice.init();
  NoModel body;
  car.deformer = &deformer;
  car.body = &body;
  // The window sits at a lattice control point of the unit box; moving that point moves it by as much.
  const Point3 corner(1, 1, 1);
  VehicleAttachments &s = build({block("effect", "window_fl", corner)});
  s.setCar(&car);
  // The window starts whole with its effect off, so whatever the first step reports comes from the
  // dent and not from the state left by creation.
  s.windows[0].broken = false;
  effect(0)->setActive(false);
  // A dent of 0.009 stays under the limit of 0.01 and 0.011 goes over it. The final 0.0 matters as
  // well: with the body straight again the window is whole and its effect off, so the broken state
  // follows the body and does not stick.
  for (float dent : {0.0f, 0.009f, 0.011f, 0.0f})
  {
    SCOPED_TRACE(dent);
    deformer.lattice.points[63] = corner - Point3(dent, 0, 0);
    s.act(0.01f, &car);
    EXPECT_EQ(s.windows[0].broken, dent > 0.01f);
    EXPECT_EQ(effect(0)->active, dent > 0.01f);
  }
  // The last dent was 0, so only the explosion can be the reason for the window being broken now.
  s.explode(true);
  s.act(0.01f, &car);
  EXPECT_TRUE(s.windows[0].broken);
}

TEST_F(AttachmentsTest, ContactsMakeEffectsWithinFiftyMetresAndResetOnResetMaterials)
{
  write_config_file("config/fx.blk", "sparkTrails{}\n");
  SparkTrails::readConfig();
  // Asphalt names no class and falls back to Ground from the default parameters. The Ground and
  // Ground pair is bound to the scrape sparks, and water carries the autoReset parameter that the
  // second half of the test needs.
  write_config_file("physmat.blk", R"(
PhysMats{
  __DefaultParams{ bf_class:t="Ground"; }
  asphalt{}
  water{ autoReset:r=0; }
}
CollisionFX{ Sparks{ name:t="scrape"; pow:r=1; } }
BfClassDefaultList{ Ground{ bk:r=0.2; fk:r=1; } }
InteractPropsList{ Ground{ Ground{ matfx:t="scrape"; } } }
)");
  PhysMat::init("physmat.blk");
  const int asphalt = PhysMat::getMaterialId("asphalt"), water = PhysMat::getMaterialId("water");
  // Without an effect on this pair no contact could spark, and the checks for a missing spark
  // would pass for the wrong reason.
  ASSERT_EQ(PhysMat::getInteractProps(asphalt, asphalt).fx.size(), 1u);
  VehicleAttachments &s = build({});
  ASSERT_EQ(car.contactListener, &s);
  for (float distance : {10.0f, 30.0f, 49.0f, 60.0f})
  {
    SCOPED_TRACE(distance);
    current_camera_pos = Point3(distance, 0, 0);
    int before = live_sparks();
    float carry = s.sparkCarry;
    s.onCarContact(&car, -1, Point3(), Point3(0, 1, 0), Point3(4, 0, 0), 0, 5, asphalt, asphalt);
    // A contact may be worth less than one whole spark, and the remainder is then kept in
    // sparkCarry. A change in either value counts as a reaction; looking at the live sparks alone
    // could miss a weak one.
    bool sparked = live_sparks() > before || s.sparkCarry != carry;
    EXPECT_EQ(sparked, distance <= 50);
  }
  // The camera is put right at the contact point, so distance cannot be what suppresses the
  // sparks; only the hidden car is left as the cause.
  car.visible = false;
  current_camera_pos = Point3();
  float carry = s.sparkCarry;
  int before = live_sparks();
  s.onCarContact(&car, -1, Point3(), Point3(0, 1, 0), Point3(4, 0, 0), 0, 5, asphalt, asphalt);
  EXPECT_TRUE(live_sparks() == before && s.sparkCarry == carry);

  // A reset material calls the player's resetToRoad and nothing else.
  run(R"(
resets <- 0
class Player extends BaseCarPlayer { function resetToRoad() { ::resets++ } }
class Plain extends BaseCarPlayer {}
)");
  set_global("testCar", static_cast<IPhysCar *>(&car));
  run("p <- Player(); p.setCar(testCar)");
  s.onCarContact(&car, -1, Point3(), Point3(0, 1, 0), Point3(4, 0, 0), 0, 5, asphalt, water);
  EXPECT_EQ(run("return resets").ToInteger(), 1);
  // The first player lets go of the car before the second takes it. Plain has no resetToRoad, and
  // the contact then ends in a fatal script error instead of being ignored, so a player class
  // whose car can touch a reset material has to define that function.
  run("p.setCar(null); q <- Plain(); q.setCar(testCar)");
  EXPECT_NE(mvu::fatal_text_of([&] {
    s.onCarContact(&car, -1, Point3(), Point3(0, 1, 0), Point3(4, 0, 0), 0, 5, asphalt, water);
  }).find("SquirrelFunction<> call failed"),
    std::string::npos);
  run("q.setCar(null)");
  PhysMat::release();
  SparkTrails::release();
}

TEST_F(AttachmentsTest, EngineLoadAndRpmAreSmoothed)
{
  VehicleAttachments &s = build({block("engine")});
  EngineSoundAttachment *e = s.engineItem();
  ASSERT_NE(e, nullptr);
  // The other nine ring entries are still zero, so one sample of 1000 averages to 1000 / 10 = 100.
  // Nine more calls fill the ring and bring the average to the full 1000.
  e->updateEngine(0.01f, 1000, 1, true);
  EXPECT_FLOAT_EQ(e->smoothRpm, 100);     // one of ten ring entries
  // target = 0.3 + 0.5 + 1000 x 0.05, clamped to 1; one of fifteen; 5 % of it
  EXPECT_FLOAT_EQ(e->smoothLoad, 0.05f / 15);
  for (int i = 0; i < 9; i++)
    e->updateEngine(0.01f, 1000, 1, true);
  EXPECT_FLOAT_EQ(e->smoothRpm, 1000);
  e->updateEngine(0.01f, 1000, 1, false); // in the air: no load
  // Ten calls filled load entries 0 to 9, so the eleventh, made in the air, writes entry 10 of
  // fifteen.
  EXPECT_FLOAT_EQ(e->loadRing[10], 0);
  car.rpm = 3000;
  car.onGround = 0;
  s.act(0.01f, &car);
  // The rpm ring has ten entries, so the eleventh call wrapped round to entry 0 and this twelfth
  // sample, sent by act() from car.rpm, lands in entry 1.
  EXPECT_FLOAT_EQ(e->rpmRing[1], 3000);
}

// The three resources are registered before build(), because creating the items looks them up by
// resName. They differ in what switching off means: the plain effect stops at once, while the two
// finishable ones run on.
TEST_F(AttachmentsTest, EffectActivationRules)
{
  TestEffectSpec plain, bursting, emitting;
  bursting.burst = true;
  bursting.finishable = true;
  emitting.finishable = true;
  // The emitter only has to be a recognisable non-null address, since the test compares the
  // pointer and nothing else.
  emitting.emitter = &emitting;
  test_effect_resource("fx_plain", plain);
  test_effect_resource("fx_burst", bursting);
  test_effect_resource("fx_emit", emitting);
  DataBlock a = block("effect", "a"), b = block("effect", "b"), c = block("effect", "c");
  a.getBlock(0)->addStr("resName", "fx_plain");
  b.getBlock(0)->addStr("resName", "fx_burst");
  // Creation would otherwise switch the effect on, and the burst count below could not start from
  // zero.
  b.getBlock(0)->addBool("activateAfterCreate", false);
  c.getBlock(0)->addStr("resName", "fx_emit");
  c.getBlock(0)->addBool("emmiterTransform", false);
  VehicleAttachments &s = build({a, b, c});
  TestEffect *pa = static_cast<TestEffect *>(effect(0)->effect), *pb = static_cast<TestEffect *>(effect(1)->effect),
             *pc = static_cast<TestEffect *>(effect(2)->effect);
  ASSERT_TRUE(pa && pb && pc);
  EXPECT_GE(pa->count(HUID_RAYTRACER), 1);
  EXPECT_TRUE(effect(1)->burst && effect(1)->finishable);

  // A burst switched on twice bursts once; one finished second later it bursts again.
  effect(1)->setActive(true);
  effect(1)->setActive(true);
  EXPECT_EQ(pb->count(HUID_BURST), 1);
  EXPECT_TRUE(effect(1)->active);
  effect(1)->setActive(false); // it keeps running until it is finished
  EXPECT_TRUE(effect(1)->active);
  pb->spec.finished = true;
  // A hundred steps of 0.01 s make up the second; one more allows for rounding in the sum. The
  // bound also keeps the loop from running forever if the effect never ends.
  for (int i = 0; i < 101 && effect(1)->active; i++)
    effect(1)->act(0.01f, Point3());
  EXPECT_FALSE(effect(1)->active);
  effect(1)->setActive(true);
  // The count went from 1 to 3, not to 2: switching off, finishing and switching on again send the
  // burst parameter twice between them.
  EXPECT_EQ(pb->count(HUID_BURST), 3);

  // An emitter effect is attached and detached; the matrix goes where its flag says.
  effect(2)->setActive(false);
  EXPECT_EQ(pc->emitterSet, nullptr);
  // Taking the emitter away does not end the effect. It is finishable and stays active, so what it
  // has already emitted can still run out.
  EXPECT_TRUE(effect(2)->active);
  effect(2)->setActive(true);
  EXPECT_EQ(pc->emitterSet, &emitting);
  EXPECT_GT(pc->count(HUID_TM), pc->count(HUID_EMITTER_TM));

  // A plain effect simply follows.
  effect(0)->setActive(false);
  EXPECT_FALSE(effect(0)->active);
  s.render();
  EXPECT_EQ(pa->renders[1], 0);
  effect(0)->setActive(true);
  s.render();
  EXPECT_EQ(pa->renders[1], 1);
}

TEST_F(AttachmentsTest, FlaresOfOneResourceShareABatchRecord)
{
  // Being static, the key has an address that no other resource shares and that stays valid for as
  // long as a batch record may refer to it.
  static int key;
  TestEffectSpec flare;
  flare.batchKey = &key;
  test_effect_resource("fx_flare", flare);
  DataBlock f = block("effect", "headlight_l");
  f.getBlock(0)->addStr("resName", "fx_flare");
  const int records = batched_attachment_records();
  VehicleAttachments &s = build({f});
  // This second set belongs to no car and TearDown does not know it, so the test destroys it by
  // hand.
  VehicleAttachments *other = static_cast<VehicleAttachments *>(s.clone());
  EXPECT_EQ(batched_attachment_records(), records + 1);
  // The queue is emptied before drawing, then each of the two sets adds one flare to it. The reset
  // is repeated before the next draw, or the old 2 would hide the effect of the switch.
  reset_batched_attachment_effects();
  s.render();
  other->render();
  EXPECT_EQ(batched_attachment_queue(&key), 2);
  EXPECT_EQ(static_cast<TestEffect *>(effect(0)->effect)->renders[1], 0); // batched, not drawn alone
  game_draw_switches.flares = false;
  reset_batched_attachment_effects();
  s.render();
  EXPECT_EQ(batched_attachment_queue(&key), 0);
  game_draw_switches.flares = true;
  other->destroy();
  EXPECT_EQ(batched_attachment_queue(&key), 0); // the record stays for the first car
  set->destroy();
  set = nullptr;
  // An answer of -1 means that no record exists, while 0 is a record with an empty queue. The
  // record goes only when the last set using it is destroyed.
  EXPECT_EQ(batched_attachment_queue(&key), -1);
  EXPECT_EQ(batched_attachment_records(), records);
}

TEST_F(AttachmentsTest, LightsAtAPointSkipTheLightsOwnPosition)
{
  VehicleAttachments &s = build({});
  IslLight desc;
  desc.radius = 10;
  desc.intensity = 2;
  desc.diffuse = Point3(1, 1, 1);
  // The light item is made by hand because, without a light renderer, a light block creates no
  // item.
  LightAttachment *l = new LightAttachment;
  l->light = new IslLightObject(desc, TMatrix::IDENT); // shining along z
  l->active = true;
  l->brightness = 2;
  s.addItem(l);
  s.setTm(TMatrix::IDENT);
  SH3Lighting sh = sh3_zero_lighting;
  s.addLightsAtPoint(l->light->tm.col[3], sh); // distance 0: no direction, nothing added
  EXPECT_EQ(memcmp(&sh, &sh3_zero_lighting, sizeof(sh)), 0);
  s.addLightsAtPoint(Point3(0, 0, 5), sh); // ahead of it: lit
  EXPECT_NE(memcmp(&sh, &sh3_zero_lighting, sizeof(sh)), 0);
  SH3Lighting behind = sh3_zero_lighting;
  s.addLightsAtPoint(Point3(0, 0, -5), behind);
  EXPECT_EQ(memcmp(&behind, &sh3_zero_lighting, sizeof(sh)), 0);
  SH3Lighting far = sh3_zero_lighting;
  // The light moves with the set to x = 30, about 30.4 m from the point and far outside its radius
  // of 10, so the point that was lit before now gets nothing.
  s.setTm(at(Point3(30, 0, 0))); // the point is 30 m from the car
  s.addLightsAtPoint(Point3(0, 0, 5), far);
  EXPECT_EQ(memcmp(&far, &sh3_zero_lighting, sizeof(sh)), 0);
  struct Recorder final : NullLightRender
  {
    std::vector<IslLightObject *> lights;
    void addLight(IslLightObject *light) override { lights.push_back(light); }
  } frame;
  s.collectLights(frame, nullptr, nullptr, 0.5f); // the brightness of 2 faded to half, moved with the car
  ASSERT_EQ(frame.lights.size(), 1u);
  EXPECT_FLOAT_EQ(frame.lights[0]->res.intensity, 1.0f);
  EXPECT_EQ(frame.lights[0]->tm.col[3], Point3(30, 0, 0));
  l->active = false; // switched off: not collected
  s.collectLights(frame, nullptr, nullptr, 1.0f);
  // The recorder is not cleared between the calls, so a size still at 1 means the second call
  // added no light.
  EXPECT_EQ(frame.lights.size(), 1u);
}

TEST_F(AttachmentsTest, ScriptClassReachesTheSetUntilTheCarGoes)
{
  // Item 0 is the exhaust, 1 and 2 are plain stop lights of the same name, and 3 is the only
  // effect. The script calls below pass these indices.
  build({block("exhaust_1", nullptr, Point3(0.5f, 0.2f, -2)), block("stop_l"), block("stop_l"), block("effect", "back_l")});
  set->setTm(at(Point3(10, 0, 0)));
  set_global("car", static_cast<IPhysCar *>(&car));
  run("va <- car.getAttachments()");
  EXPECT_EQ(run("return va.getHelperId(\"stop_l\")").ToInteger(), 1);
  EXPECT_EQ(run("return va.getHelperId(\"nope\")").ToInteger(), -1);
  EXPECT_EQ(run("return va.getNumExhausts()").ToInteger(), 1);
  EXPECT_TRUE(run(R"(
local m = TMatrix(); m[3] = Point3(7, 7, 7);
local ok = va.getHelperWtm(-1, m);
return !ok && m[3].x == 7)").ToBool());
  // The world matrix adds the set's position, 10 + 0.5 = 10.5, while getHelperTm on the next line
  // returns the place within the car, z = -2.
  EXPECT_FLOAT_EQ(run("local m = TMatrix(); va.getHelperWtm(0, m); return m[3].x").ToFloat(), 10.5f);
  EXPECT_FLOAT_EQ(run("local m = TMatrix(); va.getHelperTm(0, m); return m[3].z").ToFloat(), -2.0f);
  EXPECT_FLOAT_EQ(run("local m = TMatrix(); va.getExhaustWtm(0, m); return m[3].x").ToFloat(), 10.5f);
  // The caller's matrix replaces the set's own one: y is 5 + 0.2 = 5.2, and the set's shift of 10
  // along x plays no part.
  EXPECT_FLOAT_EQ(run("local c = TMatrix(); c[3] = Point3(0, 5, 0); local m = TMatrix(); va.calcExhaustWtm(0, c, m); return m[3].y")
                    .ToFloat(),
    5.2f);
  EXPECT_FALSE(run("return va.setFxState(1, true)").ToBool()); // a plain item
  EXPECT_TRUE(run("return va.setFxState(3, false)").ToBool());
  EXPECT_FALSE(effect(3)->active);
  EXPECT_FALSE(run("return va.setSoundState(0, true)").ToBool());
  EXPECT_FALSE(run("return va.placeCharacter(0, \"driver\")").ToBool());
  for (const char *call : {"va.setCharacterState(0, \"sit\")", "va.setCharacterState(9, \"sit\")", "va.setCharacterState(-1, \"sit\")"})
    EXPECT_FALSE(run(std::string("return ") + call).ToBool()) << call; // no character item there
  run("va.setWheelParamsPreset(\"wet\")");
  EXPECT_EQ(set->wheelPreset, "wet");
  EXPECT_EQ(error_of("va.getHelperId(3)"), "Incorrect function argument");
  // The script variable va outlives the car. After this call its native pointer must be gone, so
  // that later calls give a script error and do not reach a dead set.
  forget_script_car(&car); // the car goes: its set with it
  EXPECT_EQ(error_of("va.getNumExhausts()"), "Invalid Instance Type");
  EXPECT_EQ(error_of("va.explode(true)"), "Invalid Instance Type");
}

TEST_F(AttachmentsTest, CarPaintScriptClass)
{
  // With no car to paint, saving and loading answer false and raise no error. The only flag set is
  // the second of four, and the last check finds spray switched on.
  EXPECT_FALSE(run("cp <- CarPaint(); cp.startPaint(null); cp.vinylPaintFlags(false, true, false, false); return cp.saveDiffuse(\"my\")").ToBool());
  EXPECT_FALSE(run("return cp.loadDiffuse(\"my\")").ToBool());
  EXPECT_EQ(error_of("cp.saveDiffuse(3)"), "Incorrect function argument");
  EXPECT_TRUE(native_of<CarPaint>("cp")->spray);
}
} // namespace
