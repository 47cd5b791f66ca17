// SoundEvent: one instance per object, the steal window, key-off, parameters and copies.
#include "gameSoundTestUtil.h"
#include <soundEvent.h>
#include <testing/mvu_testing.h>

using namespace soundtest;

namespace
{
struct SoundEvents : AudibleSound
{
  // Returns -1 when the event has no such parameter. The event pointer is used unchecked, so pass
  // only a valid SoundEvent: an invalid one returns null from getEvent.
  static float value(SoundEvent &s, const char *name)
  {
    FMOD::EventParameter *p = nullptr;
    float v = -1;
    if (s.getEvent()->getParameter(name, &p) == FMOD_OK)
      p->getValue(&v);
    return v;
  }
};
} // namespace

TEST_F(SoundEvents, LookupByGroupAndByPath)
{
  // With a null name the path itself ends in the event's name, so all three objects find the same
  // event.
  SoundEvent byName("sounds/fx", "horn"), byPath("sounds/fx/horn", nullptr), empty("sounds/fx/horn", "");
  EXPECT_TRUE(byName.isValid());
  EXPECT_TRUE(byPath.isValid());
  EXPECT_TRUE(empty.isValid());
  // An unknown event and an unknown group both leave an invalid object that can still be used:
  // play does nothing, getEvent gives null and getParamId gives -2.
  SoundEvent missing("sounds/fx", "nothing"), noGroup("sounds/none", "horn");
  EXPECT_FALSE(missing.isValid());
  EXPECT_FALSE(noGroup.isValid());
  missing.play();
  EXPECT_FALSE(missing.isPlaying());
  EXPECT_EQ(missing.getEvent(), nullptr);
  EXPECT_EQ(missing.getParamId("rpm"), -2);
  // The info-only handle reads properties and never plays.
  FMOD::Event *info = byName.getEvent();
  ASSERT_NE(info, nullptr);
  float range = 0;
  info->getPropertyByIndex(FMOD_EVENTPROPERTY_3D_MAXDISTANCE, &range);
  EXPECT_EQ(range, 100);
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

TEST_F(SoundEvents, PlayTwiceStartsOneInstance)
{
  SoundEvent s("sounds/fx", "whoosh");
  s.play();
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(fmod_inspect::voice_count(), 1);
  // The voice is gone at once, with no update in between.
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

TEST_F(SoundEvents, AStealOpensA234MillisecondWindow)
{
  // Also across 2^31 and 2^32 ms, after weeks of running.
  for (int64_t start : {int64_t(100000), (int64_t(1) << 31) - 100, (int64_t(1) << 32) - 100})
  {
    // The steal is told about 90 ms before 2^31 or 2^32, and the retries 233 and 234 ms later fall
    // beyond it, so the window straddles the point where a 32-bit clock would wrap.
    fake_now = start;
    SoundEvent a("sounds/fx", "horn"), b("sounds/fx", "horn"); // one playback at most, stealing
    a.play();
    b.play();
    EXPECT_TRUE(a.isPlaying()); // the steal is told in the next update
    advance_ms(10);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(b.isPlaying());
    const int64_t stolen_at = fake_now;
    fake_now = stolen_at + 233;
    // One millisecond too early: the call is dropped without an error, and a has to be played
    // again once the window is over.
    a.play();
    EXPECT_FALSE(a.isPlaying()) << start;
    fake_now = stolen_at + 234;
    a.play();
    // Now a steals the single playback back, and b learns of it in the following update.
    EXPECT_TRUE(a.isPlaying()) << start;
    advance_ms(10);
    EXPECT_FALSE(b.isPlaying());
    b.stop();
    a.stop();
  }
  // The loop left the clock beyond 2^32, so it is set back to an ordinary time.
  fake_now = 100000;
  // A normal finish opens no window.
  SoundEvent bell("sounds/fx", "bell");
  bell.play();
  advance_ms(150);
  EXPECT_FALSE(bell.isPlaying());
  // Played again with no time passing since the finish, which a steal window would have refused.
  bell.play();
  EXPECT_TRUE(bell.isPlaying());
}

TEST_F(SoundEvents, JustFailAtMaxPlaybacksPlaysNothing)
{
  SoundEvent first("sounds/fx", "bell"), second("sounds/fx", "bell");
  first.play();
  // Fatal errors throw inside this scope, so EXPECT_NO_THROW proves that a full event is skipped
  // quietly. The bell refuses a second playback where the horn steals the first.
  mvu::FatalThrowScope fatal_throws;
  EXPECT_NO_THROW(second.play());
  EXPECT_FALSE(second.isPlaying());
  EXPECT_TRUE(first.isPlaying());
  EXPECT_EQ(fmod_inspect::voice_count(), 1);
}

TEST_F(SoundEvents, KeyOffLeavesItSoundingAndFreesTheObject)
{
  SoundEvent horn("sounds/fx", "horn");
  horn.play();
  // Fetched before keyOff, because afterwards the object has let go of the instance and only this
  // pointer can still observe it.
  FMOD::Event *instance = horn.getEvent();
  fmod_inspect::Voice v;
  ASSERT_TRUE(fmod_inspect::event_voice(instance, &v));
  EXPECT_TRUE(v.looping);
  horn.keyOff(0);
  EXPECT_FALSE(horn.isPlaying());
  ASSERT_TRUE(fmod_inspect::event_voice(instance, &v));
  EXPECT_TRUE(v.playing);
  EXPECT_FALSE(v.looping); // released: runs out by itself
  advance_ms(1100);
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

TEST_F(SoundEvents, ParametersOfThePlayingInstance)
{
  SoundEvent occ("sounds/fx", "occlusion");
  // Ids are known only while an instance plays: "vel" gives -2 here and 2 after play.
  EXPECT_EQ(occ.getParamId("vel"), -2);
  occ.setParam(-2, 5); // nothing
  occ.play();
  EXPECT_EQ(occ.getParamId("vel"), 2);
  EXPECT_EQ(occ.getParamId("none"), -2);
  occ.setParam(2, 120);
  // Index -1 addresses the primary parameter, which for this event is "intensity". The -2 that
  // getParamId returns for an unknown name is ignored by setParam, so its result can be passed on
  // unchecked.
  occ.setParam(-1, 0.5f);
  occ.setParam(-2, 7);
  EXPECT_EQ(value(occ, "vel"), 120);
  EXPECT_EQ(value(occ, "intensity"), 0.5f);
  SoundEvent placed("sounds/fx", "whoosh"); // a 3-D event
  placed.play();
  Point3 pos(1, 2, 3), vel(0, 0, 5);
  placed.set3DAttributes(pos, vel);
  fmod_inspect::Voice v;
  ASSERT_TRUE(fmod_inspect::event_voice(placed.getEvent(), &v));
  EXPECT_EQ(v.position.z, 3);
}

TEST_F(SoundEvents, ACopyHasNoInstanceOfItsOwn)
{
  SoundEvent s("sounds/fx", "whoosh");
  s.play();
  // The copy takes over which event to play but not the running instance, so stopping or changing
  // one object does not touch the other's sound.
  SoundEvent copy(s);
  EXPECT_TRUE(copy.isValid());
  EXPECT_FALSE(copy.isPlaying());
  copy.play();
  EXPECT_TRUE(copy.isPlaying());
  EXPECT_NE(copy.getEvent(), s.getEvent());
}

TEST_F(SoundEvents, OtherInstanceFailuresStayFatal)
{
  struct OutOfRange : SoundEvent
  {
    // The group found by the constructor stays valid and only the index is wrong, so play gets as
    // far as FMOD and fails there for a reason other than the playback limit.
    OutOfRange() : SoundEvent("sounds/fx", "whoosh") { eventIndex = 99; }
  } broken;
  std::string text = mvu::fatal_text_of([&] { broken.play(); });
  EXPECT_NE(text.find("EventGroup::getEventByIndex() failed.\nError = 'An invalid parameter was passed to this function.'\ngrp = "), std::string::npos) << text;
  EXPECT_NE(text.find(", evtId = 99"), std::string::npos) << text;
}
