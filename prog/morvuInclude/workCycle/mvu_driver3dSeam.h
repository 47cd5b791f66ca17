// What the work cycle, the main window and the video module need of the 3-D driver, as one small
// interface. The Direct3D 9 driver provides it; until then a driver over the window's surface
// does (mvu_windowSurfaceDriver.h), and tests record the calls. Main thread only.
#pragma once
#include <stdint.h>

typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;

// Capability bits of the driver's description that the platform layer reads.
inline constexpr uint32_t DRV3D_CAPS_GOURAUD_ALPHA = 0x10, DRV3D_CAPS_TEX_CLAMP = 0x100,
                          DRV3D_CAPS_TEX_WRAP = 0x20000000, DRV3D_CAPS_RANGE_FOG = 0x2000000,
                          DRV3D_CAPS_HW_TNL = 0x4000000;
// Clear flags, as the driver's clearview takes them.
inline constexpr int CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4;

struct Driver3dDesc
{
  uint32_t caps;
  int maxSimulTextures;
};

// Asked by the driver while it chooses the adapter and the depth format.
class Driver3dInitCallback
{
public:
  virtual bool isDeviceAcceptable(const Driver3dDesc &desc) = 0;
  virtual int compareDevices(const Driver3dDesc &candidate, const Driver3dDesc &best) = 0;
  virtual void resetZFormatChoice() = 0;
  virtual bool offerZFormat(int depth_bits, int stencil_bits) = 0;

protected:
  ~Driver3dInitCallback() = default;
};

struct Driver3dVideoParams
{
  HINSTANCE instance;
  // The window procedure of the window the driver makes.
  intptr_t (*windowProc)(HWND, unsigned, uintptr_t, intptr_t);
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
  virtual const Driver3dDesc &getDesc() = 0;
  // The main window is gone: forget it.
  virtual void windowDestroyed() = 0;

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
