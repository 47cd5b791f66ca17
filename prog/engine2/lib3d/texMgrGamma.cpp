// The display gamma, handed to the driver as one ramp for red, green and blue.
#include <3d/mvu_texMgr.h>
#include <3d/mvu_drv3d.h>

void set_gamma(float gamma)
{
  uint16_t ramp[256];
  make_gamma_ramp(gamma, ramp);
  Driver3d::set_gamma_ramp(ramp, ramp, ramp);
}
