// The four effect families and their creation on a joystick.
#include "joyEffect.h"
#include <math.h>

namespace hid
{
LONG ff_signed(float v) { return v <= -1.f ? -10000 : (v >= 1.f ? 10000 : LONG(v * 10000.f)); }
DWORD ff_unsigned(float v) { return v <= 0.f ? 0 : (v >= 1.f ? 10000 : DWORD(v * 10000.f)); }
DWORD ff_period(float seconds) { return seconds > 0.f ? DWORD(seconds * 1000000.f) : 1; }
LONG ff_angle(float radians) { return LONG(radians * 180.f / float(M_PI) * 100.f); }

void fill_effect_params(EffectParams &p, const JoystickDevice &device, const JoyFfDescription &d)
{
  static const DWORD coordinate_flags[] = {0, DIEFF_POLAR, DIEFF_SPHERICAL, DIEFF_CARTESIAN};
  for (int i = 0; i < d.axisCount; i++)
  {
    p.axes[i] = DWORD(device.axisOffset(d.axes[i]));
    if (d.coordinates == 3)
      p.directions[i] = LONG(d.directions[i] * 10000.f);
    else if (d.coordinates == 2)
      p.directions[i] = ff_angle(d.directions[i]);
  }
  if (d.coordinates == 1)
  {
    p.directions[0] = ff_angle(d.directions[0]);
    p.directions[1] = 0;
  }
  DIEFFECT &e = p.effect;
  e.dwSize = sizeof(DIEFFECT);
  e.dwFlags = DIEFF_OBJECTOFFSETS | coordinate_flags[d.coordinates];
  e.dwDuration = d.duration > 0.f ? DWORD(d.duration * 1000000.f) : INFINITE;
  e.dwSamplePeriod = 0;
  e.dwGain = 10000;
  e.dwTriggerButton = DIEB_NOTRIGGER;
  e.dwTriggerRepeatInterval = 0;
  e.cAxes = DWORD(d.axisCount);
  e.rgdwAxes = p.axes;
  e.rglDirection = p.directions;
  e.lpEnvelope = nullptr;
  e.dwStartDelay = 0;
}

namespace
{
class Condition final : public FfEffect<IJoyFfCondition, DICONDITION>
{
public:
  Condition(JoystickDevice &d, int k) : FfEffect(d, DICONDITION{0, 0, 0, 0, 0, 10000}), kind(k) {}
  int getKind() override { return kind; }
  void setOffset(float v) override { specific.lOffset = ff_signed(v); }
  void setCoefficient(bool negative, float v) override
  {
    (negative ? specific.lNegativeCoefficient : specific.lPositiveCoefficient) = ff_signed(v);
  }
  void setSaturation(bool positive, float v) override
  {
    (positive ? specific.dwPositiveSaturation : specific.dwNegativeSaturation) = ff_unsigned(v);
  }
  void setDeadBand(float v) override { specific.lDeadBand = LONG(ff_unsigned(v)); }

private:
  int kind;
};

class ConstantForce final : public FfEffect<IJoyFfConstantForce, DICONSTANTFORCE>
{
public:
  ConstantForce(JoystickDevice &d, float magnitude) : FfEffect(d, DICONSTANTFORCE{ff_signed(magnitude)}) {}
  void setMagnitude(float v) override { specific.lMagnitude = ff_signed(v); }
};

class Periodic final : public FfEffect<IJoyFfPeriodic, DIPERIODIC>
{
public:
  Periodic(JoystickDevice &d, int k) : FfEffect(d, DIPERIODIC{0, 0, 0, 1000}), kind(k) {}
  int getKind() override { return kind; }
  void setMagnitude(float v) override { specific.dwMagnitude = ff_unsigned(v); }
  void setOffset(float v) override { specific.lOffset = ff_signed(v); }
  void setPeriod(float seconds) override { specific.dwPeriod = ff_period(seconds); }
  void setPhase(float radians) override { specific.dwPhase = DWORD(ff_angle(radians)); }

private:
  int kind;
};

class RampForce final : public FfEffect<IJoyFfRampForce, DIRAMPFORCE>
{
public:
  RampForce(JoystickDevice &d, float start, float end) : FfEffect(d, DIRAMPFORCE{ff_signed(start), ff_signed(end)}) {}
  void setStart(float v) override { specific.lStart = ff_signed(v); }
  void setEnd(float v) override { specific.lEnd = ff_signed(v); }
};

// The effect made and listed on the device, or null (and nothing kept).
template <class E>
E *listed(JoystickDevice &device, E *effect, REFGUID guid, const JoyFfDescription &desc)
{
  if (!effect->make(guid, desc))
  {
    delete effect;
    return nullptr;
  }
  device.addEffect(effect);
  return effect;
}
} // namespace

IJoyFfCondition *JoystickDevice::createConditionEffect(int kind, const JoyFfDescription &desc)
{
  static const GUID *const guids[] = {&GUID_Friction, &GUID_Damper, &GUID_Inertia, &GUID_Spring};
  if (!validDescription(desc) || kind < 1 || kind > 4)
    return nullptr;
  return listed(*this, new Condition(*this, kind), *guids[kind - 1], desc);
}

IJoyFfConstantForce *JoystickDevice::createConstantForce(const JoyFfDescription &desc, float magnitude)
{
  return validDescription(desc) ? listed(*this, new ConstantForce(*this, magnitude), GUID_ConstantForce, desc) : nullptr;
}

IJoyFfPeriodic *JoystickDevice::createPeriodicEffect(int kind, const JoyFfDescription &desc)
{
  static const GUID *const guids[] = {&GUID_Square, &GUID_Sine, &GUID_Triangle, &GUID_SawtoothUp, &GUID_SawtoothDown};
  if (!validDescription(desc) || kind < 1 || kind > 5)
    return nullptr;
  return listed(*this, new Periodic(*this, kind), *guids[kind - 1], desc);
}

IJoyFfRampForce *JoystickDevice::createRampForce(const JoyFfDescription &desc, float start, float end)
{
  return validDescription(desc) ? listed(*this, new RampForce(*this, start, end), GUID_RampForce, desc) : nullptr;
}
} // namespace hid
