// FMOD Ex stand-in: sounds, streams, channels and the listener, checked by what the loopback renders.
#include "fmodTestUtil.h"
#include <sys/stat.h>
#include <unistd.h>

using namespace fmodtest;
using soundwriter::Samples;

namespace
{
// The sounds are written at 22050 Hz, while the frame counts given to render_level are in 44100ths
// of a second: a render of 4410 frames is 100 ms of playback.
const int rate = 22050;

// A failure is recorded with EXPECT, because the ASSERT macros need a function returning void; the
// test then goes on with whatever pointer createSound left.
FMOD::Sound *make_sound(FMOD::System *s, const char *file, FMOD_MODE mode)
{
  FMOD::Sound *sound = nullptr;
  EXPECT_EQ(s->createSound(file, mode, nullptr, &sound), FMOD_OK) << file;
  return sound;
}

FMOD::Channel *play(FMOD::System *s, FMOD::Sound *sound)
{
  FMOD::Channel *c = nullptr;
  EXPECT_EQ(s->playSound(FMOD_CHANNEL_FREE, sound, false, &c), FMOD_OK);
  return c;
}
} // namespace

TEST(FmodSystem, ErrorStringsAndVersion)
{
  EXPECT_STREQ(FMOD_ErrorString(FMOD_OK), "No errors.");
  EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_FILE_NOTFOUND), "File not found.");
  // Codes are also tried by number; -1 and FMOD_RESULT_COUNT lie just outside the range at either
  // end and must give the fallback text.
  EXPECT_STREQ(FMOD_ErrorString(FMOD_RESULT(11)), "The specified channel has been reused to play another sound.");
  EXPECT_STREQ(FMOD_ErrorString(FMOD_RESULT(-1)), "Unknown error.");
  EXPECT_STREQ(FMOD_ErrorString(FMOD_RESULT_COUNT), "Unknown error.");
  LoopbackSystem s;
  unsigned version = 0;
  s.system->getVersion(&version);
  EXPECT_EQ(version, 0x00040613u);
  fmod_inspect::set_reported_version(0x00040612);
  s.system->getVersion(&version);
  EXPECT_EQ(version, 0x00040612u);
  // The override is set by a free function and not through s, so the test hands back 0 rather than
  // leave 0x00040612 set for later tests in the process.
  fmod_inspect::set_reported_version(0);
}

TEST(FmodSystem, MissingAndUnknownFilesFail)
{
  LoopbackSystem s;
  // Starts as a non-null dummy, so the null check below proves that a failed createSound clears
  // the caller's pointer.
  FMOD::Sound *sound = reinterpret_cast<FMOD::Sound *>(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.system->createSound("absent.wav", FMOD_2D, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
  EXPECT_EQ(sound, nullptr);
  write("text.ogg", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(s.system->createStream("text.ogg", FMOD_2D, nullptr, &sound), FMOD_ERR_FORMAT);
  // Unlike text.ogg this begins with the Ogg page mark but breaks off inside the page header: the
  // result code is the same, the message differs. The absent file adds no line to standard error.
  write("damaged.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0});
  EXPECT_EQ(s.system->createStream("damaged.ogg", FMOD_2D, nullptr, &sound), FMOD_ERR_FORMAT);
  // The callers play silence in their place: standard error names the files that would not play.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "text.ogg: cannot be played: neither a WAV nor an Ogg Vorbis file\n"
                                                    "damaged.ogg: cannot be played: a damaged Ogg Vorbis file\n");
}

// A FIFO in a sound file's place would hold the open until something writes into it.
TEST(FmodSystem, ASoundFileThatIsAFifoFailsAtOnce)
{
  LoopbackSystem s;
  // A pipe left by an interrupted run would make mkfifo fail.
  unlink("pipe.wav");
  ASSERT_EQ(mkfifo("pipe.wav", 0600), 0);
  FMOD::Sound *sound = nullptr;
  EXPECT_EQ(s.system->createSound("pipe.wav", FMOD_2D, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
  EXPECT_EQ(s.system->createStream("pipe.wav", FMOD_2D, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
  unlink("pipe.wav");
}

// Follows one 100 ms sound through its whole life: silence before it, a live handle while it
// sounds, then a dead handle, silence and no voice left.
TEST(FmodSystem, PlaysToTheEndAndFreesTheChannel)
{
  LoopbackSystem s;
  write("beep.wav", soundwriter::wav_bytes(soundwriter::tone(440, 0.1f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(s.system, "beep.wav", FMOD_2D | FMOD_HARDWARE);
  unsigned ms = 0;
  sound->getLength(&ms, FMOD_TIMEUNIT_MS);
  EXPECT_EQ(ms, 100u);
  EXPECT_LT(render_level(1024), 0.001f);
  FMOD::Channel *c = play(s.system, sound);
  bool playing = false;
  c->isPlaying(&playing);
  EXPECT_TRUE(playing);
  // 2048 frames are about 46 ms, so the whole measurement falls inside the 100 ms beep.
  EXPECT_GT(render_level(2048), 0.1f);
  render_level(44100 / 5); // past the end
  s.system->update();
  // The handle has expired with the sound, yet isPlaying still writes false, so callers that
  // ignore the result read the right answer.
  EXPECT_EQ(c->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
  EXPECT_FALSE(playing);
  EXPECT_LT(render_level(1024), 0.001f);
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

// Measures 10240 frames in all, about 232 ms, so the one-second tone cannot end and be mistaken
// for a volume change.
TEST(FmodSystem, VolumeAndStop)
{
  LoopbackSystem s;
  write("hum.wav", soundwriter::wav_bytes(soundwriter::tone(300, 1.0f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(s.system, "hum.wav", FMOD_2D);
  FMOD::Channel *c = play(s.system, sound);
  render_level(1024); // past the start
  float loud = render_level(4096);
  c->setVolume(0.25f);
  // Thrown away, so that the change from the old volume to the new one does not enter the measured
  // level.
  render_level(1024);
  float quiet = render_level(4096);
  // Comparing the two levels makes the check independent of how loud the tone itself is.
  EXPECT_NEAR(quiet / loud, 0.25f, 0.03f);
  EXPECT_EQ(c->stop(), FMOD_OK);
  EXPECT_LT(render_level(1024), 0.001f);
  EXPECT_EQ(c->stop(), FMOD_ERR_INVALID_HANDLE);
}

TEST(FmodSystem, LoopCountNeedsALoopingMode)
{
  LoopbackSystem s;
  write("blip.wav", soundwriter::wav_bytes(soundwriter::tone(500, 0.05f, rate), 1, rate));
  struct Case
  {
    FMOD_MODE mode;
    // Counts repeats after the first pass: 2 gives three passes, or 150 ms, which is still playing
    // at 120 ms and over at 200 ms. -1 repeats without end, but only in a looping mode; with
    // FMOD_LOOP_OFF the sound still ends after 50 ms.
    int loops;
    bool playingAfter120ms, playingAfter200ms;
  } cases[] = {
    {FMOD_2D | FMOD_LOOP_OFF, -1, false, false},
    {FMOD_2D | FMOD_LOOP_NORMAL, 2, true, false}, // three passes of 50 ms
    {FMOD_2D | FMOD_LOOP_NORMAL, -1, true, true},
  };
  for (const Case &k : cases)
  {
    FMOD::Sound *sound = nullptr;
    s.system->createStream("blip.wav", k.mode, nullptr, &sound);
    FMOD::Channel *c = play(s.system, sound);
    // Set before anything is rendered, so the count is in force from the first pass.
    c->setLoopCount(k.loops);
    bool playing = false;
    render_level(44100 * 120 / 1000);
    c->isPlaying(&playing);
    EXPECT_EQ(playing, k.playingAfter120ms) << k.mode << " " << k.loops;
    // Another 80 ms, which brings the total to 200 ms.
    render_level(44100 * 80 / 1000);
    c->isPlaying(&playing);
    EXPECT_EQ(playing, k.playingAfter200ms) << k.mode << " " << k.loops;
    // In the endless case the channel is still playing here, so releasing the sound must also stop
    // it and give back its voice.
    sound->release();
    EXPECT_EQ(fmod_inspect::voice_count(), 0);
  }
}

// An open-only stream gives its length and tags but cannot be played; playSound refuses it with
// FMOD_ERR_BADCOMMAND.
TEST(FmodSystem, OggTagsAndOpenOnlyStreams)
{
  LoopbackSystem s;
  write("song.ogg", soundwriter::ogg_bytes(soundwriter::music(0.5f, rate), 2, rate, {{"ARTIST", "Band"}, {"TITLE", "Tune"}}));
  FMOD::Sound *sound = nullptr;
  ASSERT_EQ(s.system->createStream("song.ogg", FMOD_2D | FMOD_HARDWARE | FMOD_OPENONLY, nullptr, &sound), FMOD_OK);
  unsigned ms = 0;
  sound->getLength(&ms, FMOD_TIMEUNIT_MS);
  EXPECT_EQ(ms, 500u);
  int tags = 0, updated = 0;
  sound->getNumTags(&tags, &updated);
  EXPECT_EQ(tags, 2);
  // Both tags count as updated because neither has been read yet.
  EXPECT_EQ(updated, 2);
  FMOD_TAG tag;
  // With a null name the index runs over all tags from 0, so 1 is TITLE and 2, tried below, is one
  // past the end.
  ASSERT_EQ(sound->getTag(nullptr, 1, &tag), FMOD_OK);
  EXPECT_STREQ(tag.name, "TITLE");
  EXPECT_STREQ(static_cast<const char *>(tag.data), "Tune");
  EXPECT_TRUE(tag.updated);
  sound->getTag(nullptr, 1, &tag);
  EXPECT_FALSE(tag.updated); // read since it changed
  EXPECT_EQ(sound->getTag(nullptr, 2, &tag), FMOD_ERR_TAGNOTFOUND);
  // One byte short for the eight characters of "song.ogg" and the terminator: seven characters are
  // kept.
  char name[8];
  sound->getName(name, sizeof(name));
  EXPECT_STREQ(name, "song.og"); // cut to the buffer
  FMOD::Channel *c = nullptr;
  EXPECT_EQ(s.system->playSound(FMOD_CHANNEL_FREE, sound, false, &c), FMOD_ERR_BADCOMMAND);
  sound->release();
}

// Two complete Ogg files joined end to end form one chained stream of 200 ms and 300 ms; its
// length is the sum, and the tag must change when playback crosses the join.
TEST(FmodSystem, ChainedOggAnnouncesTheNextTitle)
{
  LoopbackSystem s;
  std::vector<uint8_t> file = soundwriter::ogg_bytes(soundwriter::tone(400, 0.2f, rate), 1, rate, {{"TITLE", "First"}}, 0.1f, 1);
  std::vector<uint8_t> second = soundwriter::ogg_bytes(soundwriter::tone(600, 0.3f, rate), 1, rate, {{"TITLE", "Second"}}, 0.1f, 2);
  file.insert(file.end(), second.begin(), second.end());
  write("radio.ogg", file);
  FMOD::Sound *sound = make_sound(s.system, "radio.ogg", FMOD_2D | FMOD_CREATESTREAM);
  unsigned ms = 0;
  sound->getLength(&ms, FMOD_TIMEUNIT_MS);
  EXPECT_EQ(ms, 500u);
  FMOD_TAG tag;
  // The lower-case name finds TITLE, and this read clears its updated mark, which the checks below
  // depend on.
  sound->getTag("title", 0, &tag);
  EXPECT_STREQ(static_cast<const char *>(tag.data), "First");
  play(s.system, sound);
  // At 100 ms playback is still in the first part, so the title must not be announced as changed.
  render_level(44100 / 10);
  s.system->update();
  sound->getTag("TITLE", 0, &tag);
  EXPECT_FALSE(tag.updated);
  // Now 300 ms in, 100 ms past the join.
  render_level(44100 * 2 / 10);
  s.system->update();
  sound->getTag("TITLE", 0, &tag);
  EXPECT_TRUE(tag.updated);
  EXPECT_STREQ(static_cast<const char *>(tag.data), "Second");
}

TEST(FmodSystem, ChannelsRunOutAndAreStolenByPriority)
{
  // Room for two channels only. Nothing is rendered in this test, so no channel comes free by
  // reaching its end.
  LoopbackSystem s(2);
  write("hum.wav", soundwriter::wav_bytes(soundwriter::tone(300, 1.0f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(s.system, "hum.wav", FMOD_2D);
  FMOD::Channel *first = play(s.system, sound), *second = play(s.system, sound);
  first->setPriority(0); // never given up for a default-priority sound
  // Both channels are taken; second, still at the default priority, is the one given up, and its
  // handle goes dead.
  FMOD::Channel *third = play(s.system, sound);
  bool playing = false;
  EXPECT_EQ(second->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
  first->isPlaying(&playing);
  EXPECT_TRUE(playing);
  // Now both channels hold priority 0, the most important, so a default-priority sound finds none
  // to take and the caller's pointer ends up null.
  third->setPriority(0);
  FMOD::Channel *none = nullptr;
  EXPECT_EQ(s.system->playSound(FMOD_CHANNEL_FREE, sound, false, &none), FMOD_ERR_CHANNEL_ALLOC);
  EXPECT_EQ(none, nullptr);
}

// FMOD's default axes are left-handed and OpenAL's are right-handed, so a sign lost in z would
// show either in the values read back or as swapped ears.
TEST(FmodSystem, ListenerAndSourcesAreLeftHanded)
{
  LoopbackSystem s;
  FMOD_VECTOR pos = {1, 2, 3}, vel = {0, 0, 10}, forward = {0, 0, 1}, up = {0, 1, 0};
  s.system->set3DListenerAttributes(0, &pos, &vel, &forward, &up);
  FMOD_VECTOR p, v, f, u;
  fmod_inspect::listener(&p, &v, &f, &u);
  EXPECT_EQ(p.z, 3);
  EXPECT_EQ(v.z, 10);
  EXPECT_EQ(f.z, 1);
  EXPECT_EQ(u.y, 1);
  EXPECT_EQ(s.system->set3DListenerAttributes(1, &pos, nullptr, nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
  // A source to the listener's right (+x, facing +z) is louder on the right channel.
  FMOD_VECTOR origin = {0, 0, 0};
  // Back to the origin and at rest; from the earlier position (1, 2, 3) the source would not lie
  // straight to the right.
  s.system->set3DListenerAttributes(0, &origin, &origin, &forward, &up);
  write("hum.wav", soundwriter::wav_bytes(soundwriter::tone(300, 1.0f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(s.system, "hum.wav", FMOD_3D);
  FMOD::Channel *c = nullptr;
  // Started paused, so the position is set before the first frame is heard.
  s.system->playSound(FMOD_CHANNEL_FREE, sound, true, &c);
  FMOD_VECTOR right = {3, 0, 0};
  c->set3DAttributes(&right, nullptr);
  c->setPaused(false);
  float l = 0, r = 0;
  render_level(4096, &l, &r);
  EXPECT_GT(r, l * 2);
}

TEST(FmodSystem, SampleMemoryGoesThroughTheCallbacks)
{
  // Static, because lambdas that capture nothing are needed to pass as plain function pointers.
  // They are zeroed below since a repeated run of the test keeps the old counts.
  static int allocs = 0, frees = 0;
  allocs = frees = 0;
  auto alloc = [](unsigned size, unsigned) -> void * { allocs++; return malloc(size); };
  auto re = [](void *p, unsigned size, unsigned) -> void * { return realloc(p, size); };
  auto release = [](void *p, unsigned) { frees++; free(p); };
  ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, alloc, re, release), FMOD_OK);
  {
    // The inner scope destroys the system before the counts are compared; while it lives, the
    // callbacks cannot be changed.
    LoopbackSystem s;
    EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr), FMOD_ERR_INITIALIZED);
    write("beep.wav", soundwriter::wav_bytes(soundwriter::tone(440, 0.1f, rate), 1, rate));
    make_sound(s.system, "beep.wav", FMOD_2D)->release();
  }
  EXPECT_GT(allocs, 0);
  EXPECT_EQ(allocs, frees);
  // Null callbacks end the counting, so later tests do not call these lambdas. A pool length
  // without a pool is refused.
  EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr), FMOD_OK);
  EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 64, alloc, re, release), FMOD_ERR_INVALID_PARAM);
}

TEST(FmodSystem, HeadlessNullDeviceWithoutLoopback)
{
  // Must come before init, since OpenAL Soft takes its choice of backend from the environment.
  setenv("ALSOFT_DRIVERS", "null", 1); // what the test environment asks for
  fmod_inspect::use_loopback(false);
  FMOD::System *system = nullptr;
  FMOD::System_Create(&system);
  ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  float frames[32];
  EXPECT_FALSE(fmod_inspect::render(frames, 16)); // a real device renders by itself
  write("hum.wav", soundwriter::wav_bytes(soundwriter::tone(300, 1.0f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(system, "hum.wav", FMOD_2D);
  FMOD::Channel *c = play(system, sound);
  bool playing = false;
  c->isPlaying(&playing);
  EXPECT_TRUE(playing);
  EXPECT_EQ(fmod_inspect::voice_count(), 1);
  FMOD::System *second = nullptr;
  FMOD::System_Create(&second);
  EXPECT_EQ(second->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_OUTPUT_INIT); // one output at a time
  // A system whose init failed still has to be released; the first one keeps playing until its own
  // release, which frees the voice.
  second->release();
  system->release();
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
}

TEST(FmodSystem, OggStreamsDecodeWhileTheyPlay)
{
  LoopbackSystem s;
  write("long.ogg", soundwriter::ogg_bytes(soundwriter::tone(300, 3.0f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(s.system, "long.ogg", FMOD_2D | FMOD_CREATESTREAM);
  FMOD::Channel *c = play(s.system, sound);
  // Keeps the lowest level of all steps, since a single gap in the stream would vanish in an
  // average.
  float quietest = 1;
  for (int step = 0; step < 25; step++) // 2.5 s in frames of 100 ms, more than is ever queued
  {
    quietest = std::min(quietest, render_level(4410));
    s.system->update();
  }
  EXPECT_GT(quietest, 0.1f);
  unsigned ms = 0;
  c->getPosition(&ms, FMOD_TIMEUNIT_MS);
  EXPECT_NEAR(double(ms), 2500.0, 60.0);
  // 800 ms more makes 3.3 s, past the end of the three-second file.
  for (int step = 0; step < 8; step++)
  {
    render_level(4410);
    s.system->update();
  }
  bool playing = true;
  c->isPlaying(&playing);
  EXPECT_FALSE(playing);
}

TEST(FmodSystem, StreamLoopCountCountsPasses)
{
  LoopbackSystem s;
  write("short.ogg", soundwriter::ogg_bytes(soundwriter::tone(300, 0.3f, rate), 1, rate));
  FMOD::Sound *sound = make_sound(s.system, "short.ogg", FMOD_2D | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL);
  FMOD::Channel *c = play(s.system, sound);
  c->setLoopCount(1); // two passes: 600 ms
  bool playing = false;
  // 500 ms in, the second pass (300 to 600 ms) is running; the three steps after it reach 800 ms,
  // when both passes are over.
  for (int step = 0; step < 5; step++)
  {
    render_level(4410);
    s.system->update();
  }
  c->isPlaying(&playing);
  EXPECT_TRUE(playing);
  for (int step = 0; step < 3; step++)
  {
    render_level(4410);
    s.system->update();
  }
  c->isPlaying(&playing);
  EXPECT_FALSE(playing);
}
