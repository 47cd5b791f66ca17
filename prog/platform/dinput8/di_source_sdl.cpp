#include "di_input.h"
#include "di_local.h"

#include <SDL.h>

#include <map>

namespace
{
bool opened = false;
// The SDL joysticks kept open, by instance id.
std::map<int, SDL_Joystick *> &open_joysticks()
{
  static std::map<int, SDL_Joystick *> joysticks;
  return joysticks;
}

// SDL tells no axis usages: the first three are the stick's X, Y and Z and the fourth its throttle (a
// slider named so, as DirectInput names a throttle lever), then the rotations and a second slider.
const GUID *const axisOrder[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_Slider,
                                  &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider};
constexpr int throttleAxis = 3;

void take_current_values(SDL_Joystick *joystick, PhysDevice &device)
{
  for (size_t i = 0; i < device.objects.size(); i++)
  {
    const PhysObject &o = device.objects[i];
    int n = int(o.instance);
    switch (o.kind)
    {
    case ObjKind::AbsAxis: device.values[i] = SDL_JoystickGetAxis(joystick, n); break;
    case ObjKind::Button: device.values[i] = SDL_JoystickGetButton(joystick, n); break;
    case ObjKind::Pov: device.values[i] = hat_angle(SDL_JoystickGetHat(joystick, n)); break;
    case ObjKind::RelAxis: break;
    }
  }
}
} // namespace

void sdl_joystick_added(int deviceIndex)
{
  Hub &hub = Hub::get();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  if (!opened)
    return;
  int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || open_joysticks().count(id))
    return;
  SDL_Joystick *joystick = SDL_JoystickOpen(deviceIndex);
  if (!joystick)
    return;
  JoystickDesc desc;
  const char *name = SDL_JoystickName(joystick);
  desc.name = name ? name : "";
  for (int i = 0; i < SDL_JoystickNumAxes(joystick) && i < 8; i++)
    desc.axes.push_back(axisOrder[i]);
  if (int(desc.axes.size()) > throttleAxis)
  {
    desc.axisNames.resize(throttleAxis + 1);
    desc.axisNames[throttleAxis] = "Throttle";
  }
  desc.buttons = SDL_JoystickNumButtons(joystick);
  desc.povs = SDL_JoystickNumHats(joystick);
  desc.vendor = SDL_JoystickGetVendor(joystick);
  desc.product = SDL_JoystickGetProduct(joystick);
  desc.joystickId = id;
  int actuators = 0;
  std::unique_ptr<Haptic> haptic = make_sdl_haptic(joystick, &actuators);
  desc.actuators = haptic ? actuators : 0;
  std::shared_ptr<PhysDevice> device = make_joystick_device(desc);
  device->haptic = std::move(haptic);
  take_current_values(joystick, *device);
  open_joysticks()[id] = joystick;
  hub.addJoystick(std::move(device));
}

void sdl_joystick_removed(int instanceId)
{
  Hub &hub = Hub::get();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  hub.removeJoystick(instanceId);
  auto it = open_joysticks().find(instanceId);
  if (it == open_joysticks().end())
    return;
  SDL_JoystickClose(it->second);
  open_joysticks().erase(it);
}

// The joysticks stay open for the rest of the run: devices created on them may outlive the
// DirectInput object.
void sdl_joysticks_open()
{
  Hub &hub = Hub::get();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  if (opened || !hub.useSdlJoysticks)
    return;
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    return;
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0)
    SDL_InitSubSystem(SDL_INIT_HAPTIC);  // without it joysticks still work, without force feedback
  opened = true;
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    sdl_joystick_added(i);
}
