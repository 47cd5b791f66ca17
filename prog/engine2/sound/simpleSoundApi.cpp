/*
 * Holds the two implementations of the simple sound interface and the pointer that selects one.
 * The null one answers until FMOD is up and again after shutdown, so callers need no check of
 * their own. The FMOD one finds files through the base paths and works on the global fmod_system.
 * A handle belongs to the implementation that made it and must not be kept across a switch.
 */
#include <sound/mvu_fmodSound.h>
#include "simpleSound_local.h"
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <fmod/fmod.hpp>
#include <cstring>

// Allocated raw from default_allocator and zeroed, never constructed, so it must stay a plain
// struct.
struct SimpleStream
{
  FMOD::Sound *sound;
  FMOD::Channel *channel; // null while not playing
};

namespace
{
const FMOD_MODE sound_mode = FMOD_2D | FMOD_HARDWARE;

// Hands out a non-null placeholder, so a caller that tests for null goes on as if loading had
// worked. The placeholder points at nothing and must not be dereferenced.
class NullSoundApi final : public SimpleSoundApi
{
public:
  void *createSound(const char *) override { return reinterpret_cast<void *>(null_sound_handle); }
  void playSound(void *, int, float) override {}
  void releaseSound(void *) override {}
  SimpleStream *createStream(const char *, bool) override { return reinterpret_cast<SimpleStream *>(null_sound_handle); }
  void playStream(SimpleStream *, int, float) override {}
  void stopStream(SimpleStream *) override {}
  void releaseStream(SimpleStream *) override {}
};

// The first failing call ends the sequence.
FMOD_RESULT start_channel(FMOD::Sound *sound, int loop_count, float volume, FMOD::Channel **out)
{
  FMOD::Channel *channel = nullptr;
  FMOD_RESULT r = fmod_system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
  // Stored before the loop count and volume are set: if one of those fails, the channel is already
  // playing and the stream can still stop it.
  if (r == FMOD_OK && out)
    *out = channel;
  if (r == FMOD_OK)
    r = channel->setLoopCount(loop_count);
  if (r == FMOD_OK)
    r = channel->setVolume(volume);
  return r;
}

class FmodSoundApi final : public SimpleSoundApi
{
public:
  void *createSound(const char *file_name) override
  {
    FMOD::Sound *sound = nullptr;
    if (!fmod_system)
      return nullptr;
    const char *path = file_name ? find_file_in_base_paths(file_name) : nullptr;
    // A file that no base path holds reaches FMOD as no name, which fails.
    if (fmod_system->createSound(path, sound_mode, nullptr, &sound) != FMOD_OK)
      return nullptr;
    return sound;
  }
  void playSound(void *sound, int loop_count, float volume) override
  {
    if (sound && fmod_system)
      start_channel(static_cast<FMOD::Sound *>(sound), loop_count, volume, nullptr);
  }
  void releaseSound(void *sound) override
  {
    if (sound)
      static_cast<FMOD::Sound *>(sound)->release();
  }
  SimpleStream *createStream(const char *file_name, bool loop) override
  {
    auto *stream = static_cast<SimpleStream *>(default_allocator->alloc(sizeof(SimpleStream)));
    // A zero channel is what lets stopStream be called on a stream that was never played.
    memset(stream, 0, sizeof(*stream));
    const char *path = file_name ? find_file_in_base_paths(file_name) : nullptr;
    FMOD_MODE mode = sound_mode | (loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (!fmod_system || fmod_system->createStream(path, mode, nullptr, &stream->sound) != FMOD_OK)
    {
      // FMOD made no sound, so only the holder needs freeing.
      default_allocator->free(stream);
      return nullptr;
    }
    return stream;
  }
  void playStream(SimpleStream *stream, int loop_count, float volume) override
  {
    if (stream && fmod_system)
      start_channel(stream->sound, loop_count, volume, &stream->channel);
  }
  void stopStream(SimpleStream *stream) override
  {
    if (stream && stream->channel)
    {
      stream->channel->stop();
      // Cleared so that a second stop does nothing.
      stream->channel = nullptr;
    }
  }
  void releaseStream(SimpleStream *stream) override
  {
    if (!stream)
      return;
    stream->sound->release();
    // The holder goes too, so the caller's pointer is dead after this.
    default_allocator->free(stream);
  }
};

NullSoundApi null_api;
FmodSoundApi fmod_api;
} // namespace

// Starts at the null interface, so calls made before init_fmod have a target.
SimpleSoundApi *simple_sound_api = &null_api;

void install_fmod_simple_sound_api() { simple_sound_api = &fmod_api; }
void install_null_simple_sound_api() { simple_sound_api = &null_api; }
