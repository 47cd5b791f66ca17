// The video and processor checks and their boxes.
#include "systemChecks.h"
#include "gameOptions.h"

#include <d3d9.h>
#include <debug/mvu_fatal.h>
#include <localization/mvu_localization.h>
#include <win32/w32_msgBox.h>

namespace
{
const char *localized(const char *key) { return localization_entry_text(find_localization_entry(key)); }
// False until the entry runs the detection, so readers must come after it.
bool sse_on = false;
} // namespace

void detect_cpu_features(const CommandLine &cmd)
{
  __builtin_cpu_init();
  sse_on = sse_option(cmd, __builtin_cpu_supports("sse"));
}

bool cpu_has_sse() { return sse_on; }

bool check_system_requirements()
{
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d)
    return false;
  D3DDISPLAYMODE mode{};
  D3DCAPS9 caps{};
  // The order matters: the device check needs the format the first call fills in, and a failure
  // skips the remaining calls.
  bool ok = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode) == D3D_OK &&
            d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE) == D3D_OK &&
            d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps) == D3D_OK;
  d3d->Release();
  // The low byte is the minor version and the next one the major: 2.0 gives 2 * 256 + 0 = 0x200
  // and passes, 1.4 gives 0x104 and fails.
  const unsigned version = ((caps.PixelShaderVersion >> 8) & 0xFF) * 256 + (caps.PixelShaderVersion & 0xFF);
  return ok && version >= 0x200;
}

// Ticks per microsecond equal MHz. Both limits are inclusive: 2400 with 2 processors passes, 2399
// or a single processor does not.
bool processor_below_requirements(int ticks_per_usec, int processors) { return ticks_per_usec < 2400 || processors < 2; }

void require_video()
{
  if (check_system_requirements())
    return;
  // The texts come from the localization table, so it has to be loaded before this check runs.
  MessageBoxA(nullptr, localized("sysReqVideo"), localized("Error"), MB_OK | MB_ICONERROR);
  exit_program(1);
}

void confirm_processor(int ticks_per_usec, int processors)
{
  if (!processor_below_requirements(ticks_per_usec, processors))
    return;
  if (MessageBoxA(nullptr, localized("sysReqProcessor"), localized("Warning"), MB_YESNO | MB_ICONWARNING) != IDYES)
    exit_program(1);
}
