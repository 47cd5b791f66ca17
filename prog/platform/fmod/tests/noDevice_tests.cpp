// FMOD Ex stand-in on a machine without a sound device (the test runs where OpenAL Soft is given no
// usable backend): the system still starts, says once that sound is off, and its sounds play unheard
// and end.
#include "fmodTestUtil.h"
#include <chrono>
#include <thread>

using namespace fmodtest;

TEST(FmodNoDevice, SystemStartsSilentAndItsSoundsStillEnd)
{
  fmod_inspect::use_loopback(false);
  FMOD::System *system = nullptr;
  FMOD::System_Create(&system);
  testing::internal::CaptureStderr();
  ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FMOD: no sound device could be opened; sound is off\n");
  float frames[32];
  EXPECT_FALSE(fmod_inspect::render(frames, 16)); // nothing for a test to read: nobody hears it

  const int rate = 22050;
  write("blip.wav", soundwriter::wav_bytes(soundwriter::tone(440, 0.05f, rate), 1, rate));
  FMOD::Sound *sound = nullptr;
  ASSERT_EQ(system->createSound("blip.wav", FMOD_2D, nullptr, &sound), FMOD_OK);
  FMOD::Channel *channel = nullptr;
  ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
  bool playing = false;
  channel->isPlaying(&playing);
  EXPECT_TRUE(playing);
  // A 50 ms sound: gone long before the bound, however busy the machine.
  for (int i = 0; i < 1000 && playing; i++)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    system->update();
    channel->isPlaying(&playing);
  }
  EXPECT_FALSE(playing);
  EXPECT_EQ(fmod_inspect::voice_count(), 0);
  system->release();
}

TEST(FmodNoDevice, EventSystemStartsToo)
{
  fmod_inspect::use_loopback(false);
  FMOD::EventSystem *events = nullptr;
  FMOD::EventSystem_Create(&events);
  testing::internal::CaptureStderr();
  EXPECT_EQ(events->init(32, FMOD_INIT_NORMAL, nullptr, FMOD_EVENT_INIT_NORMAL), FMOD_OK);
  testing::internal::GetCapturedStderr();
  FMOD::System *system = nullptr;
  events->getSystemObject(&system);
  EXPECT_NE(system, nullptr);
  EXPECT_EQ(events->update(), FMOD_OK);
  events->release();
}
