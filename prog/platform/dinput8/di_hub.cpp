/*
 * Holds the physical keyboard, mouse and joysticks, and passes their input to the Device objects
 * opened on them. One recursive mutex guards the lists, the stored values and the foreground flag.
 * Losing the foreground or unplugging a joystick makes the affected devices lose their
 * acquisition.
 */
#include "di_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
constexpr int catchUpMs = 50;
}

Hub::Hub() : keyboard(make_keyboard_device()), mouse(make_mouse_device()) {}

// Never destroyed: polling threads may still read their devices while the process ends.
Hub &Hub::get()
{
  static Hub *hub = new Hub;
  return *hub;
}

// Relative motion counts unless it is zero; other objects count when they differ from the stored
// value, so a repeated press is dropped. What remains of the batch shares one sequence number.
void Hub::report(PhysDevice &device, const Change *changes, int count, DWORD timeMs)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Change> real;
  for (int i = 0; i < count; i++)
  {
    const Change &c = changes[i];
    if (c.object < 0 || c.object >= int(device.objects.size()))
      continue;
    if (device.objects[c.object].kind == ObjKind::RelAxis)
    {
      if (c.value != 0)
        real.push_back(c);
      continue;
    }
    if (device.values[c.object] == c.value)
      continue;
    device.values[c.object] = c.value;
    real.push_back(c);
  }
  if (real.empty())
    return;
  DWORD sequence = nextSequence();
  for (Device *d : device.devices)
    d->deliver(real.data(), int(real.size()), timeMs, sequence);
}

// Gives slow readers about 50 ms, in 1 ms steps. The caller must not hold the mutex: it is
// recursive, so the unlock before each sleep would not release it and readers would stay blocked.
void Hub::letReadersCatchUp(PhysDevice &device)
{
  for (int waited = 0; waited < catchUpMs; waited++)
  {
    {
      std::lock_guard<std::recursive_mutex> lock(mutex);
      if (std::none_of(device.devices.begin(), device.devices.end(), [](Device *d) { return d->readerBehind(); }))
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Hub::setForeground(bool now)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (foreground == now)
    return;
  foreground = now;
  if (foreground)
    return;
  auto loseForeground = [](PhysDevice &p) {
    // Loops over a copy, so the list may change while devices lose their acquisition.
    for (Device *d : std::vector<Device *>(p.devices))
      if (d->isForegroundLevel())
        d->loseAcquisition();
  };
  for (PhysDevice *p : {keyboard.get(), mouse.get()})
    loseForeground(*p);
  for (auto &j : joysticks)
    loseForeground(*j);
}

void Hub::addJoystick(std::shared_ptr<PhysDevice> device)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  joysticks.push_back(std::move(device));
}

void Hub::removeJoystick(int joystickId)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = std::find_if(joysticks.begin(), joysticks.end(),
                         [&](const auto &j) { return j->joystickId == joystickId; });
  if (it == joysticks.end())
    return;
  // Keeps the device alive after the list drops its reference.
  std::shared_ptr<PhysDevice> gone = *it;
  joysticks.erase(it);
  gone->attached = false;
  for (Device *d : std::vector<Device *>(gone->devices))
    d->loseAcquisition();
}

// The pointer carries no ownership, so hold the mutex from the lookup until the last use.
PhysDevice *Hub::findJoystick(int joystickId)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (auto &j : joysticks)
    if (j->joystickId == joystickId)
      return j.get();
  return nullptr;
}

std::shared_ptr<PhysDevice> Hub::findDevice(const GUID &instance)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (instance == keyboard->guidInstance)
    return keyboard;
  if (instance == mouse->guidInstance)
    return mouse;
  // A product GUID also matches, and the first joystick of that product is returned.
  for (auto &j : joysticks)
    if (j->guidInstance == instance || j->guidProduct == instance)
      return j;
  return nullptr;
}

bool Hub::relativeMouseWanted()
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (Device *d : mouse->devices)
    if (d->isExclusiveAcquired())
      return true;
  return false;
}
