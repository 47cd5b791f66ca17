// Inner types of the FMOD Ex stand-in: decoded sounds, voices (OpenAL sources behind channel
// handles) and the one live system.
#pragma once
#include <fmod/fmod.hpp>
#include "layerMemory.h"
#include "pcm.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <stdint.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace fmodsi
{
struct SoundImpl : FMOD::Sound
{
  std::string name;
  FMOD_MODE mode = 0;
  StreamInfo info;     // rate, channels, length, tags per link
  Pcm pcm;             // empty for open-only streams
  ALuint buffer = 0;   // the samples; 0 for streams
  bool streamed = false;       // decoded while it plays, from its bytes
  std::vector<uint8_t> bytes;  // a streamed file
  std::vector<FMOD_TAG> tagViews;
  std::vector<bool> tagRead; // per tag of the current link: returned by getTag since it changed
  int currentLink = 0;
  int playing = 0;  // voices holding the buffer

  void setLink(int link);
};

struct Voice
{
  ALuint source = 0;
  uint64_t serial = 0; // 0: free
  SoundImpl *sound = nullptr;
  FMOD_MODE mode = 0;
  float volume = 1.0f;
  float extraGain = 1.0f; // what an event adds (category, curves, fades)
  float pitch = 1.0f;
  int priority = 128;
  bool paused = false;
  bool reverbSend = false;
  int loopCount = 0;
  FMOD_VECTOR pos = {0, 0, 0}, vel = {0, 0, 0};
  uint64_t order = 0; // play order, for stealing
  // A streamed sound: its decoder and the buffers queued, oldest first, with their links.
  OggStream *stream = nullptr;
  std::vector<std::pair<ALuint, int>> queued;
  std::vector<ALuint> spare;
  bool streamEnded = false;
  uint64_t framesDone = 0;
};

// Streamed voices: started with their first buffers, refilled by System::update, closed when done.
void start_stream(Voice &v);
void pump_stream(Voice &v);
void close_stream(Voice &v);

// Listener and sources are given in the left-handed world: z turns round for OpenAL.
inline void to_al(const FMOD_VECTOR &v, ALfloat out[3])
{
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

struct SystemImpl : FMOD::System
{
  ALCdevice *device = nullptr;
  ALCcontext *context = nullptr;
  bool loopback = false;
  bool silent = false; // no device: a loopback mixed at the clock's pace into silentMix
  double silentClock = 0;
  std::vector<float> silentMix;
  bool initialised = false;
  int maxChannels = 0;
  std::vector<Voice> voices;
  std::unordered_map<uint64_t, int> voiceBySerial;
  uint64_t nextSerial = 1;
  uint64_t playOrder = 0;
  std::vector<SoundImpl *> sounds;
  uint64_t renderedFrames = 0; // loopback only
  // EFX reverb: one effect in one auxiliary slot.
  bool efx = false;
  ALuint reverbEffect = 0, reverbSlot = 0;
  bool reverbOn = false;

  static SystemImpl *live; // the one initialised system

  Voice *voiceOf(const FMOD::Channel *channel, FMOD_RESULT *why = nullptr);
  FMOD_RESULT play(SoundImpl *sound, bool paused, FMOD::Channel **channel, Voice **voice);
  void applyGain(Voice &v);
  void applyPosition(Voice &v);
  void finishVoice(Voice &v);
  bool voicePlaying(const Voice &v) const;
  void releaseSound(SoundImpl *sound);
  void setReverbSend(Voice &v);
  double clockSeconds() const;
  void shutdown();
};

inline FMOD::Channel *channel_handle(uint64_t serial) { return reinterpret_cast<FMOD::Channel *>(uintptr_t(serial)); }
inline uint64_t channel_serial(const FMOD::Channel *c) { return uint64_t(reinterpret_cast<uintptr_t>(c)); }

// Opens and decodes a file as the mode asks (open-only reads the header and tags alone).
FMOD_RESULT open_sound_file(const char *path, FMOD_MODE mode, SoundImpl &sound);
} // namespace fmodsi
