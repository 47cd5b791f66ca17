/*
 * Plays scripted joysticks, keys and mouse input into the layer for tests. Added joysticks go
 * through the same maker and hub as real ones, marked as scripted, and input is passed to the
 * common input functions without taking the lock here. With a fake haptic attached, a test can
 * read back the force-feedback calls made on the joystick or end its effects. The reset removes
 * the scripted joysticks and undoes held buttons, lost foreground and a forced creation result.
 */
#include "di_device.h"
#include "di_haptic_fake.h"
#include "di_input.h"

namespace
{
constexpr int firstFakeId = 0x40000000;  // far above the instance ids SDL hands out

// The scripted mark is what makes the cast valid, as only those joysticks carry a FakeHaptic.
// Gives null for an unknown id, a real joystick or one without force feedback. Callers hold the
// hub's lock while they use the pointer.
FakeHaptic *fake_haptic(int id)
{
  PhysDevice *device = Hub::get().findJoystick(id);
  return device && device->scripted ? static_cast<FakeHaptic *>(device->haptic.get()) : nullptr;
}
} // namespace

int dinput8_fake_add_joystick(const DiFakeJoystick &fake)
{
  static int nextId = firstFakeId;
  Hub &hub = Hub::get();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  JoystickDesc desc;
  desc.name = fake.name;
  desc.axes = fake.axes;
  desc.buttons = fake.buttons;
  desc.povs = fake.povs;
  desc.polled = fake.polled;
  desc.actuators = fake.hapticKinds ? fake.actuators : 0;
  desc.vendor = fake.vendor;
  desc.product = fake.product;
  // Ids only count up, also across resets, so an old id does not come to mean a newer joystick.
  desc.joystickId = nextId++;
  std::shared_ptr<PhysDevice> device = make_joystick_device(desc);
  // Must be set before the haptic is looked up or a reset runs, since both go by it.
  device->scripted = true;
  if (fake.hapticKinds)
    device->haptic = make_fake_haptic(fake.hapticKinds);
  hub.addJoystick(device);
  return desc.joystickId;
}

void dinput8_fake_remove_joystick(int id)
{
  Hub::get().removeJoystick(id);
}

void dinput8_fake_axis(int id, int axis, int value, uint32_t timeMs)
{
  input_joystick_axis(id, axis, value, timeMs);
}

void dinput8_fake_button(int id, int button, bool down, uint32_t timeMs)
{
  input_joystick_button(id, button, down, timeMs);
}

void dinput8_fake_hat(int id, int hat, uint8_t sdlHat, uint32_t timeMs)
{
  input_joystick_hat(id, hat, sdlHat, timeMs);
}

void dinput8_fake_key(DWORD dik, bool down, uint32_t timeMs)
{
  input_key(dik, down, timeMs);
}

void dinput8_fake_mouse_move(int dx, int dy, uint32_t timeMs)
{
  input_mouse_move(dx, dy, timeMs);
}

void dinput8_fake_mouse_button(int button, bool down, uint32_t timeMs)
{
  input_mouse_button(button, down, timeMs);
}

void dinput8_fake_mouse_wheel(int delta, uint32_t timeMs)
{
  input_mouse_wheel(delta, timeMs);
}

std::vector<DiFakeHapticCall> dinput8_fake_haptic_calls(int id)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  FakeHaptic *haptic = fake_haptic(id);
  // Returned as a copy, which stays valid after the lock is released or the joystick removed.
  return haptic ? haptic->calls : std::vector<DiFakeHapticCall>();
}

void dinput8_fake_clear_haptic_calls(int id)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  if (FakeHaptic *haptic = fake_haptic(id))
    haptic->calls.clear();
}

void dinput8_fake_finish_effects(int id)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  if (FakeHaptic *haptic = fake_haptic(id))
    haptic->finishAll();
}

void dinput8_fake_reset()
{
  Hub &hub = Hub::get();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  // The ids are collected first, so that no loop runs over hub.joysticks while joysticks are being
  // removed.
  std::vector<int> scripted;
  for (auto &j : hub.joysticks)
    if (j->scripted)
      scripted.push_back(j->joystickId);
  for (int id : scripted)
    hub.removeJoystick(id);
  // Held keys and buttons are let go through report rather than cleared in place, so acquired
  // devices are told of the release too. Relative axes keep 0 and need nothing.
  for (PhysDevice *device : {hub.keyboard.get(), hub.mouse.get()})
    for (size_t i = 0; i < device->objects.size(); i++)
      if (device->objects[i].kind == ObjKind::Button && device->values[i])
      {
        Change release{int(i), 0};
        hub.report(*device, &release, 1, 0);
      }
  hub.setForeground(true);
  hub.createResult = DI_OK;
}

void dinput8_fake_create_result(HRESULT result)
{
  std::lock_guard<std::recursive_mutex> lock(Hub::get().mutex);
  Hub::get().createResult = result;
}
