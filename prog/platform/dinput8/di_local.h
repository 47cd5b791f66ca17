// The input layer's shared state: the physical devices (the system keyboard and mouse, each
// joystick) with their objects and current values, and the hub that routes input to the devices
// created on them. One lock guards all of it; input arrives on the main thread, devices are read on
// the polling threads.
#pragma once

#include "di_haptic.h"

#include <dinput8/mvu_dinput8.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Device;

enum class ObjKind { AbsAxis, RelAxis, Button, Pov };

struct PhysObject
{
  GUID guidType;
  ObjKind kind;
  DWORD instance;
  DWORD nativeOffset;
  DWORD flags;  // DIDOI_*
  std::string name;
  WORD usagePage;
  WORD usage;
};

struct PhysDevice
{
  GUID guidInstance{};
  GUID guidProduct{};
  DWORD devType = 0;
  std::string name;
  std::vector<PhysObject> objects;
  // The current value of each object: raw axis values in SDL's range, 1 for a held button, hats
  // in hundredths of a degree or -1; relative axes keep 0.
  std::vector<int32_t> values;
  bool polled = false;
  bool attached = true;
  bool scripted = false;
  int joystickId = -1;  // SDL instance id; -1 for the keyboard and the mouse
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::unique_ptr<Haptic> haptic;
  std::vector<Device *> devices;

  int findObject(ObjKind kind, DWORD instance) const;
  bool isKeyboard() const { return GET_DIDEVICE_TYPE(devType) == DI8DEVTYPE_KEYBOARD; }
  bool isMouse() const { return GET_DIDEVICE_TYPE(devType) == DI8DEVTYPE_MOUSE; }
};

// A change of one object's value; for relative axes the value is the movement.
struct Change
{
  int object;
  int32_t value;
};

// What a joystick is made of, whoever supplies it.
struct JoystickDesc
{
  std::string name;
  std::vector<const GUID *> axes;
  std::vector<std::string> axisNames; // by axis; a missing or empty one: its type's name
  int buttons = 0;
  int povs = 0;
  bool polled = false;
  int actuators = 0;
  uint16_t vendor = 0;
  uint16_t product = 0;
  int joystickId = -1;
};

std::shared_ptr<PhysDevice> make_keyboard_device();
std::shared_ptr<PhysDevice> make_mouse_device();
std::shared_ptr<PhysDevice> make_joystick_device(const JoystickDesc &desc);

class Hub
{
public:
  static Hub &get();

  std::recursive_mutex mutex;
  std::shared_ptr<PhysDevice> keyboard;
  std::shared_ptr<PhysDevice> mouse;
  std::vector<std::shared_ptr<PhysDevice>> joysticks;
  bool foreground = true;
  bool useSdlJoysticks = true;
  HRESULT createResult = DI_OK;

  // Applies the changes and hands them to the acquired devices on that device; changes that leave
  // a value as it was are dropped. All changes of one call share a time stamp and a sequence number.
  void report(PhysDevice &device, const Change *changes, int count, DWORD timeMs);
  // Input arrives a frame's worth at once, where a device's own would come over that frame: before
  // it is reported, readers that have fallen behind get a moment to take what their buffers hold.
  // Without the lock; a reader that takes nothing within it loses the newest records, as ever.
  void letReadersCatchUp(PhysDevice &device);
  void setForeground(bool foreground);
  void addJoystick(std::shared_ptr<PhysDevice> device);
  void removeJoystick(int joystickId);
  PhysDevice *findJoystick(int joystickId);
  std::shared_ptr<PhysDevice> findDevice(const GUID &instance);
  bool relativeMouseWanted();
  DWORD nextSequence() { return ++sequence; }

private:
  Hub();
  DWORD sequence = 0;
};

// Opens SDL's joysticks once (when allowed) so that they appear among the devices; later ones
// come and go with SDL's device events.
void sdl_joysticks_open();
void sdl_joystick_added(int deviceIndex);
void sdl_joystick_removed(int instanceId);

// Copies text into a fixed character field, cut to fit and terminated.
template <size_t N>
void copy_name(CHAR (&field)[N], const std::string &text)
{
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}
