/*
 * Implements one force feedback effect: it keeps the application's parameters, translates them to
 * an SDL effect and runs that on the device's haptic. Parameters can be stored without access to
 * the motor; a download then creates the SDL effect and hapticId holds its id, with a negative id
 * meaning not downloaded. Starting downloads on demand, and unloading drops the SDL effect but
 * keeps the parameters for the next time. The public methods that touch parameters or the haptic
 * take the hub's lock, while downloadLocked, stopPlaying, forgetDownload and storeParameters
 * expect it to be held.
 */
#include "di_effect.h"
#include "di_device.h"

#include <cstddef>

namespace
{
std::lock_guard<std::recursive_mutex> hub_lock()
{
  return std::lock_guard<std::recursive_mutex>(Hub::get().mutex);
}

// DIEFFECT has a shorter form that ends just before dwStartDelay, so that member's offset is the
// size of the short form.
constexpr DWORD sizeWithoutDelay = offsetof(DIEFFECT, dwStartDelay);

// Must be true before dwStartDelay is read or written, because a caller's short structure ends
// before it.
bool has_delay(const DIEFFECT &e)
{
  return e.dwSize == sizeof(DIEFFECT);
}
} // namespace

Effect::Effect(Device *owner, const EffectKind &effectKind, uint16_t type)
  : device(owner), kind(effectKind), sdlType(type)
{
  // Keeps the device, and with it the haptic, alive for as long as the effect exists. Release
  // gives this reference back.
  device->AddRef();
}

HRESULT Effect::QueryInterface(REFIID iid, void **object)
{
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (!(iid == IID_IDirectInputEffect))
    return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDirectInputEffect *>(this);
  return S_OK;
}

uint32_t Effect::AddRef()
{
  return ++refs;
}

uint32_t Effect::Release()
{
  uint32_t left = --refs;
  if (left)
    return left;
  // The pointer is saved because the member is gone after the delete. The device is released last:
  // this may be its final reference, and the steps before still use it.
  Device *owner = device;
  {
    auto lock = hub_lock();
    forgetDownload();
    owner->forgetEffect(this);
  }
  delete this;
  owner->Release();
  return 0;
}

HRESULT Effect::GetEffectGuid(GUID *guid)
{
  if (!guid)
    return DIERR_INVALIDPARAM;
  *guid = *kind.guid;
  return DI_OK;
}

HRESULT Effect::storeParameters(const DIEFFECT &e, DWORD flags)
{
  // Changes go into a copy that replaces params only at the end, so input refused halfway leaves
  // the old parameters whole.
  EffectParams next = params;
  if (flags & DIEP_AXES)
  {
    DWORD how = e.dwFlags & DIEFF_OBJECTIDS ? DIPH_BYID : DIPH_BYOFFSET;
    if (e.cAxes == 0 || e.cAxes > 3 || !e.rgdwAxes)
      return DIERR_INVALIDPARAM;
    next.axes.clear();
    for (DWORD i = 0; i < e.cAxes; i++)
    {
      int object = device->findObject(e.rgdwAxes[i], how);
      if (object < 0 || !(device->physical().objects[object].flags & DIDOI_FFACTUATOR))
        return DIERR_INVALIDPARAM;
      // The object's index is stored and not the caller's key, so GetParameters can report the
      // axis by id or by offset, whichever is asked for then.
      next.axes.push_back(object);
    }
  }
  if (flags & DIEP_DIRECTION)
  {
    DWORD coordinates = e.dwFlags & (DIEFF_CARTESIAN | DIEFF_POLAR | DIEFF_SPHERICAL);
    // Directions match the axes given in the same call, or else the stored ones. Setting a
    // direction before there are any axes gives a count of 0 and fails.
    DWORD count = (flags & DIEP_AXES) ? e.cAxes : DWORD(next.axes.size());
    // Exactly one coordinate system must be flagged; two flags together equal none of the three
    // constants and are refused.
    if ((coordinates != DIEFF_CARTESIAN && coordinates != DIEFF_POLAR && coordinates != DIEFF_SPHERICAL) ||
        count == 0 || !e.rglDirection)
      return DIERR_INVALIDPARAM;
    next.coordinates = coordinates;
    next.directions.assign(e.rglDirection, e.rglDirection + count);
  }
  if (flags & DIEP_GAIN)
  {
    if (e.dwGain > 10000)
      return DIERR_INVALIDPARAM;
    next.gain = e.dwGain;
  }
  if (flags & DIEP_TRIGGERBUTTON)
  {
    next.triggerButton = -1;
    if (e.dwTriggerButton != DIEB_NOTRIGGER)
    {
      int object = device->findObject(e.dwTriggerButton, e.dwFlags & DIEFF_OBJECTIDS ? DIPH_BYID : DIPH_BYOFFSET);
      if (object < 0 || device->physical().objects[object].kind != ObjKind::Button)
        return DIERR_INVALIDPARAM;
      next.triggerButton = int(device->physical().objects[object].instance);
    }
  }
  if (flags & DIEP_ENVELOPE)
  {
    // A null lpEnvelope with the flag set removes the stored envelope.
    next.envelope.reset();
    if (e.lpEnvelope)
    {
      if (e.lpEnvelope->dwSize != sizeof(DIENVELOPE))
        return DIERR_INVALIDPARAM;
      next.envelope = *e.lpEnvelope;
    }
  }
  if (flags & DIEP_TYPESPECIFICPARAMS)
  {
    DWORD one = family_params_size(kind.family);
    // A condition may bring one block for all axes or one block per axis. With a 24-byte block and
    // two axes, 24 and 48 bytes are accepted and 36 is not.
    bool perAxis = kind.family == EffectFamily::Condition && e.cbTypeSpecificParams == one * next.axes.size();
    if (!e.lpvTypeSpecificParams || (e.cbTypeSpecificParams != one && !perAxis))
      return DIERR_INVALIDPARAM;
    auto *bytes = static_cast<const BYTE *>(e.lpvTypeSpecificParams);
    next.specific.assign(bytes, bytes + e.cbTypeSpecificParams);
  }
  if (flags & DIEP_DURATION)
    next.duration = e.dwDuration;
  if (flags & DIEP_SAMPLEPERIOD)
    next.samplePeriod = e.dwSamplePeriod;
  if (flags & DIEP_TRIGGERREPEATINTERVAL)
    next.triggerRepeat = e.dwTriggerRepeatInterval;
  if ((flags & DIEP_STARTDELAY) && has_delay(e))
    next.startDelay = e.dwStartDelay;
  params = std::move(next);
  return DI_OK;
}

HRESULT Effect::SetParameters(LPCDIEFFECT effect, DWORD flags)
{
  auto lock = hub_lock();
  if (!effect || (effect->dwSize != sizeof(DIEFFECT) && effect->dwSize != sizeWithoutDelay))
    return DIERR_INVALIDPARAM;
  HRESULT hr = storeParameters(*effect, flags);
  if (FAILED(hr))
    return hr;
  // The parameters are already stored here. This return comes before DIEP_START is looked at, so
  // both flags together do not start the effect.
  if (flags & DIEP_NODOWNLOAD)
    return DI_DOWNLOADSKIPPED;
  hr = device->effectAccess();
  if (hr == DIERR_INPUTLOST)
    return hr;
  // Not being acquired, or not exclusively, counts as success, so an application can set up its
  // effects before it acquires the device. Only a lost device is reported as an error.
  if (FAILED(hr))
    return DI_DOWNLOADSKIPPED;
  SDL_HapticEffect sdl;
  if (!translate_effect(kind, sdlType, params, sdl))
    return (flags & DIEP_START) ? DIERR_INCOMPLETEEFFECT : DI_DOWNLOADSKIPPED;
  Haptic &haptic = *device->physical().haptic;
  // A downloaded effect is updated in place and keeps its id; otherwise a new one is created.
  if (hapticId >= 0)
  {
    if (!haptic.update(hapticId, sdl))
      return DIERR_GENERIC;
  }
  else
  {
    hr = downloadLocked();
    if (FAILED(hr))
      return hr;
  }
  if (flags & DIEP_START)
  {
    if (!haptic.run(hapticId, 1))
      return DIERR_GENERIC;
    playing = true;
  }
  return DI_OK;
}

HRESULT Effect::GetParameters(DIEFFECT *effect, DWORD flags)
{
  auto lock = hub_lock();
  if (!effect || (effect->dwSize != sizeof(DIEFFECT) && effect->dwSize != sizeWithoutDelay))
    return DIERR_INVALIDPARAM;
  DIEFFECT &e = *effect;
  if (flags & (DIEP_AXES | DIEP_DIRECTION))
  {
    DWORD n = DWORD(params.axes.size());
    // The caller passes the capacity in cAxes. With 0 passed and two axes stored, it gets 2 back
    // with DIERR_MOREDATA and can call again with large enough arrays.
    if (e.cAxes < n)
    {
      e.cAxes = n;
      return DIERR_MOREDATA;
    }
    e.cAxes = n;
    for (DWORD i = 0; i < n; i++)
    {
      if ((flags & DIEP_AXES) && e.rgdwAxes)
        e.rgdwAxes[i] = device->objectKey(params.axes[i], e.dwFlags & DIEFF_OBJECTIDS);
      // There can be fewer directions than axes when the axes were changed later without new
      // directions; the rest read as 0.
      if ((flags & DIEP_DIRECTION) && e.rglDirection)
        e.rglDirection[i] = i < params.directions.size() ? params.directions[i] : 0;
    }
    // Only the coordinate bits are replaced, so DIEFF_OBJECTIDS and other flags of the caller
    // survive.
    if (flags & DIEP_DIRECTION)
      e.dwFlags = (e.dwFlags & ~DWORD(DIEFF_CARTESIAN | DIEFF_POLAR | DIEFF_SPHERICAL)) | params.coordinates;
  }
  if (flags & DIEP_TYPESPECIFICPARAMS)
  {
    DWORD n = DWORD(params.specific.size());
    if (e.cbTypeSpecificParams < n)
    {
      e.cbTypeSpecificParams = n;
      return DIERR_MOREDATA;
    }
    e.cbTypeSpecificParams = n;
    if (n && e.lpvTypeSpecificParams)
      std::memcpy(e.lpvTypeSpecificParams, params.specific.data(), n);
  }
  if (flags & DIEP_ENVELOPE)
  {
    // A null pointer tells the caller that there is no envelope; otherwise the caller's own
    // structure is filled.
    if (!params.envelope)
      e.lpEnvelope = nullptr;
    else if (e.lpEnvelope)
      *e.lpEnvelope = *params.envelope;
  }
  if (flags & DIEP_DURATION)
    e.dwDuration = params.duration;
  if (flags & DIEP_SAMPLEPERIOD)
    e.dwSamplePeriod = params.samplePeriod;
  if (flags & DIEP_GAIN)
    e.dwGain = params.gain;
  if (flags & DIEP_TRIGGERBUTTON)
    e.dwTriggerButton = params.triggerButton < 0 ? DIEB_NOTRIGGER : DWORD(DIJOFS_BUTTON(params.triggerButton));
  if (flags & DIEP_TRIGGERREPEATINTERVAL)
    e.dwTriggerRepeatInterval = params.triggerRepeat;
  if ((flags & DIEP_STARTDELAY) && has_delay(e))
    e.dwStartDelay = params.startDelay;
  return DI_OK;
}

HRESULT Effect::downloadLocked()
{
  HRESULT hr = device->effectAccess();
  if (FAILED(hr))
    return hr;
  // DI_NOEFFECT is a success code, so a repeated download does no harm and creates no second SDL
  // effect.
  if (hapticId >= 0)
    return DI_NOEFFECT;
  SDL_HapticEffect sdl;
  if (!translate_effect(kind, sdlType, params, sdl))
    return DIERR_INCOMPLETEEFFECT;
  // A failed create leaves the id negative, so the effect still counts as not downloaded and a
  // later call can try again.
  hapticId = device->physical().haptic->create(sdl);
  return hapticId >= 0 ? DI_OK : DIERR_DEVICEFULL;
}

HRESULT Effect::Download()
{
  auto lock = hub_lock();
  return downloadLocked();
}

HRESULT Effect::Start(DWORD iterations, DWORD flags)
{
  auto lock = hub_lock();
  if (iterations == 0)
    return DIERR_INVALIDPARAM;
  HRESULT hr = device->effectAccess();
  if (FAILED(hr))
    return hr;
  if (hapticId < 0)
  {
    if (flags & DIES_NODOWNLOAD)
      return DIERR_NOTDOWNLOADED;
    hr = downloadLocked();
    if (FAILED(hr))
      return hr;
  }
  // Solo stops the other effects of this device only, and does so before this one runs.
  if (flags & DIES_SOLO)
    for (Effect *other : device->effectList())
      if (other && other != this)
        other->stopPlaying();
  if (!device->physical().haptic->run(hapticId, iterations == INFINITE ? SDL_HAPTIC_INFINITY : iterations))
    return DIERR_GENERIC;
  playing = true;
  return DI_OK;
}

// Makes no access check, so it also works for cleanup after the acquisition is gone. The flag is
// cleared even when nothing is downloaded.
void Effect::stopPlaying()
{
  if (hapticId >= 0 && playing)
    device->physical().haptic->stop(hapticId);
  playing = false;
}

HRESULT Effect::Stop()
{
  auto lock = hub_lock();
  HRESULT hr = device->effectAccess();
  if (FAILED(hr))
    return hr;
  stopPlaying();
  return DI_OK;
}

HRESULT Effect::GetEffectStatus(DWORD *flags)
{
  auto lock = hub_lock();
  if (!flags)
    return DIERR_INVALIDPARAM;
  *flags = 0;
  if (hapticId < 0)
    return DI_OK;
  int status = device->physical().haptic->status(hapticId);
  // A negative status carries no answer, so the flag from the last start or stop stands. This also
  // notices an effect that ended by itself.
  if (status >= 0)
    playing = status == 1;
  *flags = playing ? DIEGES_PLAYING : 0;
  return DI_OK;
}

void Effect::forgetDownload()
{
  if (hapticId < 0)
    return;
  // The effect is stopped while its id is still valid. Resetting the id afterwards makes the next
  // Start download again.
  stopPlaying();
  device->physical().haptic->destroy(hapticId);
  hapticId = -1;
}

// Needs no acquisition and succeeds even if nothing was downloaded.
HRESULT Effect::Unload()
{
  auto lock = hub_lock();
  forgetDownload();
  return DI_OK;
}
