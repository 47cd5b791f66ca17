// Event System stand-in: projects, categories, parameters, playbacks and callbacks, reverbs.
#include "fmodTestUtil.h"
#include <fstream>

using namespace fmodtest;
using soundwriter::EventDef;
using soundwriter::EventProjectDef;

namespace
{
const int rate = 22050;

// Writes two tone files, one second and a tenth of a second long, and describes the project most
// tests load. Its events differ in one trait each test relies on: curves and distance, plain
// one-shot, refusal of a second playback, sustain point, and fade-out. The sounds folder must
// exist before the files are written.
EventProjectDef test_project()
{
  LoopbackEvents::mkdir_sounds();
  write("Sounds/tone.wav", soundwriter::wav_bytes(soundwriter::tone(300, 1.0f, rate), 1, rate));
  write("Sounds/short.wav", soundwriter::wav_bytes(soundwriter::tone(500, 0.1f, rate), 1, rate));
  EventProjectDef p;
  // horns lies inside sfx, so its volume passes through two parents; engines is a sibling of sfx.
  p.master.children = {{"sfx", 1, {{"horns", 1, {}}}}, {"engines", 1, {}}};
  EventDef loop;
  loop.name = "loop";
  loop.category = "horns";
  loop.sounds = {"tone.wav"};
  loop.loop = loop.is3d = true;
  loop.minDistance = 2;
  loop.maxDistance = 80;
  loop.maxPlaybacks = 2;
  // vel maps 0..100 to volume 0..1 and to pitch 1..2, so 50 gives 0.5 and 1.5. "other" comes first
  // so that the primary parameter has index 1 and cannot be mistaken for the first one.
  loop.params = {{"other", 0, 1, false, {}, {}}, {"vel", 0, 100, false, {{0, 0}, {100, 1}}, {{0, 1}, {100, 2}}}};
  loop.primary = "vel";
  loop.userProperties = {{"maxRange", 45.5f}};
  EventDef once;
  once.name = "once";
  once.category = "sfx";
  once.sounds = {"short.wav"};
  EventDef fail = once;
  fail.name = "fail";
  fail.justFail = true;
  EventDef sustained = once;
  sustained.name = "sustained";
  // The true flag puts a sustain point on the parameter, which holds the event until keyOff.
  sustained.params = {{"hold", 0, 1, true, {}, {}}};
  EventDef fade;
  fade.name = "fade";
  fade.sounds = {"tone.wav"};
  fade.loop = true;
  fade.fadeOutMs = 200;
  p.groups = {{"sounds", {{"fx", {}, {loop, once, fail, sustained, fade}}}, {}}};
  p.reverbs = {{"tunnel", {{"Room", -600}}, {{"DecayTime", 4.0f}, {"Density", 50.0f}}}, {"city", {}, {{"DecayTime", 1.0f}}}};
  return p;
}

// Collects callbacks in order of arrival, as pairs of event handle and callback type.
struct Calls
{
  std::vector<std::pair<FMOD::Event *, int>> seen;
};

// userdata must point to a Calls, since it is cast without a check.
FMOD_RESULT record(FMOD_EVENT *event, FMOD_EVENT_CALLBACKTYPE type, void *, void *, void *userdata)
{
  static_cast<Calls *>(userdata)->seen.push_back({event, int(type)});
  return FMOD_OK;
}

// Reads the state of the voice behind an event. An event without a voice fails the test and yields
// a zeroed struct.
fmod_inspect::Voice voice(FMOD::Event *e)
{
  fmod_inspect::Voice v = {};
  EXPECT_TRUE(fmod_inspect::event_voice(e, &v));
  return v;
}

// Advances the output without calling update: 20 ms render 882 frames at 44100 Hz. Tests use this
// to tell what rendering does from what update does.
void render_ms(int ms) { render_level(44100 * ms / 1000); }
} // namespace

// An info-only handle answers questions about names, properties and parameters, but cannot start,
// change a value or occupy a voice.
TEST(EventSystem, GroupsEventsAndInfoOnlyHandles)
{
  LoopbackEvents ev(test_project());
  FMOD::EventGroup *g = nullptr;
  EXPECT_EQ(ev.events->getGroup("sounds/fx", true, &g), FMOD_OK);
  FMOD::EventGroup *same = nullptr;
  EXPECT_EQ(ev.events->getGroup("test/sounds/fx", false, &same), FMOD_OK); // with the project's name
  EXPECT_EQ(g, same);
  EXPECT_EQ(ev.events->getGroup("sounds/none", true, &same), FMOD_ERR_EVENT_NOTFOUND);
  FMOD::Event *info = nullptr;
  ASSERT_EQ(g->getEvent("once", FMOD_EVENT_INFOONLY, &info), FMOD_OK);
  int index = -1;
  char *name = nullptr;
  info->getInfo(&index, &name, nullptr);
  // "once" is the second event of its group, counted from 0.
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(name, "once");
  EXPECT_EQ(info->start(), FMOD_ERR_EVENT_INFOONLY);
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
  FMOD::Event *byPath = nullptr;
  ASSERT_EQ(ev.events->getEvent("sounds/fx/loop", FMOD_EVENT_INFOONLY, &byPath), FMOD_OK);
  float range = 0;
  byPath->getPropertyByIndex(FMOD_EVENTPROPERTY_3D_MAXDISTANCE, &range);
  EXPECT_EQ(range, 80);
  float user = 0;
  EXPECT_EQ(byPath->getProperty("maxRange", &user), FMOD_OK);
  EXPECT_EQ(user, 45.5f);
  EXPECT_EQ(byPath->getProperty("MaxRange", &user), FMOD_ERR_EVENT_NOTFOUND); // names are exact
  // The property belongs to "loop"; "once" does not have it.
  EXPECT_EQ(info->getProperty("maxRange", &user), FMOD_ERR_EVENT_NOTFOUND);
  FMOD::EventGroup *parent = nullptr;
  byPath->getParentGroup(&parent);
  EXPECT_EQ(parent, g);
  FMOD::EventParameter *primary = nullptr;
  // Index -1 asks for the primary parameter, whose own index is reported below as 1.
  ASSERT_EQ(byPath->getParameterByIndex(-1, &primary), FMOD_OK);
  primary->getInfo(&index, &name);
  EXPECT_STREQ(name, "vel");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(primary->setValue(3), FMOD_ERR_EVENT_INFOONLY);
  render_ms(20);
  EXPECT_LT(render_level(1024), 0.001f);
}

// The gain of a voice is the product of the volumes along its category chain and its own curves.
TEST(EventSystem, CategoryVolumesMultiplyAndMuteSilences)
{
  LoopbackEvents ev(test_project());
  FMOD::Event *e = ev.instance("sounds/fx", "loop");
  FMOD::EventParameter *vel = nullptr;
  e->getParameter("vel", &vel);
  // At 100 the volume curve gives 1, so what remains of the gain comes from the categories.
  vel->setValue(100);
  e->start();
  EXPECT_NEAR(voice(e).gain, 1.0f, 1e-5);
  FMOD::EventCategory *master = nullptr, *sfx = nullptr, *horns = nullptr;
  ev.events->getCategory("master", &master);
  ev.events->getCategory("sfx", &sfx);
  ASSERT_EQ(ev.events->getCategory("horns", &horns), FMOD_OK);
  master->setVolume(0.5f);
  sfx->setVolume(0.5f);
  // master 0.5 times sfx 0.5 times horns 1 is 0.25.
  EXPECT_NEAR(voice(e).gain, 0.25f, 1e-5);
  EXPECT_GT(render_level(2048), 0.0f);
  master->setMute(true);
  EXPECT_EQ(voice(e).gain, 0.0f);
  // This stretch is thrown away, so a short ramp down after the mute does not count in the
  // measurement.
  render_level(1024);
  EXPECT_LT(render_level(2048), 0.001f);
  master->setMute(false);
  // Muting leaves the set volumes alone, so the old gain returns.
  EXPECT_NEAR(voice(e).gain, 0.25f, 1e-5);
  FMOD::EventCategory *none = nullptr;
  EXPECT_EQ(ev.events->getCategory("gui", &none), FMOD_ERR_EVENT_NOTFOUND);
}

// Checks both curves of vel at the ends, in the middle and outside the range.
TEST(EventSystem, ParameterCurvesSetGainAndPitch)
{
  LoopbackEvents ev(test_project());
  FMOD::Event *e = ev.instance("sounds/fx", "loop");
  e->start();
  FMOD::EventParameter *vel = nullptr;
  e->getParameterByIndex(-1, &vel);
  struct
  {
    // 250 is stored as 100 and -5 as 0, so they sound like the ends of the range.
    float value, gain, pitch;
  } cases[] = {{0, 0, 1}, {50, 0.5f, 1.5f}, {100, 1, 2}, {250, 1, 2}, {-5, 0, 1}};
  for (auto &c : cases)
  {
    vel->setValue(c.value);
    float stored = 0;
    vel->getValue(&stored);
    EXPECT_GE(stored, 0);
    EXPECT_LE(stored, 100);
    EXPECT_NEAR(voice(e).gain, c.gain, 1e-5) << c.value;
    EXPECT_NEAR(voice(e).pitch, c.pitch, 1e-5) << c.value;
  }
  float lo = 0, hi = 0;
  vel->getRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
}

// A 2-D event whose "pan" parameter maps to the pan: the voice moves round the listener's front and
// the output's left and right channels follow; a 3-D event keeps its place.
TEST(EventSystem, APanCurvePlacesTwoDimensionalVoicesLeftAndRight)
{
  EventProjectDef p = test_project();
  EventDef side;
  side.name = "side";
  side.sounds = {"tone.wav"};
  side.loop = true;
  // The third curve of a parameter is the pan, here the parameter's own value from -1 to 1.
  side.params = {{"intensity", 0, 1, false, {}, {}}, {"pan", -1, 1, false, {}, {}, {{-1, -1}, {1, 1}}}};
  EventDef placed = side;
  placed.name = "placed";
  placed.is3d = true;
  p.groups[0].groups[0].events.push_back(side);
  p.groups[0].groups[0].events.push_back(placed);
  LoopbackEvents ev(p);
  FMOD::Event *e = ev.instance("sounds/fx", "side");
  ASSERT_TRUE(e);
  e->start();
  FMOD::EventParameter *pan = nullptr;
  ASSERT_EQ(e->getParameter("pan", &pan), FMOD_OK);
  const struct
  {
    // The pan turns the voice by up to 90 degrees either way on a unit circle, with x the sine and
    // z the cosine: 0.5 is 45 degrees, so both are 0.7071, and 0 lies straight ahead.
    float value, x, z;
  } cases[] = {{-1, -1, 0}, {0, 0, 1}, {1, 1, 0}, {0.5f, 0.70710677f, 0.70710677f}};
  for (const auto &c : cases)
  {
    pan->setValue(c.value);
    const fmod_inspect::Voice v = voice(e);
    EXPECT_TRUE(v.relative);
    EXPECT_NEAR(v.position.x, c.x, 1e-5) << c.value;
    EXPECT_NEAR(v.position.z, c.z, 1e-5) << c.value;
  }
  float left = 0, right = 0;
  for (float value : {-1.f, 1.f})
  {
    pan->setValue(value);
    // Lets the move to the new side settle before the next 4410 frames, a tenth of a second, are
    // measured.
    render_ms(50);
    render_level(4410, &left, &right);
    if (value < 0)
      EXPECT_GT(left, 4 * right);
    else
      EXPECT_GT(right, 4 * left);
  }
  e->stop();

  FMOD::Event *p3 = ev.instance("sounds/fx", "placed");
  ASSERT_TRUE(p3);
  p3->start();
  FMOD_VECTOR pos = {4, 5, 6}, vel = {0, 0, 0};
  p3->set3DAttributes(&pos, &vel);
  FMOD::EventParameter *pan3 = nullptr;
  ASSERT_EQ(p3->getParameter("pan", &pan3), FMOD_OK);
  pan3->setValue(-1);
  // A pan applied here would have moved x to -1.
  EXPECT_EQ(voice(p3).position.x, 4);
}

// Attributes set on a started event reach its voice at once, without an update.
TEST(EventSystem, ThreeDAttributesAndReverbSend)
{
  LoopbackEvents ev(test_project());
  FMOD::Event *e = ev.instance("sounds/fx", "loop");
  e->start();
  FMOD_VECTOR pos = {4, 5, 6}, vel = {1, 0, 0};
  e->set3DAttributes(&pos, &vel);
  fmod_inspect::Voice v = voice(e);
  EXPECT_EQ(v.position.x, 4);
  // The inspected position uses the same axes as the one passed in, so z comes back with its sign
  // unchanged.
  EXPECT_EQ(v.position.z, 6);
  EXPECT_FALSE(v.relative);
  EXPECT_TRUE(v.looping);
  EXPECT_FALSE(v.reverbSend);
  FMOD::EventReverb *tunnel = nullptr;
  ASSERT_EQ(ev.events->getReverb("tunnel", &tunnel), FMOD_OK);
  tunnel->setActive(true);
  // The voice was already playing when the reverb came on, so activation has to reach existing
  // voices too.
  EXPECT_TRUE(voice(e).reverbSend);
}

// Taking a second instance of "once" steals the first. The old handle dies immediately, but its
// callback waits for the next update.
TEST(EventSystem, StolenAndFinishedCallbacksArriveInUpdate)
{
  LoopbackEvents ev(test_project());
  Calls calls;
  FMOD::Event *first = ev.instance("sounds/fx", "once");
  first->setCallback(record, &calls);
  first->start();
  FMOD::Event *second = ev.instance("sounds/fx", "once");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(calls.seen.empty()); // not during getEvent
  EXPECT_EQ(first->start(), FMOD_ERR_INVALID_HANDLE);
  second->setCallback(record, &calls);
  second->start();
  ev.events->update();
  ASSERT_EQ(calls.seen.size(), 1u);
  EXPECT_EQ(calls.seen[0].first, first);
  EXPECT_EQ(calls.seen[0].second, FMOD_EVENT_CALLBACKTYPE_STOLEN);
  // Outlasts the 100 ms sound. The count stays at 1 below because rendering alone delivers no
  // callback.
  render_ms(150);
  EXPECT_EQ(calls.seen.size(), 1u);
  ev.events->update();
  ASSERT_EQ(calls.seen.size(), 2u);
  EXPECT_EQ(calls.seen[1].first, second);
  EXPECT_EQ(calls.seen[1].second, FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED);
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

// With justFail set, the second getEvent is refused and the first playback goes on undisturbed.
TEST(EventSystem, JustFailPlaysNothingMore)
{
  LoopbackEvents ev(test_project());
  FMOD::Event *first = ev.instance("sounds/fx", "fail");
  first->start();
  FMOD_RESULT r = FMOD_OK;
  EXPECT_EQ(ev.instance("sounds/fx", "fail", &r), nullptr);
  EXPECT_EQ(r, FMOD_ERR_EVENT_FAILED);
  EXPECT_EQ(fmod_inspect::voice_count(), 1);
  FMOD_EVENT_STATE state;
  EXPECT_EQ(first->getState(&state), FMOD_OK);
  EXPECT_EQ(state, FMOD_EVENT_STATE_PLAYING);
}

// Clearing the callback on a handle that has already ended returns an error, yet must still drop
// the pending callback. Otherwise the update would call back with userdata the caller may have
// given up.
TEST(EventSystem, CancelledCallbackOfAGoneHandleNeverArrives)
{
  LoopbackEvents ev(test_project());
  Calls calls;
  FMOD::Event *e = ev.instance("sounds/fx", "loop");
  e->setCallback(record, &calls);
  e->start();
  e->stop(true); // finished: its callback waits for the update
  EXPECT_EQ(e->setCallback(nullptr, nullptr), FMOD_ERR_INVALID_HANDLE);
  ev.events->update();
  EXPECT_TRUE(calls.seen.empty());
}

// While held at the sustain point the sound loops; keyOff lets it run to its end and finish.
TEST(EventSystem, KeyOffReleasesTheSustainPoint)
{
  LoopbackEvents ev(test_project());
  Calls calls;
  FMOD::Event *e = ev.instance("sounds/fx", "sustained");
  e->setCallback(record, &calls);
  e->start();
  EXPECT_TRUE(voice(e).looping);
  render_ms(300); // three times the sound's length: held at the sustain point
  ev.events->update();
  EXPECT_TRUE(calls.seen.empty());
  FMOD::EventParameter *hold = nullptr;
  e->getParameter("hold", &hold);
  hold->keyOff();
  // Looping goes off while the voice keeps playing, so the current pass is not cut short.
  EXPECT_FALSE(voice(e).looping);
  EXPECT_TRUE(voice(e).playing);
  // One pass lasts 100 ms, so 120 ms reach the end wherever keyOff fell.
  render_ms(120);
  ev.events->update();
  ASSERT_EQ(calls.seen.size(), 1u);
  EXPECT_EQ(calls.seen[0].second, FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED);
}

// A soft stop fades over the event's 200 ms, while an immediate stop skips the fade.
TEST(EventSystem, StopFadesOutByTheEventsTime)
{
  LoopbackEvents ev(test_project());
  FMOD::Event *e = ev.instance("sounds/fx", "fade");
  e->start();
  render_ms(20);
  e->stop(false);
  render_ms(100);
  ev.events->update();
  // Halfway through, 100 of 200 ms, the gain is 0.5; the tolerance allows for the step in which
  // time advances.
  EXPECT_NEAR(voice(e).gain, 0.5f, 0.05f);
  // Brings the total to 210 ms, just past the end of the fade.
  render_ms(110);
  ev.events->update();
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
  FMOD::Event *immediate = ev.instance("sounds/fx", "fade");
  immediate->start();
  immediate->stop(true);
  // No update is needed here: stop(true) frees the voice by itself.
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

// Activating a reverb replaces the one in force, and the output follows each change immediately.
TEST(EventSystem, OneReverbIsActive)
{
  LoopbackEvents ev(test_project());
  FMOD::EventReverb *tunnel = nullptr, *city = nullptr;
  ASSERT_EQ(ev.events->getReverb("tunnel", &tunnel), FMOD_OK);
  ASSERT_EQ(ev.events->getReverb("city", &city), FMOD_OK);
  FMOD_REVERB_PROPERTIES props;
  tunnel->getProperties(&props);
  EXPECT_EQ(props.Room, -600);
  EXPECT_EQ(props.DecayTime, 4.0f);
  EXPECT_FALSE(fmod_inspect::reverb_state().active);
  tunnel->setActive(true);
  fmod_inspect::ReverbState s = fmod_inspect::reverb_state();
  EXPECT_TRUE(s.active);
  EXPECT_NEAR(s.decayTime, 4.0f, 1e-4);
  // Room is in hundredths of a decibel: -600 is -6 dB, and 10 to the power of -0.3 is about 0.501.
  EXPECT_NEAR(s.gain, powf(10, -600 / 2000.0f), 1e-4);
  // The project gives density in percent, the output takes a fraction: 50 becomes 0.5.
  EXPECT_NEAR(s.density, 0.5f, 1e-4);
  city->setActive(true);
  bool active = true;
  tunnel->getActive(&active);
  EXPECT_FALSE(active);
  EXPECT_NEAR(fmod_inspect::reverb_state().decayTime, 1.0f, 1e-4);
  // props still holds tunnel's values, so city takes them all over, with a new decay time.
  props.DecayTime = 7;
  city->setProperties(&props);
  EXPECT_NEAR(fmod_inspect::reverb_state().decayTime, 7.0f, 1e-4);
  city->setActive(false);
  EXPECT_FALSE(fmod_inspect::reverb_state().active);
  FMOD::EventReverb *none = nullptr;
  EXPECT_EQ(ev.events->getReverb("cave", &none), FMOD_ERR_EVENT_NOTFOUND);
}

// Loads small projects that each break one rule and checks the result code, the null handle and
// the message on standard error.
TEST(EventSystem, BadProjectsAreRefused)
{
  struct Case
  {
    const char *name, *text;
    // The good project must stay last, because the final check loads the last file a second time.
    FMOD_RESULT result;
  } cases[] = {
    {"syntax", "group{ name:t=\"a\" } }", FMOD_ERR_FILE_BAD},
    {"unnamed group", "group{}", FMOD_ERR_FORMAT},
    {"twice the group", "group{name:t=\"a\"} group{name:t=\"a\"}", FMOD_ERR_FORMAT},
    {"range the wrong way", "group{name:t=\"a\" event{name:t=\"e\" parameter{name:t=\"p\" min:r=2; max:r=1;}}}", FMOD_ERR_FORMAT},
    {"no playbacks", "group{name:t=\"a\" event{name:t=\"e\" maxPlaybacks:i=0;}}", FMOD_ERR_FORMAT},
    {"too many playbacks", "group{name:t=\"a\" event{name:t=\"e\" maxPlaybacks:i=100000;}}", FMOD_ERR_FORMAT},
    {"unknown behaviour", "group{name:t=\"a\" event{name:t=\"e\" maxPlaybacksBehavior:t=\"explode\"}}", FMOD_ERR_FORMAT},
    {"unknown category", "group{name:t=\"a\" event{name:t=\"e\" category:t=\"sfx\"}}", FMOD_ERR_FORMAT},
    {"no distance", "group{name:t=\"a\" event{name:t=\"e\" minDistance:r=0;}}", FMOD_ERR_FORMAT},
    {"distances", "group{name:t=\"a\" event{name:t=\"e\" minDistance:r=5; maxDistance:r=1;}}", FMOD_ERR_FORMAT},
    {"top category", "category{name:t=\"sfx\"}", FMOD_ERR_FORMAT},
    {"unknown primary", "group{name:t=\"a\" event{name:t=\"e\" primary:t=\"x\"}}", FMOD_ERR_FORMAT},
    {"reverb int as real", "reverb{name:t=\"r\" Room:r=1;}", FMOD_ERR_FORMAT},
    {"good", "group{name:t=\"a\"; event{name:t=\"e\"; maxPlaybacks:i=64;}} reverb{name:t=\"r\"; Room:i=-10;}", FMOD_OK},
  };
  LoopbackEvents ev(EventProjectDef{});
  int n = 0;
  for (const Case &c : cases)
  {
    std::string file = "bad" + std::to_string(n++) + ".fev";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load opens it.
    std::ofstream("Sounds/" + file) << c.text;
    FMOD::EventProject *p = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ev.events->load(file.c_str(), nullptr, &p), c.result) << c.name;
    EXPECT_EQ(p != nullptr, c.result == FMOD_OK) << c.name;
    // The game goes on silent: standard error names the project.
    std::string err = testing::internal::GetCapturedStderr();
    // Compares two truths: the message must appear for a refused project and must be absent for
    // the good one.
    EXPECT_EQ(err.find("Sounds/" + file + ": cannot be read as an event project") != std::string::npos, c.result != FMOD_OK) << c.name << err;
  }
  EXPECT_NE(ev.events->load("absent.fev", nullptr, nullptr), FMOD_OK);
  // After fourteen cases n is 14, so this names bad13.fev, the good project, which is already
  // loaded.
  EXPECT_EQ(ev.events->load(("bad" + std::to_string(n - 1) + ".fev").c_str(), nullptr, nullptr), FMOD_ERR_INITIALIZED);
}

TEST(EventSystem, TheOutputHasTheReverb) { LoopbackEvents ev(test_project()); EXPECT_TRUE(fmod_inspect::reverb_available()); }

// Guards the names in the demo project: a renamed event, reverb or category fails here.
TEST(EventSystem, TheDemoProjectLoads)
{
  LoopbackEvents::mkdir_sounds();
  // Copies the project file alone, without its sounds, so the events below are asked for as info
  // only.
  std::ofstream("Sounds/sounds.fev") << std::ifstream(MVU_DEMO_SOUNDS "/sounds.fev").rdbuf();
  // Chosen before the event system is created and initialised, in the same order as LoopbackEvents
  // does it.
  fmod_inspect::use_loopback(true);
  FMOD::EventSystem *events = nullptr;
  FMOD::EventSystem_Create(&events);
  ASSERT_EQ(events->init(32, 0, nullptr), FMOD_OK);
  events->setMediaPath("Sounds");
  EXPECT_EQ(events->load("sounds.fev", nullptr, nullptr), FMOD_OK);
  for (const char *path : {"sounds/fx/occlusion", "sounds/wheels/wheel_skid", "sounds/wheels/roll_asphalt",
         "sounds/wheels/roll_grass", "sounds/cars/engine", "sounds/phys/impact", "sounds/gui/move", "sounds/gui/take"})
  {
    FMOD::Event *e = nullptr;
    EXPECT_EQ(events->getEvent(path, FMOD_EVENT_INFOONLY, &e), FMOD_OK) << path;
  }
  FMOD::EventReverb *r = nullptr;
  EXPECT_EQ(events->getReverb("tunnel", &r), FMOD_OK);
  EXPECT_EQ(events->getReverb("city", &r), FMOD_OK);
  for (const char *name : {"master", "sfx", "engines", "gui"})
  {
    FMOD::EventCategory *c = nullptr;
    EXPECT_EQ(events->getCategory(name, &c), FMOD_OK) << name;
  }
  // This test builds the system by hand, so no destructor releases it.
  events->release();
}
