/*
 * Handles effects for a whole device: lists the kinds its motor can play, creates Effect objects,
 * and answers the state query and commands that concern all of them. A kind is offered when
 * sdl_type_for finds a type for it in the haptic's supported mask. The device lists its effects by
 * plain pointer while each Effect holds a reference on the device, so a dying effect must take
 * itself off the list through forgetEffect.
 */
#include "di_device.h"
#include "di_effect.h"

#include <algorithm>

namespace
{
// The mutex is recursive because a holder may call an Effect method that locks again, as
// GetForceFeedbackState does with GetEffectStatus.
std::lock_guard<std::recursive_mutex> hub_lock()
{
  return std::lock_guard<std::recursive_mutex>(Hub::get().mutex);
}

void fill_effect_info(const EffectKind &kind, DIEFFECTINFOA &info)
{
  info = {};
  info.dwSize = sizeof(DIEFFECTINFOA);
  info.guid = *kind.guid;
  info.dwEffType = family_type(kind.family) | DIEFT_STARTDELAY |
                   (kind.family == EffectFamily::Condition
                      ? DIEFT_SATURATION | DIEFT_POSNEGCOEFFICIENTS | DIEFT_POSNEGSATURATION | DIEFT_DEADBAND
                      : DIEFT_FFATTACK | DIEFT_FFFADE);
  info.dwStaticParams = DIEP_ALLPARAMS;
  info.dwDynamicParams = DIEP_ALLPARAMS;
  copy_name(info.tszName, kind.name);
}
} // namespace

// Loss is reported ahead of the other errors. The device-wide methods below turn DIERR_NOTACQUIRED
// into DIERR_NOTEXCLUSIVEACQUIRED, while Effect::Start and Effect::Stop pass it on unchanged.
HRESULT Device::effectAccess() const
{
  if (isExclusiveAcquired())
    return DI_OK;
  return lost ? DIERR_INPUTLOST : acquired ? DIERR_NOTEXCLUSIVEACQUIRED : DIERR_NOTACQUIRED;
}

void Device::forgetEffect(Effect *effect)
{
  effects.erase(std::remove(effects.begin(), effects.end(), effect), effects.end());
}

HRESULT Device::CreateEffect(REFGUID guid, LPCDIEFFECT params, LPDIRECTINPUTEFFECT *out, LPUNKNOWN outer)
{
  if (!out)
    return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer)
    return DIERR_NOAGGREGATION;
  Effect *effect = nullptr;
  {
    auto lock = hub_lock();
    if (!phys->haptic)
      return DIERR_UNSUPPORTED;
    const EffectKind *kind = effect_kind(guid);
    if (!kind)
      return DIERR_DEVICENOTREG;
    uint16_t type = sdl_type_for(*kind, phys->haptic->supported());
    if (!type)
      return DIERR_UNSUPPORTED;
    effect = new Effect(this, *kind, type);
    effects.push_back(effect);
  }
  // DI_DOWNLOADSKIPPED is a success code, so an effect created before the device is acquired is
  // still handed out. On a failure the caller's pointer stays null.
  HRESULT hr = params ? effect->SetParameters(params, DIEP_ALLPARAMS) : DI_OK;
  if (FAILED(hr))
  {
    effect->Release();
    return hr;
  }
  *out = effect;
  return hr;
}

HRESULT Device::EnumEffects(LPDIENUMEFFECTSCALLBACKA callback, LPVOID ref, DWORD type)
{
  if (!callback)
    return DIERR_INVALIDPARAM;
  std::vector<DIEFFECTINFOA> list;
  {
    auto lock = hub_lock();
    unsigned supported = phys->haptic ? phys->haptic->supported() : 0;
    for (const EffectKind &kind : effect_kinds())
    {
      DWORD want = DIEFT_GETTYPE(type);
      if (!sdl_type_for(kind, supported) || (want != DIEFT_ALL && want != family_type(kind.family)))
        continue;
      list.emplace_back();
      fill_effect_info(kind, list.back());
    }
  }
  // The callbacks get a finished copy with the lock released, so slow application code does not
  // hold up other threads that need the hub.
  for (const DIEFFECTINFOA &info : list)
    if (callback(&info, ref) == DIENUM_STOP)
      break;
  return DI_OK;
}

HRESULT Device::GetEffectInfo(DIEFFECTINFOA *info, REFGUID guid)
{
  auto lock = hub_lock();
  if (!info || info->dwSize != sizeof(DIEFFECTINFOA))
    return DIERR_INVALIDPARAM;
  const EffectKind *kind = effect_kind(guid);
  if (!kind || !phys->haptic || !sdl_type_for(*kind, phys->haptic->supported()))
    return DIERR_DEVICENOTREG;
  fill_effect_info(*kind, *info);
  return DI_OK;
}

HRESULT Device::GetForceFeedbackState(DWORD *stateFlags)
{
  auto lock = hub_lock();
  if (!stateFlags)
    return DIERR_INVALIDPARAM;
  if (!phys->haptic)
    return DIERR_UNSUPPORTED;
  HRESULT hr = effectAccess();
  if (FAILED(hr))
    return hr == DIERR_NOTACQUIRED ? DIERR_NOTEXCLUSIVEACQUIRED : hr;
  bool any = false;
  for (Effect *e : effects)
  {
    DWORD status = 0;
    e->GetEffectStatus(&status);
    any |= status & DIEGES_PLAYING;
  }
  *stateFlags = DIGFFS_POWERON | (effects.empty() ? DIGFFS_EMPTY : 0) | (any ? 0 : DIGFFS_STOPPED) |
                (paused ? DIGFFS_PAUSED : 0) | (actuatorsOn ? DIGFFS_ACTUATORSON : DIGFFS_ACTUATORSOFF);
  return DI_OK;
}

HRESULT Device::SendForceFeedbackCommand(DWORD command)
{
  auto lock = hub_lock();
  if (!phys->haptic)
    return DIERR_UNSUPPORTED;
  // Exactly one bit may be set: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails. With the upper bound,
  // this leaves only the two actuator commands for the default case below.
  bool single = command && !(command & (command - 1)) && command <= DISFFC_SETACTUATORSOFF;
  if (!single)
    return DIERR_INVALIDPARAM;
  HRESULT hr = effectAccess();
  if (FAILED(hr))
    return hr == DIERR_NOTACQUIRED ? DIERR_NOTEXCLUSIVEACQUIRED : hr;
  Haptic &haptic = *phys->haptic;
  unsigned supported = haptic.supported();
  switch (command)
  {
  case DISFFC_RESET:
    unloadEffects();
    if (supported & SDL_HAPTIC_PAUSE)
      haptic.unpause();
    actuatorsOn = true;
    break;
  case DISFFC_STOPALL:
    // This clears each effect's playing flag, which GetEffectStatus falls back on when the haptic
    // gives no status.
    for (Effect *e : effects)
      e->stopPlaying();
    haptic.stopAll();
    break;
  case DISFFC_PAUSE:
  case DISFFC_CONTINUE:
    if (!(supported & SDL_HAPTIC_PAUSE))
      return DIERR_UNSUPPORTED;
    paused = command == DISFFC_PAUSE;
    paused ? haptic.pause() : haptic.unpause();
    break;
  default:
    // Switching the actuators off is done with a gain of 0. ffGain keeps the application's
    // setting, so switching them on restores it: 7500 is sent as 75.
    actuatorsOn = command == DISFFC_SETACTUATORSON;
    if (supported & SDL_HAPTIC_GAIN)
      haptic.setGain(actuatorsOn ? int(ffGain / 100) : 0);
    break;
  }
  return DI_OK;
}

HRESULT Device::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref, DWORD flags)
{
  if (!callback || flags)
    return DIERR_INVALIDPARAM;
  std::vector<Effect *> list;
  {
    auto lock = hub_lock();
    list = effects;
    // The extra references keep the effects alive if a callback releases one. The loop below runs
    // to its end even after DIENUM_STOP, to give each of them back.
    for (Effect *e : list)
      e->AddRef();
  }
  bool going = true;
  for (Effect *e : list)
  {
    if (going && callback(e, ref) == DIENUM_STOP)
      going = false;
    e->Release();
  }
  return DI_OK;
}
