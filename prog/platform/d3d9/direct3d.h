// The Direct3D object: one adapter (the OpenGL implementation SDL gives us), its modes, format checks and caps.
#pragma once

#include "include/d3d9.h"
#include "refcount.h"

namespace d3d9gl {

class Direct3D9 final : public IDirect3D9, public RefCounted {
public:
  Direct3D9();
  ~Direct3D9() override;
  D3D9GL_REFCOUNT_METHODS

  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9 *identifier) override;
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *displayMode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE multiSample, DWORD *qualityLevels) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthStencilFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, D3D9WindowHandle focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **device) override;

  // What the OpenGL side offers is known once a context exists; until then the platform's usual answer holds.
  void setCompressionAvailable(bool available) { s3tc_ = available; }
  bool compressionAvailable() const { return s3tc_; }

private:
  bool validAdapter(UINT adapter, D3DDEVTYPE type) const { return adapter == 0 && type == D3DDEVTYPE_HAL; }

  bool s3tc_ = true;
};

// The highest sample count the layer offers for multisampled targets.
constexpr UINT kMaxSamples = 4;

// The capability record of the layer's device.
void fill_caps(D3DCAPS9 &caps);

}
