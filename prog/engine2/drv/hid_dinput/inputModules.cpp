// The "keyboard@DInput" and "mouse@DInput" start-up modules.
#include "hid_local.h"
#include <hid/mvu_hidDinput.h>
#include <hid/mvu_hidState.h>
#include <workCycle/mvu_mainWindow.h>
#include <3d/mvu_settingsTree.h>
#include <workCycle/mvu_startupModules.h>
#include <dataBlock/mvu_dataBlock.h>

namespace
{
void read_mouse_settings()
{
  DataBlock *tree = get_settings_tree ? get_settings_tree() : nullptr;
  const DataBlock *mouse = tree ? tree->getBlockByNameEx("mouse") : nullptr;
  mouse_sens_x = mouse_sens_y = mouse ? mouse->getReal("mouse_sens_xy", 1.f) : 1.f;
  mouse_sens_z = mouse ? mouse->getReal("mouse_sens_z", 1.f) : 1.f;
}

class InputModule final : public StartupModule, public hid::GlobalHeap
{
public:
  InputModule(const char *name_, IHidDriver *&driver_, IHidDriver *(*create_)(), void (*settings_)())
    : StartupModule(100, 5), name(name_), driver(driver_), create(create_), settings(settings_)
  {
  }
  const char *getModuleName() override { return name; }
  void init() override
  {
    driver = create();
    if (settings)
      settings();
  }
  void term() override
  {
    if (driver)
      driver->destroy();
    driver = nullptr;
  }

private:
  const char *name;
  IHidDriver *&driver;
  IHidDriver *(*create)();
  void (*settings)();
};
InputModule *keyboard_module = nullptr, *mouse_module = nullptr;
} // namespace

void register_keyboard_module()
{
  if (!keyboard_module)
    keyboard_module = new InputModule("keyboard@DInput", global_keyboard_driver, create_keyboard_driver, nullptr);
  register_dinput8_module();
  register_startup_module(keyboard_module);
}

void register_mouse_module()
{
  if (!mouse_module)
    mouse_module = new InputModule("mouse@DInput", global_mouse_driver, create_mouse_driver, read_mouse_settings);
  register_dinput8_module();
  register_startup_module(mouse_module);
}
