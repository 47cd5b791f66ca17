// The display information of adapter 0, read once through a Direct3D 9 object.
#include "displayModes.h"
#include <d3d9.h>
#include <stdio.h>

namespace
{
// Gathers what adapter 0 offers: distinct X8R8G8B8 resolutions as text, the anisotropy limit and
// the multisample levels. The first display_info call that gets a Direct3D object does the work,
// and later calls return the same static record until reset_display_info empties it.
IDirect3D9 *create_d3d9() { return Direct3DCreate9(D3D_SDK_VERSION); }

DisplayInfo info;

void enumerate_modes(IDirect3D9 &d3d)
{
  std::vector<D3DDISPLAYMODE> taken;
  const UINT count = d3d.GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  for (UINT i = 0; i < count; i++)
  {
    D3DDISPLAYMODE m{};
    if (d3d.EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m) != D3D_OK || m.Width < 640)
      continue;
    bool seen = false;
    // Direct3D lists a resolution once per refresh rate; only the first of each size is kept.
    for (const D3DDISPLAYMODE &t : taken)
      seen = seen || (t.Width == m.Width && t.Height == m.Height);
    if (seen)
      continue;
    taken.push_back(m);
    char text[32];
    snprintf(text, sizeof(text), "%u x %u", m.Width, m.Height);
    info.modes.push_back(text);
  }
}
} // namespace

IDirect3D9 *(*create_display_adapter)() = create_d3d9;

const DisplayInfo &display_info()
{
  if (info.enumerated)
    return info;
  info.modes.clear();
  IDirect3D9 *d3d = create_display_adapter ? create_display_adapter() : nullptr;
  // enumerated stays false here, so the next call tries again.
  if (!d3d)
    return info;
  D3DCAPS9 caps{};
  info.maxAnisotropy = d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps) == D3D_OK ? int(caps.MaxAnisotropy) : -1;
  enumerate_modes(*d3d);
  for (int level = 2; level <= 16; level++)
    if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DMULTISAMPLE_TYPE(level), nullptr) == D3D_OK)
      info.fsaaLevels.push_back(level);
  d3d->Release();
  info.enumerated = true;
  return info;
}

// References handed out earlier point at this same record and see it emptied.
void reset_display_info() { info = DisplayInfo{}; }
