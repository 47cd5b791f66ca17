/*
 * Opens the OpenAL device or loopback, makes its context current and sets up one EFX effect and
 * slot shared by the voices. open_output must come first, since the other functions work on the
 * handles it leaves in SystemImpl. If no device opens, a loopback stands in, and
 * advance_silent_output has to be called regularly to keep it moving. apply_reverb changes the
 * shared effect and then reroutes each voice that has a source. close_output undoes everything and
 * also cleans up after a half-finished open.
 */
#define AL_ALEXT_PROTOTYPES
#include "output.h"
#include <AL/alext.h>
#include <AL/efx.h>
#include <algorithm>
#include <cmath>
#include <stdio.h>

namespace fmodsi
{
bool want_loopback = false;
unsigned reported_version = 0;

namespace
{
bool make_context(SystemImpl &s, const ALCint *attrs)
{
  s.context = alcCreateContext(s.device, attrs);
  return s.context && alcMakeContextCurrent(s.context);
}

void open_reverb(SystemImpl &s)
{
  if (!alcIsExtensionPresent(s.device, "ALC_EXT_EFX"))
    return;
  // Clears any older error, so that the check below speaks only for the calls in between.
  alGetError();
  alGenEffects(1, &s.reverbEffect);
  alEffecti(s.reverbEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  alGenAuxiliaryEffectSlots(1, &s.reverbSlot);
  s.efx = alGetError() == AL_NO_ERROR;
}

// Millibels are hundredths of a decibel: 0 gives 1.0, -2000 (-20 dB) gives 0.1.
float mb_to_gain(int millibels) { return powf(10.0f, float(millibels) / 2000.0f); }
// NaN and infinity become the lower bound. OpenAL rejects a value outside a property's range and
// keeps the old one, so each property is clamped to its range first.
float clampf(float v, float lo, float hi) { return std::isfinite(v) ? std::min(hi, std::max(lo, v)) : lo; }

bool open_loopback(SystemImpl &s)
{
  s.device = alcLoopbackOpenDeviceSOFT(nullptr);
  // Stereo float is what render hands out. One auxiliary send per source is enough, as the reverb
  // is the only effect.
  ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY,
    LOOPBACK_RATE, ALC_MAX_AUXILIARY_SENDS, 1, 0};
  if (s.device && make_context(s, attrs))
    return true;
  // The device may have opened while the context failed; this closes it and leaves the fields null
  // for another try.
  close_output(s);
  return false;
}

bool open_device(SystemImpl &s)
{
  s.device = alcOpenDevice(nullptr);
  ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
  if (s.device && make_context(s, attrs))
    return true;
  close_output(s);
  return false;
}
} // namespace

FMOD_RESULT open_output(SystemImpl &s)
{
  s.loopback = want_loopback;
  s.silent = false;
  if (s.loopback ? !open_loopback(s) : !open_device(s))
  {
    // Like FMOD's own choice of output, a machine without a sound device plays on with no sound: a
    // loopback whose mix nobody hears, kept at the clock's pace so that sounds still end.
    if (s.loopback || !open_loopback(s))
      return FMOD_ERR_OUTPUT_INIT;
    fprintf(stderr, "FMOD: no sound device could be opened; sound is off\n");
    s.silent = true;
    // Starts the clock here, so that the first advance does not mix the time before the output
    // existed.
    s.silentClock = s.clockSeconds();
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  open_reverb(s);
  return FMOD_OK;
}

void advance_silent_output(SystemImpl &s)
{
  if (!s.silent)
    return;
  const double now = s.clockSeconds();
  // A long stall is not caught up: its sounds end a little later.
  const double elapsed = std::min(now - s.silentClock, 0.25);
  s.silentClock = now;
  // After a stall of one second elapsed is 0.25, which gives 11025 frames, or 22050 floats in
  // stereo.
  const int frames = int(elapsed * LOOPBACK_RATE);
  if (frames <= 0)
    return;
  s.silentMix.resize(size_t(frames) * 2);
  alcRenderSamplesSOFT(s.device, s.silentMix.data(), frames);
}

void close_output(SystemImpl &s)
{
  if (s.context)
  {
    if (s.efx)
    {
      // The slot goes before the effect, and both before the context they belong to.
      alDeleteAuxiliaryEffectSlots(1, &s.reverbSlot);
      alDeleteEffects(1, &s.reverbEffect);
    }
    // A context should not be current when it is destroyed, and the device can be closed only
    // after its contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  }
  if (s.device)
    alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
  s.efx = false;
  s.reverbOn = false;
  s.silent = false;
}

void apply_reverb(SystemImpl &s, const FMOD_REVERB_PROPERTIES *p)
{
  if (!s.efx)
    return;
  ALuint e = s.reverbEffect;
  if (p)
  {
    // Density comes as a percentage, while OpenAL wants 0 to 1.
    alEffectf(e, AL_EAXREVERB_DENSITY, clampf(p->Density / 100.0f, 0, 1));
    alEffectf(e, AL_EAXREVERB_DIFFUSION, clampf(p->EnvDiffusion, 0, 1));
    alEffectf(e, AL_EAXREVERB_GAIN, clampf(mb_to_gain(p->Room), 0, 1));
    alEffectf(e, AL_EAXREVERB_GAINHF, clampf(mb_to_gain(p->RoomHF), 0, 1));
    alEffectf(e, AL_EAXREVERB_GAINLF, clampf(mb_to_gain(p->RoomLF), 0, 1));
    alEffectf(e, AL_EAXREVERB_DECAY_TIME, clampf(p->DecayTime, 0.1f, 20.0f));
    alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, clampf(p->DecayHFRatio, 0.1f, 2.0f));
    alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, clampf(p->DecayLFRatio, 0.1f, 2.0f));
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, clampf(mb_to_gain(p->Reflections), 0, 3.16f));
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, clampf(p->ReflectionsDelay, 0, 0.3f));
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, clampf(mb_to_gain(p->Reverb), 0, 10.0f));
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, clampf(p->ReverbDelay, 0, 0.1f));
    alEffectf(e, AL_EAXREVERB_ECHO_TIME, clampf(p->EchoTime, 0.075f, 0.25f));
    alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, clampf(p->EchoDepth, 0, 1));
    alEffectf(e, AL_EAXREVERB_MODULATION_TIME, clampf(p->ModulationTime, 0.04f, 4.0f));
    alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, clampf(p->ModulationDepth, 0, 1));
    alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, clampf(mb_to_gain(int(p->AirAbsorptionHF)), 0.892f, 1));
    alEffectf(e, AL_EAXREVERB_HFREFERENCE, clampf(p->HFReference, 1000, 20000));
    alEffectf(e, AL_EAXREVERB_LFREFERENCE, clampf(p->LFReference, 20, 1000));
    alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, clampf(p->RoomRolloffFactor, 0, 10));
    // A slot takes a copy of the effect's values when it is attached, so it must be attached again
    // after each change, even when it already holds this effect.
    alAuxiliaryEffectSloti(s.reverbSlot, AL_EFFECTSLOT_EFFECT, ALint(e));
  }
  else
    alAuxiliaryEffectSloti(s.reverbSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
  // Must be set before the loop, because setReverbSend reads it to choose the route.
  s.reverbOn = p != nullptr;
  for (Voice &v : s.voices)
    if (v.source)
      s.setReverbSend(v);
}

void SystemImpl::setReverbSend(Voice &v)
{
  // The flag is kept even without EFX, where it is false, so that it tells what the voice really
  // does.
  v.reverbSend = efx && reverbOn;
  if (!efx)
    return;
  alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, reverbOn ? ALint(reverbSlot) : AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
}
} // namespace fmodsi
