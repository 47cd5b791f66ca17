// What the work cycle, the main window and the video module need of the 3-D driver, as one small
// interface. The Direct3D 9 driver provides it (mvu_driver3dDX9.h); tests record the calls.
// Descriptions, the device-selection callback and the clear flags are the driver's. Main thread only.
#pragma once
#include <3d/mvu_drv3d.h>
#include <stdint.h>

struct Driver3dVideoParams
{
  HINSTANCE instance;
  // The window procedure of the window the driver makes.
  Driver3dMessageCallback windowProc;
  const char *windowClass;
  int showCommand;
  void *icon;
  const char *title;
  Driver3dInitCallback *callback;
  const int *windowRect; // left, top, right, bottom; null: the driver places the window
};

class Driver3dSeam
{
public:
  virtual bool initDriver() = 0;
  // Makes the window and the device; windowed is in and out (the mode made).
  virtual bool initVideo(const Driver3dVideoParams &params, bool &windowed, HWND &window) = 0;
  // Releases the device and destroys the window it made.
  virtual void releaseDriver() = 0;
  virtual const char *getDriverName() = 0;
  virtual const char *getLastError() = 0;
  virtual const DriverDesc &getDesc() = 0;
  // The main window is gone: forget it.
  virtual void windowDestroyed(HWND window) = 0;

  // Lost device: true when lost; can_reset tells whether a reset may be tried now.
  virtual bool isDeviceLost(bool &can_reset) = 0;
  virtual bool resetDevice() = 0;

  virtual bool beginScene() = 0;
  virtual bool endScene() = 0;
  virtual bool updateScreen(bool wait) = 0;
  virtual void getTargetSize(int &width, int &height) = 0;
  virtual bool setView(int x, int y, int width, int height, float min_z, float max_z) = 0;
  virtual bool clearView(int what, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual void setWireframe(bool on) = 0;
  // The gamma the texture manager's set_gamma hands on.
  virtual void setGamma(float gamma) = 0;

protected:
  ~Driver3dSeam() = default;
};

// The driver the platform layer talks to; null until one is installed (a fatal error when used).
void set_driver3d_seam(Driver3dSeam *driver);
Driver3dSeam &driver3d();
bool has_driver3d();

// Told before and after a lost device is reset.
class DriverResetCallback
{
public:
  virtual void beforeReset() = 0;
  virtual void afterReset() = 0;

protected:
  ~DriverResetCallback() = default;
};
void set_driver3d_reset_callback(DriverResetCallback *cb);
// Resets a lost device that can be reset now, with the callback told before and after.
void driver3d_reset_if_lost();
