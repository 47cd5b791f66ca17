/*
 * Lends a fixed set of voices to the sounds that play. init opens the output and sizes the set,
 * play claims a voice and starts it, update refills streams and frees voices that have ended, and
 * shutdown takes it all down. A channel handle stands for a serial, which voiceBySerial maps to an
 * index into voices, so the handle of a finished voice no longer resolves. SystemImpl::live lets
 * one system be initialised at a time.
 */
#include "fmod_local.h"
#include "output.h"
#include <chrono>

namespace fmodsi
{
SystemImpl *SystemImpl::live = nullptr;

double SystemImpl::clockSeconds() const
{
  // Loopback time advances with the rendered frames, so it does not depend on how fast the program
  // runs.
  if (loopback)
    return double(renderedFrames) / LOOPBACK_RATE;
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool SystemImpl::voicePlaying(const Voice &v) const
{
  if (!v.serial)
    return false;
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  // A source that has not started counts only while its voice is paused. A stream that ran dry but
  // has not ended still counts, otherwise its voice would be taken for finished before pump_stream
  // could restart it.
  return state == AL_PLAYING || state == AL_PAUSED || (state == AL_INITIAL && v.paused) || (v.stream && !v.streamEnded);
}

// Looks up by serial, not by slot: after a voice is reused, the old handle gives null and
// FMOD_ERR_INVALID_HANDLE instead of the new sound. why may be null.
Voice *SystemImpl::voiceOf(const FMOD::Channel *channel, FMOD_RESULT *why)
{
  auto it = voiceBySerial.find(channel_serial(channel));
  if (it == voiceBySerial.end())
  {
    if (why)
      *why = FMOD_ERR_INVALID_HANDLE;
    return nullptr;
  }
  return &voices[it->second];
}

// Frees a voice and invalidates its handle. Serial 0 marks a free voice, so a second call does
// nothing. The OpenAL source survives the reset for the next sound to use.
void SystemImpl::finishVoice(Voice &v)
{
  if (!v.serial)
    return;
  if (v.stream)
    close_stream(v);
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  voiceBySerial.erase(v.serial);
  if (v.sound)
    v.sound->playing--;
  ALuint source = v.source;
  v = Voice();
  v.source = source;
}

void SystemImpl::applyGain(Voice &v) { alSourcef(v.source, AL_GAIN, v.volume * v.extraGain); }

void SystemImpl::applyPosition(Voice &v)
{
  ALfloat p[3], u[3];
  to_al(v.pos, p);
  to_al(v.vel, u);
  alSourcefv(v.source, AL_POSITION, p);
  alSourcefv(v.source, AL_VELOCITY, u);
}

// Takes the first voice that is not playing, else steals one, and sets it up from the sound.
// channel and voice are optional outputs.
FMOD_RESULT SystemImpl::play(SoundImpl *sound, bool paused, FMOD::Channel **channel, Voice **voice)
{
  if (!sound->buffer && !sound->streamed)
    return FMOD_ERR_BADCOMMAND; // open-only streams hold no samples
  Voice *pick = nullptr;
  for (Voice &v : voices)
    if (!voicePlaying(v))
    {
      // The voice may have ended since the last update and still hold its sound and serial.
      finishVoice(v);
      pick = &v;
      break;
    }
  // A larger number means less important. Among priority 128 with order 3, 200 with order 9 and
  // 200 with order 7, the last is taken. Voices below 128 are not stolen, so the call can fail
  // with every voice busy.
  if (!pick) // the least important voice at or below the default priority, oldest first
    for (Voice &v : voices)
      if (v.priority >= 128 && (!pick || v.priority > pick->priority || (v.priority == pick->priority && v.order < pick->order)))
        pick = &v;
  if (!pick)
    return FMOD_ERR_CHANNEL_ALLOC;
  finishVoice(*pick);
  Voice &v = *pick;
  if (!v.source)
  {
    // Clears any earlier error, so that the check below sees the result of alGenSources alone.
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR)
    {
      v.source = 0;
      return FMOD_ERR_CHANNEL_ALLOC;
    }
  }
  v.serial = nextSerial++;
  v.order = ++playOrder;
  v.sound = sound;
  v.mode = sound->mode;
  v.paused = paused;
  v.loopCount = (v.mode & FMOD_LOOP_NORMAL) ? -1 : 0;
  sound->playing++;
  voiceBySerial[v.serial] = int(pick - voices.data());
  if (sound->streamed)
  {
    // Fills the first buffer at once, so v.sound, v.mode and v.loopCount must be set by now.
    start_stream(v);
    alSourcei(v.source, AL_LOOPING, AL_FALSE); // the decoder loops
  }
  else
  {
    alSourceQueueBuffers(v.source, 1, &sound->buffer);
    alSourcei(v.source, AL_LOOPING, v.loopCount < 0 ? AL_TRUE : AL_FALSE);
  }
  // Without FMOD_3D the position is relative to the listener and the rolloff is zero, so distance
  // does not change the level.
  bool positional = (v.mode & FMOD_3D) != 0;
  alSourcei(v.source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
  alSourcef(v.source, AL_ROLLOFF_FACTOR, positional ? 1.0f : 0.0f);
  alSourcef(v.source, AL_REFERENCE_DISTANCE, 1.0f);
  alSourcef(v.source, AL_MAX_DISTANCE, 10000.0f);
  alSourcef(v.source, AL_PITCH, 1.0f);
  applyPosition(v);
  applyGain(v);
  setReverbSend(v);
  if (!paused)
    alSourcePlay(v.source);
  if (channel)
    *channel = channel_handle(v.serial);
  if (voice)
    *voice = &v;
  return FMOD_OK;
}

void SystemImpl::shutdown()
{
  // Voices go first because they point at sounds and keep their buffers attached; sources go
  // before the output is closed.
  for (Voice &v : voices)
    finishVoice(v);
  // The loop ends because releaseSound takes the sound out of the list.
  while (!sounds.empty())
    releaseSound(sounds.back());
  for (Voice &v : voices)
    if (v.source)
      alDeleteSources(1, &v.source);
  voices.clear();
  close_output(*this);
  initialised = false;
  if (live == this)
    live = nullptr;
}
} // namespace fmodsi

using fmodsi::SystemImpl;

FMOD_RESULT FMOD::System_Create(System **system)
{
  if (!system)
    return FMOD_ERR_INVALID_PARAM;
  *system = new SystemImpl;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::init(int maxchannels, FMOD_INITFLAGS, void *)
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (s.initialised)
    return FMOD_ERR_INITIALIZED;
  if (maxchannels < 1 || maxchannels > 4093)
    return FMOD_ERR_INVALID_PARAM;
  if (SystemImpl::live)
    return FMOD_ERR_OUTPUT_INIT; // one output at a time
  if (FMOD_RESULT r = fmodsi::open_output(s))
    return r;
  s.maxChannels = maxchannels;
  // play hands out pointers into this vector and voiceBySerial holds its indices, so it must not
  // be resized while voices are in use.
  s.voices.assign(maxchannels, fmodsi::Voice());
  s.initialised = true;
  SystemImpl::live = &s;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::close()
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (s.initialised)
    s.shutdown();
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::release()
{
  // Does nothing on a system that was not initialised, so release works in either state.
  close();
  delete static_cast<SystemImpl *>(this);
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::update()
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (!s.initialised)
    return FMOD_ERR_UNINITIALIZED;
  fmodsi::advance_silent_output(s);
  for (fmodsi::Voice &v : s.voices)
  {
    if (!v.serial)
      continue;
    // Refilling comes before the playing check, so a stream that ran dry is restarted rather than
    // finished.
    if (v.stream)
      fmodsi::pump_stream(v);
    if (!s.voicePlaying(v))
    {
      s.finishVoice(v);
      continue;
    }
    // A new link of a chained stream brings its own tags.
    fmodsi::SoundImpl &sound = *v.sound;
    // The front of the queue is the buffer being heard, so the tags change when the new link
    // plays, not when it is decoded.
    if (v.stream && !v.queued.empty() && v.queued.front().second != sound.currentLink)
      sound.setLink(v.queued.front().second);
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getVersion(unsigned int *version)
{
  if (!version)
    return FMOD_ERR_INVALID_PARAM;
  *version = fmodsi::reported_version ? fmodsi::reported_version : FMOD_VERSION;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::createSound(const char *name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO *, Sound **sound)
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (!sound || !name)
    return FMOD_ERR_INVALID_PARAM;
  *sound = nullptr;
  if (!s.initialised)
    return FMOD_ERR_UNINITIALIZED;
  auto *made = new fmodsi::SoundImpl;
  made->name = name;
  made->mode = mode;
  if (FMOD_RESULT r = fmodsi::open_sound_file(name, mode, *made))
  {
    delete made;
    return r;
  }
  s.sounds.push_back(made);
  *sound = made;
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::createStream(const char *name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO *exinfo, Sound **sound)
{
  return createSound(name, mode | FMOD_CREATESTREAM, exinfo, sound);
}

FMOD_RESULT FMOD::System::playSound(FMOD_CHANNELINDEX channelid, Sound *sound, bool paused, Channel **channel)
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (channel)
    *channel = nullptr;
  if (!sound || channelid != FMOD_CHANNEL_FREE)
    return FMOD_ERR_INVALID_PARAM;
  if (!s.initialised)
    return FMOD_ERR_UNINITIALIZED;
  return s.play(static_cast<fmodsi::SoundImpl *>(sound), paused, channel, nullptr);
}

FMOD_RESULT FMOD::System::set3DListenerAttributes(int listener, const FMOD_VECTOR *pos, const FMOD_VECTOR *vel,
  const FMOD_VECTOR *forward, const FMOD_VECTOR *up)
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (listener != 0)
    return FMOD_ERR_INVALID_PARAM;
  if (!s.initialised)
    return FMOD_ERR_UNINITIALIZED;
  ALfloat v[6];
  if (pos)
  {
    fmodsi::to_al(*pos, v);
    alListenerfv(AL_POSITION, v);
  }
  if (vel)
  {
    fmodsi::to_al(*vel, v);
    alListenerfv(AL_VELOCITY, v);
  }
  // OpenAL takes the orientation as six floats, forward then up, so one vector without the other
  // is ignored.
  if (forward && up)
  {
    fmodsi::to_al(*forward, v);
    fmodsi::to_al(*up, v + 3);
    alListenerfv(AL_ORIENTATION, v);
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::System::getChannelsPlaying(int *channels)
{
  SystemImpl &s = static_cast<SystemImpl &>(*this);
  if (!channels)
    return FMOD_ERR_INVALID_PARAM;
  *channels = 0;
  // Asks OpenAL for each voice's state, so a voice that ended is left out even before update frees
  // it; paused voices count.
  for (const fmodsi::Voice &v : s.voices)
    *channels += s.voicePlaying(v) ? 1 : 0;
  return FMOD_OK;
}
