// A force-feedback effect created on a device: its parameters in DirectInput's terms, and while
// downloaded, the SDL haptic effect that plays it. The device owns the list; the effect holds a
// reference on the device.
#pragma once

#include "di_effect_kinds.h"

#include <atomic>

class Device;

class Effect final : public IDirectInputEffect
{
public:
  Effect(Device *device, const EffectKind &kind, uint16_t sdlType);

  HRESULT QueryInterface(REFIID iid, void **object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  HRESULT GetEffectGuid(GUID *guid) override;
  HRESULT GetParameters(DIEFFECT *effect, DWORD flags) override;
  HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) override;
  HRESULT Start(DWORD iterations, DWORD flags) override;
  HRESULT Stop() override;
  HRESULT GetEffectStatus(DWORD *flags) override;
  HRESULT Download() override;
  HRESULT Unload() override;

  // The device lost its motor (unacquired): the effect must be downloaded again.
  void forgetDownload();
  void stopPlaying();

private:
  ~Effect() = default;
  HRESULT storeParameters(const DIEFFECT &effect, DWORD flags);
  HRESULT downloadLocked();

  std::atomic<uint32_t> refs{1};
  Device *device;
  const EffectKind &kind;
  uint16_t sdlType;
  EffectParams params;
  int hapticId = -1;
  bool playing = false;
};
