// Force-feedback effects of a joystick: the four families over one common implementation.
#pragma once
#include "joystick_local.h"

namespace hid
{
// What a device keeps of its effects.
class JoyEffect
{
public:
  virtual ~JoyEffect() = default;
  virtual void restore() = 0;
};

// The description turned into DirectInput's effect record; kept in the effect it belongs to.
struct EffectParams
{
  DWORD axes[3];
  LONG directions[3];
  DIEFFECT effect;
};
// The description checked by the device beforehand.
void fill_effect_params(EffectParams &p, const JoystickDevice &device, const JoyFfDescription &desc);

template <class Iface, class Specific>
class FfEffect : public Iface, public JoyEffect, public DataHeap
{
public:
  FfEffect(JoystickDevice &d, const Specific &s) : device(d), specific(s) {}
  ~FfEffect() override
  {
    std::lock_guard<std::recursive_mutex> guard(device.effectLock());
    device.removeEffect(this);
    if (effect)
    {
      effect->Unload();
      effect->Release();
    }
  }
  // Creates the DirectInput effect; false when the device refuses it.
  bool make(REFGUID guid, const JoyFfDescription &desc)
  {
    fill_effect_params(params, device, desc);
    params.effect.cbTypeSpecificParams = sizeof(Specific);
    params.effect.lpvTypeSpecificParams = &specific;
    return SUCCEEDED(device.dinput()->CreateEffect(guid, &params.effect, &effect, nullptr));
  }

  void download() override
  {
    std::lock_guard<std::recursive_mutex> guard(device.effectLock());
    retry([&] { return effect->Download(); });
  }
  void start(int iterations, bool solo) override
  {
    std::lock_guard<std::recursive_mutex> guard(device.effectLock());
    restart = iterations == 0;
    startIterations = iterations;
    startSolo = solo;
    DWORD count = iterations < 1 ? INFINITE : DWORD(iterations);
    retry([&] { return effect->Start(count, solo ? DIES_SOLO : 0); });
  }
  bool isPlaying() override
  {
    DWORD status = 0;
    return SUCCEEDED(effect->GetEffectStatus(&status)) && (status & (DIEGES_PLAYING | DIEGES_EMULATED));
  }
  void stop() override
  {
    std::lock_guard<std::recursive_mutex> guard(device.effectLock());
    effect->Stop();
    restart = false;
  }
  void updateParams() override { send(DIEP_TYPESPECIFICPARAMS); }
  void restore() override
  {
    std::lock_guard<std::recursive_mutex> guard(device.effectLock());
    download();
    updateParams();
    if (restart)
      start(startIterations, startSolo);
  }
  void setDirectionPolar(float angle) override
  {
    params.directions[0] = ff_angle(angle);
    params.directions[1] = 0;
    send(DIEP_DIRECTION);
  }
  void setDirectionSpherical(float a, float b, float c) override
  {
    params.directions[0] = ff_angle(a);
    params.directions[1] = ff_angle(b);
    params.directions[2] = ff_angle(c);
    send(DIEP_DIRECTION);
  }
  void setDirectionCartesian(float x, float y, float z) override
  {
    params.directions[0] = LONG(x);
    params.directions[1] = LONG(y);
    params.directions[2] = LONG(z);
    send(DIEP_DIRECTION);
  }

protected:
  void send(DWORD what)
  {
    std::lock_guard<std::recursive_mutex> guard(device.effectLock());
    retry([&] { return effect->SetParameters(&params.effect, what); });
  }
  // A device whose input was lost is acquired and the call tried once more; other errors drop.
  template <class Call>
  void retry(Call call)
  {
    HRESULT hr = call();
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED)
    {
      device.acquire();
      call();
    }
  }

  JoystickDevice &device;
  Specific specific;
  EffectParams params{};
  IDirectInputEffect *effect = nullptr;
  bool restart = false, startSolo = false;
  int startIterations = 1;
};
} // namespace hid
