// The installed 3-D driver and the lost-device reset the work cycle runs around each draw.
#include <workCycle/mvu_driver3dSeam.h>
#include <debug/mvu_fatal.h>

namespace
{
Driver3dSeam *installed = nullptr;
DriverResetCallback *reset_callback = nullptr;
} // namespace

void set_driver3d_seam(Driver3dSeam *driver) { installed = driver; }
bool has_driver3d() { return installed != nullptr; }

Driver3dSeam &driver3d()
{
  if (!installed)
    MVU_FATAL("no 3D driver installed");
  return *installed;
}

void set_driver3d_reset_callback(DriverResetCallback *cb) { reset_callback = cb; }

void driver3d_reset_if_lost()
{
  bool can_reset = false;
  if (!driver3d().isDeviceLost(can_reset) || !can_reset)
    return;
  if (reset_callback)
    reset_callback->beforeReset();
  driver3d().resetDevice();
  if (reset_callback)
    reset_callback->afterReset();
}
