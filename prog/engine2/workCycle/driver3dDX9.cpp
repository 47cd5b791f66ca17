// The seam's operations, each one call of the Direct3D 9 driver.
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dWindowHost.h>
#include <3d/mvu_texMgr.h>

namespace
{
// Holds no state of its own: everything lives in Driver3d, so calls made there directly and calls
// through this object act on the same device.
class Dx9Driver final : public Driver3dSeam
{
public:
  bool initDriver() override { return Driver3d::init_driver(); }
  bool initVideo(const Driver3dVideoParams &p, bool &windowed, HWND &window) override
  {
    // The rectangle is handed on only when the caller gave one; otherwise the driver gets a null
    // pointer and not an empty rectangle.
    Drv3dRect rect{};
    if (p.windowRect)
      rect = {p.windowRect[0], p.windowRect[1], p.windowRect[2], p.windowRect[3]};
    // Cleared first, so a handle left from an earlier window is not passed into the new start.
    window = nullptr;
    return Driver3d::init_video(p.instance, p.windowProc, windowed, p.windowClass, p.showCommand, window, nullptr, p.icon,
      p.title, p.callback, p.windowRect ? &rect : nullptr);
  }
  void releaseDriver() override { Driver3d::release_driver(); }
  const char *getDriverName() override { return Driver3d::get_driver_name(); }
  const char *getLastError() override { return Driver3d::get_last_error(); }
  const DriverDesc &getDesc() override { return *Driver3d::get_driver_desc(); }
  void windowDestroyed(HWND window) override { Driver3d::forget_window(window); }

  bool isDeviceLost(bool &can_reset) override
  {
    // Gives the caller a defined answer even if the driver leaves the flag alone.
    can_reset = false;
    return Driver3d::is_device_lost(&can_reset);
  }
  bool resetDevice() override { return Driver3d::reset_device(); }

  bool beginScene() override { return Driver3d::beginscene(); }
  bool endScene() override { return Driver3d::endscene(); }
  bool updateScreen(bool wait) override { return Driver3d::update_screen(wait); }
  void getTargetSize(int &width, int &height) override
  {
    // On failure both sizes become 0, so the caller never goes on with stale or half-written
    // numbers.
    if (!Driver3d::get_target_size(width, height))
      width = height = 0;
  }
  bool setView(int x, int y, int width, int height, float min_z, float max_z) override
  {
    return Driver3d::setview(x, y, width, height, min_z, max_z);
  }
  bool clearView(int what, uint32_t argb, float z, uint32_t stencil) override
  {
    return Driver3d::clearview(what, E3DCOLOR(argb), z, int(stencil));
  }
  void setWireframe(bool on) override { Driver3d::set_fill_mode(on); }
  void setGamma(float gamma) override { set_gamma(gamma); }
} driver;
} // namespace

// The same static object on every call; callers must not delete it.
Driver3dSeam *dx9_driver3d() { return &driver; }
