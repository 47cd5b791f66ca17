/*
 * Answers mostly by asking OpenAL itself, so a caller sees what the output really applied and not
 * what the layer meant to apply. Sources, listener and reverb effect are queried afresh on each
 * call. The way in is SystemImpl::live or EventSystemImpl::live; without one the answers are
 * false, zeros or an empty state. use_loopback only stores a wish, which open_output reads when it
 * next opens an output.
 */
#define AL_ALEXT_PROTOTYPES
#include <fmod/fmod_inspect.hpp>
#include "eventLocal.h"
#include "output.h"
#include <AL/alext.h>
#include <AL/efx.h>

using fmodsi::SystemImpl;

namespace
{
// OpenAL is right-handed, so z changes sign: (1, 2, 3) there is (1, 2, -3) to the caller.
FMOD_VECTOR from_al(const ALfloat v[3]) { return {v[0], v[1], -v[2]}; }

bool describe(const fmodsi::Voice &v, fmod_inspect::Voice *out)
{
  SystemImpl *s = SystemImpl::live;
  ALint looping = 0, relative = 0;
  ALfloat gain = 0, pitch = 0, pos[3] = {0, 0, 0};
  alGetSourcei(v.source, AL_LOOPING, &looping);
  alGetSourcei(v.source, AL_SOURCE_RELATIVE, &relative);
  alGetSourcef(v.source, AL_GAIN, &gain);
  alGetSourcef(v.source, AL_PITCH, &pitch);
  alGetSourcefv(v.source, AL_POSITION, pos);
  *out = {s->voicePlaying(v), looping != 0, gain, pitch, from_al(pos), relative != 0, v.reverbSend};
  return true;
}
} // namespace

namespace fmod_inspect
{
void use_loopback(bool on) { fmodsi::want_loopback = on; }

bool render(float *out, int frames)
{
  SystemImpl *s = SystemImpl::live;
  // The silent fallback is a loopback device too, but it leaves loopback false, so render refuses
  // it and its mix stays with advance_silent_output.
  if (!s || !s->loopback || frames < 0)
    return false;
  alcRenderSamplesSOFT(s->device, out, frames);
  s->renderedFrames += uint64_t(frames);
  return true;
}

void set_reported_version(unsigned version) { fmodsi::reported_version = version; }

bool reverb_available() { return SystemImpl::live && SystemImpl::live->efx; }

int max_channels() { return SystemImpl::live ? SystemImpl::live->maxChannels : 0; }

int pending_callbacks()
{
  fmodsi::EventSystemImpl *es = fmodsi::EventSystemImpl::live;
  return es ? int(es->pending.size()) : 0;
}

int voice_count()
{
  SystemImpl *s = SystemImpl::live;
  int count = 0;
  if (s)
    s->getChannelsPlaying(&count);
  return count;
}

bool voice_of(FMOD::Channel *channel, Voice *out)
{
  SystemImpl *s = SystemImpl::live;
  const fmodsi::Voice *v = s ? s->voiceOf(channel) : nullptr;
  return v && describe(*v, out);
}

bool event_voice(FMOD::Event *event, Voice *out)
{
  fmodsi::EventSystemImpl *es = fmodsi::EventSystemImpl::live;
  fmodsi::EventRef ref;
  if (!es || !es->resolve(event, ref) || ref.instance < 0)
    return false;
  // Channels are kept by serial; one that voiceOf no longer finds is skipped, so the answer is the
  // first channel that still has a voice.
  for (uint64_t serial : ref.event->instances[ref.instance].channels)
    if (const fmodsi::Voice *v = es->system->voiceOf(fmodsi::channel_handle(serial)))
      return describe(*v, out);
  return false;
}

void listener(FMOD_VECTOR *pos, FMOD_VECTOR *vel, FMOD_VECTOR *forward, FMOD_VECTOR *up)
{
  ALfloat p[3] = {0, 0, 0}, v[3] = {0, 0, 0}, o[6] = {0, 0, 0, 0, 0, 0};
  if (SystemImpl::live)
  {
    alGetListenerfv(AL_POSITION, p);
    alGetListenerfv(AL_VELOCITY, v);
    // Six floats: the forward vector, then up, hence o + 3 below.
    alGetListenerfv(AL_ORIENTATION, o);
  }
  if (pos)
    *pos = from_al(p);
  if (vel)
    *vel = from_al(v);
  if (forward)
    *forward = from_al(o);
  if (up)
    *up = from_al(o + 3);
}

ReverbState reverb_state()
{
  ReverbState state = {};
  SystemImpl *s = SystemImpl::live;
  if (!s || !s->efx || !s->reverbOn)
    return state;
  state.active = true;
  alGetEffectf(s->reverbEffect, AL_EAXREVERB_DECAY_TIME, &state.decayTime);
  alGetEffectf(s->reverbEffect, AL_EAXREVERB_GAIN, &state.gain);
  alGetEffectf(s->reverbEffect, AL_EAXREVERB_LATE_REVERB_GAIN, &state.lateGain);
  alGetEffectf(s->reverbEffect, AL_EAXREVERB_DENSITY, &state.density);
  alGetEffectf(s->reverbEffect, AL_EAXREVERB_DIFFUSION, &state.diffusion);
  return state;
}
} // namespace fmod_inspect
