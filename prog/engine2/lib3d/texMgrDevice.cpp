// What the texture manager hands to the driver: the loading-stall callback and the display gamma.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_texMgr.h>
#include <ioSys/mvu_loadStall.h>

void set_load_stall_cb(LoadStallCallback *cb)
{
  set_current_load_stall_cb(cb);
  Driver3d::set_load_stall_cb(cb);
}

void set_gamma(float gamma)
{
  uint16_t ramp[256];
  make_gamma_ramp(gamma, ramp);
  Driver3d::set_gamma_ramp(ramp, ramp, ramp);
}
