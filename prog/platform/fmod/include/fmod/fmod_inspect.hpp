// What the stand-in offers tests and headless runs beyond FMOD: a loopback output whose samples are
// rendered on demand, and read-back of what is playing (voices, the listener, the active reverb), all
// in the caller's left-handed world.
#pragma once
#include <fmod/fmod_event.hpp>

namespace fmod_inspect
{
// From the next System::init on: render into memory (stereo float at 44100 Hz) instead of a device.
void use_loopback(bool on);
// Renders frames of the loopback output into out (2 floats a frame); false without a loopback system.
bool render(float *out, int frames);
// Replaces the version getVersion reports (0: the real one).
void set_reported_version(unsigned version);

struct Voice
{
  bool playing;
  bool looping;
  float gain;  // channel volume with category, event and curve factors applied
  float pitch;
  FMOD_VECTOR position; // the left-handed world
  bool relative;        // 2-D (follows the listener)
  bool reverbSend;      // routed to the active reverb
};
int voice_count(); // voices currently playing
int max_channels(); // of the live system; 0 without one
int pending_callbacks(); // event callbacks waiting for the next update
bool voice_of(FMOD::Channel *channel, Voice *out);
// The first voice of an event instance.
bool event_voice(FMOD::Event *event, Voice *out);

void listener(FMOD_VECTOR *pos, FMOD_VECTOR *vel, FMOD_VECTOR *forward, FMOD_VECTOR *up);

struct ReverbState
{
  bool active;
  float decayTime;
  float gain;       // from Room
  float lateGain;   // from Reverb
  float density;    // 0..1
  float diffusion;  // 0..1
};
// Whether the output has the EFX reverb.
bool reverb_available();
// What the output applies (read back from OpenAL): inactive when no reverb is on.
ReverbState reverb_state();
} // namespace fmod_inspect
