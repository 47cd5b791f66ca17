// The FMOD wrapper: start-up and its failures, shutdown, and the simple sound interface over the
// loopback output.
#include <sound/mvu_fmodSound.h>
#include <fmod/fmod_event.hpp>
#include <fmod/fmod_inspect.hpp>
#include <osApiWrappers/mvu_basePath.h>
#include <testing/mvu_testing.h>
#include <soundWriter.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// The initializer runs before main for its side effect, the registered base path; the value itself
// is not read.
[[maybe_unused]] const bool base_path_added = add_base_path("");

// Root mean square over both channels of the next frames, or -1 when rendering fails. Rendering
// also moves playback on, so some calls below drop the result and only let time pass.
float level(int frames)
{
  // Two floats a frame: 1024 frames fill 2048.
  std::vector<float> out(size_t(frames) * 2);
  if (!fmod_inspect::render(out.data(), frames))
    return -1;
  double sum = 0;
  for (float v : out)
    sum += v * v;
  return float(std::sqrt(sum / out.size()));
}

struct FmodUp : ::testing::Test
{
  void SetUp() override
  {
    // The loopback has to be chosen before init_fmod opens an output.
    fmod_inspect::use_loopback(true);
    init_fmod(16, 0, true);
    ASSERT_NE(fmod_system, nullptr);
    // 0.05 s, short enough to run out within a test; the stream below lasts a full second and is
    // still sounding when it is stopped.
    soundwriter::write_file("click.wav", soundwriter::wav_bytes(soundwriter::tone(700, 0.05f, 22050), 1, 22050));
    soundwriter::write_file("movie.audio.ogg", soundwriter::ogg_bytes(soundwriter::tone(300, 1.0f, 22050), 1, 22050));
  }
  void TearDown() override { shutdown_fmod(); }
};
} // namespace

// Runs without the fixture, because FMOD must be down for the null interface to be current.
TEST(SimpleSoundOff, NullInterfaceGivesPlaceholdersAndPlaysNothing)
{
  ASSERT_EQ(fmod_event_system, nullptr);
  void *sound = simple_sound_api->createSound("click.wav");
  EXPECT_EQ(sound, reinterpret_cast<void *>(0x0BAD0000));
  simple_sound_api->playSound(sound, 1, 1.0f);
  simple_sound_api->releaseSound(sound);
  // No file of this name is needed: the null interface ignores the name.
  SimpleStream *stream = simple_sound_api->createStream("absent.ogg", true);
  EXPECT_EQ(stream, reinterpret_cast<SimpleStream *>(0x0BAD0000));
  simple_sound_api->playStream(stream, -1, 1.0f);
  simple_sound_api->stopStream(stream);
  simple_sound_api->releaseStream(stream);
  // With nothing started, shutdown still succeeds, since its result starts as FMOD_OK.
  EXPECT_EQ(shutdown_fmod(), 0);
}

TEST_F(FmodUp, SoundsPlayOnceThroughAFreeChannel)
{
  EXPECT_EQ(simple_sound_api->createSound("absent.wav"), nullptr);
  void *sound = simple_sound_api->createSound("click.wav");
  ASSERT_NE(sound, nullptr);
  // The placeholder here would mean that init_fmod had not switched the interface.
  EXPECT_NE(sound, reinterpret_cast<void *>(0x0BAD0000));
  simple_sound_api->playSound(sound, 1, 0.5f);
  // A null sound is skipped, so the voice count below stays at one.
  simple_sound_api->playSound(nullptr, 1, 0.5f);
  EXPECT_EQ(fmod_inspect::voice_count(), 1);
  EXPECT_GT(level(1024), 0.01f);
  // 4410 frames are a tenth of a second at 44100 Hz, twice the length of the tone.
  level(44100 / 10);
  EXPECT_EQ(fmod_inspect::voice_count(), 0); // played to its end, not kept
  simple_sound_api->releaseSound(sound);
  simple_sound_api->releaseSound(nullptr);
}

TEST_F(FmodUp, StreamsPlayStopAndRelease)
{
  // The failed open frees its holder and reports null.
  EXPECT_EQ(simple_sound_api->createStream("absent.audio.ogg", false), nullptr);
  simple_sound_api->playStream(nullptr, -1, 1.0f);
  SimpleStream *stream = simple_sound_api->createStream("movie.audio.ogg", false);
  ASSERT_NE(stream, nullptr);
  simple_sound_api->stopStream(stream); // never played
  simple_sound_api->playStream(stream, -1, 1.0f);
  EXPECT_GT(level(2048), 0.05f);
  simple_sound_api->stopStream(stream);
  // The first 256 frames after the stop are kept out of the measurement, so a short tail does not
  // count as sound.
  level(256);
  EXPECT_LT(level(1024), 0.001f);
  simple_sound_api->releaseStream(stream);
}

// SetUp has already installed the FMOD interface through init_fmod; installing again stores the
// same pointer.
TEST_F(FmodUp, InstallingTwiceKeepsOneImplementation)
{
  SimpleSoundApi *current = simple_sound_api;
  install_fmod_simple_sound_api();
  EXPECT_EQ(simple_sound_api, current);
  FMOD::System *from_events = nullptr;
  fmod_event_system->getSystemObject(&from_events);
  // The low-level system must be the event system's own, not a second one beside it.
  EXPECT_EQ(fmod_system, from_events);
}

TEST(FmodStartup, ShutdownPutsTheNullInterfaceBack)
{
  fmod_inspect::use_loopback(true);
  // This is the null interface only because FMOD is down when the test begins.
  SimpleSoundApi *null_api = simple_sound_api;
  init_fmod(16, 0, true);
  EXPECT_NE(simple_sound_api, null_api);
  EXPECT_EQ(shutdown_fmod(), 0);
  EXPECT_EQ(fmod_event_system, nullptr);
  EXPECT_EQ(fmod_system, nullptr);
  EXPECT_EQ(simple_sound_api, null_api);
  EXPECT_EQ(simple_sound_api->createSound("x.wav"), reinterpret_cast<void *>(0x0BAD0000));
  // A second shutdown finds both pointers null and succeeds.
  EXPECT_EQ(shutdown_fmod(), 0);
}

// Versions below the required one are fatal; the same or a newer one starts normally.
TEST(FmodStartup, VersionCheck)
{
  fmod_inspect::use_loopback(true);
  struct
  {
    unsigned version;
    // Null means that the version is accepted.
    const char *fatal;
  } cases[] = {
    {0x00040612, "FMOD version is 4.06.12, but required is 4.06.13"},
    {0x00030a01, "FMOD version is 3.0a.01, but required is 4.06.13"},
    {0x00040613, nullptr},
    {0x00040700, nullptr},
  };
  for (auto &c : cases)
  {
    fmod_inspect::set_reported_version(c.version);
    // Passing false shows that the version check does not depend on fatal_on_error.
    if (c.fatal)
      EXPECT_NE(mvu::fatal_text_of([] { init_fmod(16, 0, false); }).find(c.fatal), std::string::npos) << c.version;
    else
    {
      init_fmod(16, 0, true);
      EXPECT_NE(fmod_system, nullptr);
    }
    // Needed after a fatal case too: the version is checked once the event system exists, so the
    // error leaves it behind.
    shutdown_fmod();
  }
  // Later tests must not start with the last case's version.
  fmod_inspect::set_reported_version(0);
}

TEST(FmodStartup, InitFailureIsFatalOrLeavesSoundOff)
{
  fmod_inspect::use_loopback(true);
  // Zero channels make the event system's init fail, not its creation.
  std::string text = mvu::fatal_text_of([] { init_fmod(0, 0, true); });
  EXPECT_NE(text.find("FMOD error:\nAn invalid parameter was passed to this function."), std::string::npos) << text;
  // The fatal error left init_fmod before its own release, so the event system is still there.
  shutdown_fmod();
  SimpleSoundApi *null_api = simple_sound_api;
  // Without the fatal error, init_fmod releases the event system itself and leaves the interface
  // alone.
  init_fmod(0, 0, false);
  EXPECT_EQ(fmod_event_system, nullptr);
  EXPECT_EQ(fmod_system, nullptr);
  EXPECT_EQ(simple_sound_api, null_api);
}
