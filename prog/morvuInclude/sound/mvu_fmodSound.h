// The engine's one contact with FMOD: starts the Event System (and through it FMOD Ex) with the
// engine's allocator, refuses an FMOD Ex older than 4.06.13, and offers the simple sound interface
// for plain 2-D sounds and streams that need no event project. Main thread only.
#pragma once

namespace FMOD
{
class EventSystem;
class System;
} // namespace FMOD

// Null until init_fmod succeeds and after shutdown_fmod; null means sound is off.
extern FMOD::EventSystem *fmod_event_system;
extern FMOD::System *fmod_system;

// Failures of the memory routing, creation and initialisation are the fatal error "FMOD error:\n%s"
// with fatal_on_error; without it sound stays off. An old FMOD Ex is always fatal.
void init_fmod(int max_channels, unsigned init_flags, bool fatal_on_error);
// Releases both objects and puts the null sound interface back; the FMOD result of the last release.
int shutdown_fmod();

struct SimpleStream;

class SimpleSoundApi
{
public:
  virtual void *createSound(const char *file_name) = 0;
  virtual void playSound(void *sound, int loop_count, float volume) = 0;
  virtual void releaseSound(void *sound) = 0;
  virtual SimpleStream *createStream(const char *file_name, bool loop) = 0;
  virtual void playStream(SimpleStream *stream, int loop_count, float volume) = 0;
  virtual void stopStream(SimpleStream *stream) = 0;
  virtual void releaseStream(SimpleStream *stream) = 0;

protected:
  ~SimpleSoundApi() = default;
};

// The current implementation: the null one (placeholder handles, nothing plays) until init_fmod.
extern SimpleSoundApi *simple_sound_api;
// The placeholder handle of the null implementation: never null, never dereferenced.
constexpr unsigned long null_sound_handle = 0x0BAD0000;

// Makes the FMOD implementation current (init_fmod does it; a second call changes nothing).
void install_fmod_simple_sound_api();
