// The OpenAL output of the system: a device (or a loopback for headless runs) and the EFX reverb slot.
#pragma once
#include "fmod_local.h"

namespace fmodsi
{
constexpr int LOOPBACK_RATE = 44100;
extern bool want_loopback;
extern unsigned reported_version;

// The device, or the loopback when asked for; without a device a silent output (see below).
FMOD_RESULT open_output(SystemImpl &s);
// Mixes, unheard, what the silent output would have played since the last call.
void advance_silent_output(SystemImpl &s);
void close_output(SystemImpl &s);
// Loads the properties into the reverb effect and routes every voice to it; null switches it off.
void apply_reverb(SystemImpl &s, const FMOD_REVERB_PROPERTIES *props);
} // namespace fmodsi
