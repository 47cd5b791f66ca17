// Fuzz target of the driver's start-up from a settings.blk text: the "video" and "directx" values
// (resolution, refresh rate, multisampling, vertex processing, shader model, adapter, depth format
// rules) choose and create a windowed headless device, which is released again. A start-up that
// runs long on any value is a finding; fatal errors of the parser and the settings are expected ends.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>

#include <memory>
#include <sanitizer/lsan_interface.h>
#include <stdlib.h>

namespace
{
DataBlock *current_settings = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  init_case_tables();
  get_settings_tree = [] { return current_settings; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  std::unique_ptr<DataBlock> settings(new DataBlock);
  try
  {
    if (!settings->loadTextCopy(reinterpret_cast<const char *>(data), int(size), "settings.blk"))
      return 0;
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  current_settings = settings.get();
  // Mesa's compiled shaders keep small buffers from one context to the next: not the driver's.
  __lsan_disable();
  try
  {
    bool windowed = true;
    HWND window = nullptr;
    if (Driver3d::init_driver())
      Driver3d::init_video(nullptr, nullptr, windowed, "MorvuWClass", 1, window, nullptr, nullptr, "fuzz settings",
        nullptr, nullptr);
  }
  catch (const mvu::FatalError &)
  {
  }
  if (Driver3d::is_driver_created())
    Driver3d::release_driver();
  __lsan_enable();
  current_settings = nullptr;
  return 0;
}
