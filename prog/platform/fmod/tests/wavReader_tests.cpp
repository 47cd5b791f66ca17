// The WAV reader on good and damaged files, through createSound.
#include "fmodTestUtil.h"

using namespace fmodtest;

namespace
{
// Every sample is 1000, since only sizes and header fields matter here; the rate is 8000 Hz.
std::vector<uint8_t> wav16(int channels, int frames)
{
  soundwriter::Samples s(size_t(channels) * frames, 1000);
  return soundwriter::wav_bytes(s, channels, 8000);
}

struct WavCase
{
  const char *name;
  std::vector<uint8_t> bytes;
  FMOD_RESULT result;
  unsigned frames;
};

// The cases patch a valid file at fixed offsets: fmt name at 12, its size at 16, format tag at 20,
// channels at 22, block size at 32, bits at 34. They hold only while wav_bytes puts the fmt chunk
// first.
std::vector<WavCase> wav_cases()
{
  std::vector<WavCase> cases;
  cases.push_back({"mono16", wav16(1, 800), FMOD_OK, 800});
  cases.push_back({"stereo16", wav16(2, 400), FMOD_OK, 400});
  std::vector<uint8_t> eight = wav16(1, 400); // the same data read as 8-bit: twice the frames
  // 400 frames of 16 bits are 800 bytes, so one byte per frame gives 800 frames. Block size and
  // bits must change together or the format is refused.
  eight[34] = 8;
  eight[32] = 1;
  cases.push_back({"mono8", eight, FMOD_OK, 800});
  std::vector<uint8_t> cut = wav16(1, 400);
  cut.resize(cut.size() - 10); // the data chunk claims more than the file holds
  cases.push_back({"truncated", cut, FMOD_ERR_FILE_BAD, 0});
  std::vector<uint8_t> noFmt = wav16(1, 10);
  // The renamed chunk is skipped as unknown, so the data chunk arrives with no format known.
  memcpy(&noFmt[12], "junk", 4);
  cases.push_back({"no fmt chunk", noFmt, FMOD_ERR_FORMAT, 0});
  std::vector<uint8_t> sixChannels = wav16(1, 10);
  sixChannels[22] = 6;
  cases.push_back({"six channels", sixChannels, FMOD_ERR_FORMAT, 0});
  std::vector<uint8_t> adpcm = wav16(1, 10);
  adpcm[20] = 2;
  cases.push_back({"adpcm", adpcm, FMOD_ERR_FORMAT, 0});
  std::vector<uint8_t> huge = wav16(1, 10);
  // Little-endian 0x7FFFFFFF.
  huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F; // fmt chunk size past the end
  cases.push_back({"chunk past end", huge, FMOD_ERR_FILE_BAD, 0});
  cases.push_back({"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, FMOD_ERR_FORMAT, 0});
  return cases;
}
} // namespace

TEST(WavReader, ReadsSupportedFormatsAndRejectsDamagedFiles)
{
  LoopbackSystem s;
  for (const WavCase &c : wav_cases())
  {
    write("case.wav", c.bytes);
    FMOD::Sound *sound = nullptr;
    EXPECT_EQ(s.system->createSound("case.wav", FMOD_2D | FMOD_HARDWARE, nullptr, &sound), c.result) << c.name;
    if (c.result != FMOD_OK)
    {
      // A refused file must leave no sound, so there is nothing to release.
      EXPECT_EQ(sound, nullptr) << c.name;
      continue;
    }
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, c.frames) << c.name;
    sound->release();
  }
}
