// The options menu's joystick setup: one editable parameter set per joystick name seen during a
// setup (kept for the run), handles on the connected devices while a setup lasts, and the Lua
// table "joystick" with the classes JoyDevWrapper and JoystickParams. Nothing is stored on disk.
#pragma once
#include <memory>
#include <string>
#include <vector>

class DataBlock;
class IHidDriver;
class IJoystickDevice;
struct lua_State;

struct JoystickParams
{
  using LuaRoot = JoystickParams;

  int steerId = -1, brakeId = -1, throttleId = -1;
  float steerDeadzone = 0, brakeDeadzone = 0, throttleDeadzone = 0;
  float btCenter = 0, btDeadzone = 0;
  bool singleBrakeThrottle = false;
  float steerMin = 0, steerMax = 0, btMin = 0, btMax = 0, throttleMin = 0, throttleMax = 0, brakeMin = 0, brakeMax = 0;
  bool digitalGasBrake = false, digitalSteering = false;
  std::string deviceName;

  // Every key with its default; with a device, missing axis ids come from its axis names.
  void load(const DataBlock &blk, IJoystickDevice *device);
  // The ids, dead zones of the chosen brake/throttle form and the digital flags; no ranges.
  void save(DataBlock &blk) const;
};

class JoyDevWrapper
{
public:
  using LuaRoot = JoyDevWrapper;
  explicit JoyDevWrapper(IJoystickDevice *d) : device(d) {}
  // The set's ranges onto the device's steering, brake and throttle axes.
  void applyParams(const JoystickParams &p);

  IJoystickDevice *device;
};

class JoystickSetup
{
public:
  // New sets for devices of names not seen yet, then one handle slot per set (empty: not connected).
  void enterSetup(IHidDriver *driver);
  void leaveSetup();
  int paramCount() const { return int(params.size()); }
  int handleCount() const { return int(handles.size()); }
  // Null outside the range.
  JoystickParams *getParams(int index) const;
  JoyDevWrapper *getDevice(int index) const;

  std::string currentJoystick;

private:
  std::vector<std::unique_ptr<JoystickParams>> params;
  std::vector<std::unique_ptr<JoyDevWrapper>> handles;
  // Handles of an earlier setup that was entered again: Lua may still hold them until the setup ends.
  std::vector<std::unique_ptr<JoyDevWrapper>> retired;
};

// The run's setup.
JoystickSetup &joystick_setup();
// JoyDevWrapper, JoystickParams and the table "joystick".
void register_joystick_setup(lua_State *L);
