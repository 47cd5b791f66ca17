// The force-feedback effect kinds DirectInput names, the SDL haptic effects that play them (the
// nearest one where SDL lacks the kind), and the translation of an effect's parameters into SDL's.
#pragma once

#include <dinput8/mvu_dinput8.h>

#include <SDL_haptic.h>

#include <optional>
#include <vector>

enum class EffectFamily { Constant, Ramp, Periodic, Condition };

struct EffectKind
{
  const GUID *guid;
  EffectFamily family;
  const char *name;
  // SDL effect types in order of preference; the first one the device plays is used.
  uint16_t sdlTypes[4];
};

const EffectKind *effect_kind(const GUID &guid);
const std::vector<EffectKind> &effect_kinds();
// The SDL type that plays the kind on a device with these SDL_HAPTIC_* bits, 0 when none does.
uint16_t sdl_type_for(const EffectKind &kind, unsigned supported);
DWORD family_type(EffectFamily family);
// The size of one type-specific parameter block of the family.
DWORD family_params_size(EffectFamily family);

// An effect's parameters as the application last set them, in DirectInput's units.
struct EffectParams
{
  DWORD duration = INFINITE;
  DWORD samplePeriod = 0;
  DWORD gain = 10000;
  int triggerButton = -1;  // button instance, -1 without trigger
  DWORD triggerRepeat = 0;
  DWORD coordinates = 0;   // DIEFF_CARTESIAN, DIEFF_POLAR or DIEFF_SPHERICAL
  std::vector<int> axes;   // device objects
  std::vector<LONG> directions;
  std::optional<DIENVELOPE> envelope;
  std::vector<BYTE> specific;
  DWORD startDelay = 0;
};

// SDL's form of the effect; false when the parameters are not complete enough to play it.
bool translate_effect(const EffectKind &kind, uint16_t sdlType, const EffectParams &params, SDL_HapticEffect &out);
