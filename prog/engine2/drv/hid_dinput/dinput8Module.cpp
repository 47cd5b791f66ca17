// The "DINPUT8" start-up module: the DirectInput object, fed with the window's SDL events.
#include "hid_local.h"
#include <hid/mvu_hidDinput.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <dinput8/mvu_dinput8_feed.h>
#include <win32/w32_window.h>

namespace
{
IDirectInput8A *dinput = nullptr;

class Dinput8Module final : public StartupModule, public hid::GlobalHeap
{
public:
  Dinput8Module() : StartupModule(100, 5) {}
  const char *getModuleName() override { return "DINPUT8"; }
  void init() override
  {
    if (!dinput &&
        FAILED(DirectInput8Create(get_app_instance(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
          reinterpret_cast<LPVOID *>(&dinput), nullptr)))
      dinput = nullptr;
    if (dinput)
      w32_set_event_listener(dinput8_feed_event, dinput8_sync_main_thread);
  }
  void term() override
  {
    w32_set_event_listener(nullptr, nullptr);
    if (dinput)
      dinput->Release();
    dinput = nullptr;
  }
};
Dinput8Module *module = nullptr;
} // namespace

// Registered once: registering it again would move it behind the input modules that came
// between, whose init then finds no DirectInput object.
void register_dinput8_module()
{
  if (module)
    return;
  module = new Dinput8Module;
  register_startup_module(module);
}

IDirectInput8A *get_dinput8() { return dinput; }
