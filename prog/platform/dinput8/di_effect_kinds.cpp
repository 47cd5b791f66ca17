/*
 * Turns DirectInput force-feedback effects into SDL haptic effects. A fixed table links an
 * effect's GUID to its family and to the SDL types that can play it. A caller looks the kind up,
 * picks a type the motor supports, and has the stored parameters translated for that type. The SDL
 * type, not the kind, decides which structure is filled, so a ramp may come out as a constant
 * force or a plain rumble.
 */
#include "di_effect_kinds.h"

#include <algorithm>
#include <cmath>

namespace
{
// SDL 2 has no square wave; sine is its nearest shape. A pad without wave shapes still rumbles.
const std::vector<EffectKind> kinds = {
  {&GUID_ConstantForce, EffectFamily::Constant, "Constant Force", {SDL_HAPTIC_CONSTANT, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_RampForce, EffectFamily::Ramp, "Ramp Force", {SDL_HAPTIC_RAMP, SDL_HAPTIC_CONSTANT, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_Square, EffectFamily::Periodic, "Square", {SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_Sine, EffectFamily::Periodic, "Sine", {SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_Triangle, EffectFamily::Periodic, "Triangle", {SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SINE, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_SawtoothUp, EffectFamily::Periodic, "Sawtooth Up",
   {SDL_HAPTIC_SAWTOOTHUP, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SINE, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_SawtoothDown, EffectFamily::Periodic, "Sawtooth Down",
   {SDL_HAPTIC_SAWTOOTHDOWN, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SINE, SDL_HAPTIC_LEFTRIGHT}},
  {&GUID_Spring, EffectFamily::Condition, "Spring", {SDL_HAPTIC_SPRING}},
  {&GUID_Damper, EffectFamily::Condition, "Damper", {SDL_HAPTIC_DAMPER, SDL_HAPTIC_FRICTION}},
  {&GUID_Inertia, EffectFamily::Condition, "Inertia", {SDL_HAPTIC_INERTIA, SDL_HAPTIC_DAMPER}},
  {&GUID_Friction, EffectFamily::Condition, "Friction", {SDL_HAPTIC_FRICTION, SDL_HAPTIC_DAMPER}},
};

// Clamps to -10000..10000 before applying the gain, so an oversized force can't wrap in the 16-bit
// result. A value of 5000 at gain 5000 gives 0.25 * 32767, rounded to 8192.
Sint16 to_signed(long value, DWORD gain)
{
  double v = std::clamp(double(value) / 10000.0, -1.0, 1.0) * (gain / 10000.0);
  return Sint16(std::lround(v * 32767));
}

// Unsigned input still tops out at 32767, the scale SDL uses for envelope levels and periodic
// magnitudes.
Uint16 to_level(DWORD value, DWORD gain)
{
  double v = std::clamp(double(value) / 10000.0, 0.0, 1.0) * (gain / 10000.0);
  return Uint16(std::lround(v * 32767));
}

// Full 16-bit scale for saturations, dead bands and rumble strength: 10000 becomes 65535. No gain
// is applied here.
Uint16 to_unsigned16(DWORD value)
{
  return Uint16(std::lround(std::clamp(double(value) / 10000.0, 0.0, 1.0) * 65535));
}

// Rounds up, so a short time doesn't vanish: 1 microsecond gives 1 ms, 1500 give 2.
Uint32 to_ms(DWORD micro)
{
  return micro == INFINITE ? SDL_HAPTIC_INFINITY : (micro + 999) / 1000;
}

// For SDL's 16-bit time fields: 70,000,000 microseconds would be 70000 ms and is capped at 65535,
// which also stands for INFINITE.
Uint16 to_ms16(DWORD micro)
{
  return Uint16(std::clamp<DWORD>(micro == INFINITE ? 0xFFFF : (micro + 999) / 1000, 0, 0xFFFF));
}

SDL_HapticDirection direction(const EffectParams &p)
{
  SDL_HapticDirection d{};
  d.type = p.coordinates == DIEFF_POLAR ? SDL_HAPTIC_POLAR
           : p.coordinates == DIEFF_SPHERICAL ? SDL_HAPTIC_SPHERICAL
                                              : SDL_HAPTIC_CARTESIAN;
  for (size_t i = 0; i < p.directions.size() && i < 3; i++)
    d.dir[i] = p.directions[i];
  // An all-zero Cartesian vector points nowhere, so it is replaced, as is a missing direction list
  // in any coordinate system. Zeros in polar or spherical form are kept, being valid angles.
  if (p.directions.empty() || (d.type == SDL_HAPTIC_CARTESIAN && !d.dir[0] && !d.dir[1] && !d.dir[2]))
  {
    d.type = SDL_HAPTIC_CARTESIAN;  // a one-axis effect pushes along its axis
    d.dir[0] = 1;
  }
  return d;
}

// Copies the bytes out instead of casting, since the buffer promises no alignment for T. A block
// that isn't wholly present comes back zeroed.
template <typename T>
T specific_at(const EffectParams &p, size_t index)
{
  T value{};
  if ((index + 1) * sizeof(T) <= p.specific.size())
    std::memcpy(&value, p.specific.data() + index * sizeof(T), sizeof(T));
  return value;
}

// The strength an effect of the family pulls with, for motors that only rumble.
DWORD family_strength(EffectFamily family, const EffectParams &p)
{
  switch (family)
  {
  case EffectFamily::Constant: return DWORD(std::labs(specific_at<DICONSTANTFORCE>(p, 0).lMagnitude));
  // A ramp counts by its stronger end: -3000 to 8000 gives 8000.
  case EffectFamily::Ramp: {
    auto r = specific_at<DIRAMPFORCE>(p, 0);
    return DWORD(std::max(std::labs(r.lStart), std::labs(r.lEnd)));
  }
  case EffectFamily::Periodic: return specific_at<DIPERIODIC>(p, 0).dwMagnitude;
  case EffectFamily::Condition: return 0;
  }
  return 0;
}

template <typename Sdl>
void fill_common(Sdl &e, const EffectParams &p)
{
  e.direction = direction(p);
  e.length = to_ms(p.duration);
  e.delay = to_ms16(p.startDelay);
  // SDL takes 0 as no trigger, so instances move up by one: -1 becomes 0 and button 0 becomes 1.
  e.button = Uint16(p.triggerButton >= 0 ? p.triggerButton + 1 : 0);
  e.interval = to_ms16(p.triggerRepeat);
}

template <typename Sdl>
void fill_envelope(Sdl &e, const EffectParams &p)
{
  if (!p.envelope)
    return;
  e.attack_length = to_ms16(p.envelope->dwAttackTime);
  e.attack_level = to_level(p.envelope->dwAttackLevel, p.gain);
  e.fade_length = to_ms16(p.envelope->dwFadeTime);
  e.fade_level = to_level(p.envelope->dwFadeLevel, p.gain);
}
} // namespace

const EffectKind *effect_kind(const GUID &guid)
{
  for (const EffectKind &k : kinds)
    if (*k.guid == guid)
      return &k;
  return nullptr;
}

const std::vector<EffectKind> &effect_kinds()
{
  return kinds;
}

// The table's order decides, not the order of the bits: a ramp on a motor with constant and
// left/right support plays as constant. Unused slots are zero and are skipped.
uint16_t sdl_type_for(const EffectKind &kind, unsigned supported)
{
  for (uint16_t type : kind.sdlTypes)
    if (type && (supported & type))
      return type;
  return 0;
}

DWORD family_type(EffectFamily family)
{
  switch (family)
  {
  case EffectFamily::Constant: return DIEFT_CONSTANTFORCE;
  case EffectFamily::Ramp: return DIEFT_RAMPFORCE;
  case EffectFamily::Periodic: return DIEFT_PERIODIC;
  case EffectFamily::Condition: return DIEFT_CONDITION;
  }
  return 0;
}

DWORD family_params_size(EffectFamily family)
{
  switch (family)
  {
  case EffectFamily::Constant: return sizeof(DICONSTANTFORCE);
  case EffectFamily::Ramp: return sizeof(DIRAMPFORCE);
  case EffectFamily::Periodic: return sizeof(DIPERIODIC);
  case EffectFamily::Condition: return sizeof(DICONDITION);
  }
  return 0;
}

bool translate_effect(const EffectKind &kind, uint16_t sdlType, const EffectParams &p, SDL_HapticEffect &out)
{
  // Returns before out is touched, so a refused effect leaves the caller's structure as it was.
  if (p.axes.empty() || p.specific.empty())
    return false;
  out = {};
  out.type = sdlType;
  switch (sdlType)
  {
  case SDL_HAPTIC_LEFTRIGHT: {
    // SDL's left/right effect has just a length and two magnitudes, so direction, delay, trigger
    // and envelope are dropped. A constant force of 10000 at gain 5000 gives 32768 on both motors.
    Uint16 strength = Uint16(std::min<long>(65535, std::lround(to_unsigned16(family_strength(kind.family, p)) *
                                                                (p.gain / 10000.0))));
    out.leftright.length = p.duration == INFINITE ? SDL_HAPTIC_INFINITY : to_ms(p.duration);
    out.leftright.large_magnitude = strength;
    out.leftright.small_magnitude = strength;
    return true;
  }
  case SDL_HAPTIC_CONSTANT: {
    fill_common(out.constant, p);
    fill_envelope(out.constant, p);
    if (kind.family == EffectFamily::Ramp)
    {
      auto r = specific_at<DIRAMPFORCE>(p, 0);
      // From -2000 to 6000 the mean is 2000, which at full gain gives level 6553.
      out.constant.level = to_signed((long(r.lStart) + r.lEnd) / 2, p.gain);  // the ramp's mean force
    }
    else
      out.constant.level = to_signed(specific_at<DICONSTANTFORCE>(p, 0).lMagnitude, p.gain);
    return true;
  }
  case SDL_HAPTIC_RAMP: {
    fill_common(out.ramp, p);
    fill_envelope(out.ramp, p);
    auto r = specific_at<DIRAMPFORCE>(p, 0);
    out.ramp.start = to_signed(r.lStart, p.gain);
    out.ramp.end = to_signed(r.lEnd, p.gain);
    return true;
  }
  case SDL_HAPTIC_SINE:
  case SDL_HAPTIC_TRIANGLE:
  case SDL_HAPTIC_SAWTOOTHUP:
  case SDL_HAPTIC_SAWTOOTHDOWN: {
    fill_common(out.periodic, p);
    fill_envelope(out.periodic, p);
    auto w = specific_at<DIPERIODIC>(p, 0);
    out.periodic.magnitude = Sint16(to_level(w.dwMagnitude, p.gain));
    out.periodic.offset = to_signed(w.lOffset, p.gain);
    // Both sides count hundredths of a degree; whole turns are removed to fit 16 bits, so 45000
    // becomes 9000.
    out.periodic.phase = Uint16(w.dwPhase % 36000);
    // A period of 0 is raised to 1 ms, so the wave has a cycle length.
    out.periodic.period = std::max<Uint16>(1, to_ms16(w.dwPeriod));
    return true;
  }
  default: {
    // Conditions: one block for every axis, or one per axis.
    SDL_HapticCondition &c = out.condition;
    c.type = sdlType;
    c.direction = direction(p);
    c.length = to_ms(p.duration);
    c.delay = to_ms16(p.startDelay);
    c.button = Uint16(p.triggerButton >= 0 ? p.triggerButton + 1 : 0);
    c.interval = to_ms16(p.triggerRepeat);
    size_t blocks = p.specific.size() / sizeof(DICONDITION);
    for (size_t axis = 0; axis < p.axes.size() && axis < 3; axis++)
    {
      // With a single block, index 0 is reused for each axis. With two blocks and three axes, the
      // third axis reads a zeroed block.
      auto k = specific_at<DICONDITION>(p, blocks > 1 ? axis : 0);
      c.right_sat[axis] = to_unsigned16(k.dwPositiveSaturation);
      c.left_sat[axis] = to_unsigned16(k.dwNegativeSaturation);
      c.right_coeff[axis] = to_signed(k.lPositiveCoefficient, p.gain);
      c.left_coeff[axis] = to_signed(k.lNegativeCoefficient, p.gain);
      c.deadband[axis] = to_unsigned16(DWORD(std::max<LONG>(0, k.lDeadBand)));
      // The centre is a position, not a force, so it is converted at full gain; the effect's gain
      // scales just the coefficients.
      c.center[axis] = to_signed(k.lOffset, 10000);
    }
    return true;
  }
  }
}
