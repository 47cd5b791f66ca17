// The joystick setup's parameter sets, device handles and their Lua faces.
#include "joystickSetup.h"
#include <bindLua/mvu_luaDataBlock.h>
#include <bindLua/mvu_scriptSys.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_guiInputModules.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <hid/mvu_hid.h>

namespace
{
// Keeps joystick parameter sets and device handles in two lists that share their indices, and lets
// Lua edit and apply them. enterSetup adds a set for each new device name, then rebuilds the
// handles so that slot i belongs to set i. Scripts fetch both by position, change a set through
// get and set, and pass it to a handle's applyParams, which writes the ranges to the device.
// leaveSetup frees the handles but keeps the sets.
int axis_of(IJoystickDevice *device, const char *name) { return device ? device->getAxisIndex(name) : -1; }

// Prefers an axis named "Throttle" and falls back to "Z Axis"; the result is -1 when the device
// has neither or is null.
int throttle_axis_of(IJoystickDevice *device)
{
  const int throttle = axis_of(device, "Throttle");
  return throttle >= 0 ? throttle : axis_of(device, "Z Axis");
}

IJoystickDevice *device_at(IHidDriver &driver, int i) { return static_cast<IJoystickDevice *>(driver.getDevice(i)); }
// Turns a null device or a null name into an empty text, so callers can compare and copy the
// result without a check.
const char *name_of(IJoystickDevice *d)
{
  const char *n = d ? d->getName() : nullptr;
  return n ? n : "";
}
} // namespace

void JoystickParams::load(const DataBlock &blk, IJoystickDevice *device)
{
  // The axis ids are stored as reals, here and in save. Without a device, axis_of gives -1, so a
  // missing id becomes -1 rather than keeping its former value.
  steerId = int(blk.getReal("steerId", float(axis_of(device, "X Axis"))));
  brakeId = int(blk.getReal("brakeId", float(axis_of(device, "Y Axis"))));
  throttleId = int(blk.getReal("throttleId", float(throttle_axis_of(device))));
  // Equal ids mean one shared axis. Brake on axis 1 and throttle on 2 gives false; with neither
  // axis found both are -1 and the default is true.
  singleBrakeThrottle = blk.getBool("singleBrakeThrottle", throttleId == brakeId);
  steerMin = blk.getReal("steerMin", -1.f);
  steerMax = blk.getReal("steerMax", 1.f);
  steerDeadzone = blk.getReal("steerDeadzone", 0.02f);
  if (singleBrakeThrottle)
  {
    // Keeps the two ids equal in the shared form. save writes no key for the flag, so equal ids
    // are what lets a later load find this form again.
    throttleId = brakeId;
    btCenter = blk.getReal("btCenter", 0.f);
    btDeadzone = blk.getReal("btDeadzone", 0.01f);
    btMin = blk.getReal("btMin", 1.f);
    btMax = blk.getReal("btMax", -1.f);
  }
  else
  {
    // Only the chosen form's fields are read; those of the other form keep what they held before.
    brakeDeadzone = blk.getReal("brakeDeadzone", 0.01f);
    throttleDeadzone = blk.getReal("throttleDeadzone", 0.01f);
    throttleMin = blk.getReal("throttleMin", 1.f);
    throttleMax = blk.getReal("throttleMax", 0.f);
    brakeMin = blk.getReal("brakeMin", 1.f);
    brakeMax = blk.getReal("brakeMax", 0.f);
  }
  digitalGasBrake = blk.getBool("digitalGasBrake", false);
  digitalSteering = blk.getBool("digitalSteering", false);
}

void JoystickParams::save(DataBlock &blk) const
{
  blk.setReal("steerId", float(steerId));
  blk.setReal("brakeId", float(brakeId));
  blk.setReal("throttleId", float(throttleId));
  blk.setReal("steerDeadzone", steerDeadzone);
  if (singleBrakeThrottle)
  {
    blk.setReal("btCenter", btCenter);
    blk.setReal("btDeadzone", btDeadzone);
  }
  else
  {
    blk.setReal("brakeDeadzone", brakeDeadzone);
    blk.setReal("throttleDeadzone", throttleDeadzone);
  }
  blk.setBool("digitalGasBrake", digitalGasBrake);
  blk.setBool("digitalSteering", digitalSteering);
}

void JoyDevWrapper::applyParams(const JoystickParams &p)
{
  device->setAxisLimits(p.steerId, p.steerMin, p.steerMax);
  // In the shared form both ids name the same axis, so it gets one range; a second call for the
  // throttle would set that axis again.
  if (p.singleBrakeThrottle)
    device->setAxisLimits(p.brakeId, p.btMin, p.btMax);
  else
  {
    device->setAxisLimits(p.brakeId, p.brakeMin, p.brakeMax);
    device->setAxisLimits(p.throttleId, p.throttleMin, p.throttleMax);
  }
}

void JoystickSetup::enterSetup(IHidDriver *driver)
{
  // A null driver counts as no devices: no sets are added and every handle slot below stays empty.
  const int count = driver ? driver->getDeviceCount() : 0;
  for (int i = count - 1; i >= 0; i--)
  {
    IJoystickDevice *d = device_at(*driver, i);
    const std::string name = name_of(d);
    bool known = false;
    // The search includes sets added earlier in this loop, so two devices of the same name share
    // one set.
    for (const auto &p : params)
      known = known || p->deviceName == name;
    if (known)
      continue;
    auto p = std::make_unique<JoystickParams>();
    p->deviceName = name;
    // An empty block makes every value a default, with the axis ids looked up by name on the
    // device.
    p->load(DataBlock(), d);
    // Sets are held by pointer, so growing the list does not move the ones already handed to Lua.
    params.push_back(std::move(p));
  }
  for (auto &h : handles)
    if (h)
      retired.push_back(std::move(h));
  handles.clear();
  // One slot per set, in the same order: with sets A and B and only B connected, the handles are
  // null and B, and position 2 means B in both lists.
  for (const auto &p : params)
  {
    IJoystickDevice *found = nullptr;
    // Searches from the last device, so of several with the same name the one with the highest
    // index gets the handle.
    for (int i = count - 1; i >= 0 && !found; i--)
      if (IJoystickDevice *d = device_at(*driver, i); d && p->deviceName == name_of(d))
        found = d;
    handles.push_back(found ? std::make_unique<JoyDevWrapper>(found) : nullptr);
  }
}

void JoystickSetup::leaveSetup()
{
  // Frees the wrappers of this setup and of those entered before it, so a script must not use a
  // handle after this. getNumJoysticks then gives 0, while getParams still finds the kept sets.
  handles.clear();
  retired.clear();
}

JoystickParams *JoystickSetup::getParams(int i) const { return i >= 0 && i < paramCount() ? params[i].get() : nullptr; }
JoyDevWrapper *JoystickSetup::getDevice(int i) const { return i >= 0 && i < handleCount() ? handles[i].get() : nullptr; }

JoystickSetup &joystick_setup()
{
  static JoystickSetup setup;
  return setup;
}

namespace
{
// 1-based positions from Lua, truncated after subtracting 1.
int lua_index(lua_State *L) { return gui_float_to_int(lua_gui_to_float(L, 1) - 1.f); }

int enter_setup(lua_State *) { return joystick_setup().enterSetup(get_game_joystick_driver()), 0; }
int leave_setup(lua_State *) { return joystick_setup().leaveSetup(), 0; }
// Counts slots, not connected devices: a set whose joystick is absent is included, and getDevice
// has a null handle for it.
int num_joysticks(lua_State *L) { return lua_gui_push_float(L, float(joystick_setup().handleCount())), 1; }
int get_params(lua_State *L) { return lua_gui_push(L, joystick_setup().getParams(lua_index(L)), "JoystickParams"), 1; }
int get_device(lua_State *L) { return lua_gui_push(L, joystick_setup().getDevice(lua_index(L)), "JoyDevWrapper"), 1; }
int get_current(lua_State *L) { return lua_pushstring(L, joystick_setup().currentJoystick.c_str()), 1; }
int set_current(lua_State *L)
{
  const char *name = lua_tostring(L, 1);
  // A null pointer must not be assigned to a std::string, so nil clears the choice.
  joystick_setup().currentJoystick = name ? name : "";
  return 0;
}

int params_name(JoystickParams &p, lua_State *L) { return lua_pushstring(L, p.deviceName.c_str()), 1; }
int params_get(JoystickParams &p, lua_State *L)
{
  DataBlock blk;
  p.save(blk);
  lua_push_datablock_table(L, blk);
  return 1;
}
int params_set(JoystickParams &p, lua_State *L)
{
  DataBlock blk;
  // The table replaces the set's values instead of merging: a key that is absent takes its
  // default, and a missing axis id becomes -1, as no device is passed. If the table can't be
  // converted, the set stays as it was.
  if (create_datablock_from_lua_table(blk, L, 1))
    p.load(blk, nullptr);
  return 0;
}

int axis_count(JoyDevWrapper &w, lua_State *L) { return lua_gui_push_float(L, float(w.device->getAxisCount())), 1; }
// Axis numbers from scripts count from 0, unlike the positions given to getParams and getDevice.
// Outside the range getAxisName answers nil and getAxisPos 0, without asking the device.
bool axis_in_range(JoyDevWrapper &w, int i) { return i >= 0 && i < w.device->getAxisCount(); }
int axis_name(JoyDevWrapper &w, lua_State *L)
{
  const int i = lua_gui_to_int(L, 1);
  const char *name = axis_in_range(w, i) ? w.device->getAxisName(i) : nullptr;
  name ? lua_pushstring(L, name) : lua_pushnil(L);
  return 1;
}
int axis_id(JoyDevWrapper &w, lua_State *L)
{
  const char *name = lua_tostring(L, 1);
  // A missing name gives -1 here, before the device is asked.
  return lua_gui_push_float(L, float(name ? w.device->getAxisIndex(name) : -1)), 1;
}
int axis_pos(JoyDevWrapper &w, lua_State *L)
{
  const int i = lua_gui_to_int(L, 1);
  return lua_gui_push_float(L, axis_in_range(w, i) ? w.device->getAxisPos(i) : 0.f), 1;
}
int apply_params(JoyDevWrapper &w, lua_State *L)
{
  // Nil does nothing; a missing argument fails the class check like one of another class.
  if (JoystickParams *p = lua_gui_check<JoystickParams>(L, 1, "JoystickParams"))
    w.applyParams(*p);
  return 0;
}

const LuaGuiMethod params_methods[] = {{"getName", lua_gui_method<JoystickParams, params_name>},
  {"get", lua_gui_method<JoystickParams, params_get>}, {"set", lua_gui_method<JoystickParams, params_set>},
  {nullptr, nullptr}};
const LuaGuiMethod device_methods[] = {{"getAxisCount", lua_gui_method<JoyDevWrapper, axis_count>},
  {"getAxisName", lua_gui_method<JoyDevWrapper, axis_name>}, {"getAxisId", lua_gui_method<JoyDevWrapper, axis_id>},
  {"getAxisPos", lua_gui_method<JoyDevWrapper, axis_pos>}, {"applyParams", lua_gui_method<JoyDevWrapper, apply_params>},
  {nullptr, nullptr}};

// Neither class has a create or destroy function, because JoystickSetup owns the objects and Lua
// only borrows them. The names must match the texts given to lua_gui_push and lua_gui_check above.
const LuaGuiClass device_class = {"JoyDevWrapper", "", nullptr, nullptr, device_methods, nullptr, nullptr, nullptr, nullptr, nullptr};
const LuaGuiClass params_class = {"JoystickParams", "", nullptr, nullptr, params_methods, nullptr, nullptr, nullptr, nullptr, nullptr};

const luaL_Reg joystick_functions[] = {{"enterSetup", enter_setup}, {"leaveSetup", leave_setup},
  {"getNumJoysticks", num_joysticks}, {"getParams", get_params}, {"getDevice", get_device},
  {"getCurrentJoystick", get_current}, {"setCurrentJoystick", set_current}};
} // namespace

void register_joystick_setup(lua_State *L)
{
  lua_register_gui_class(L, device_class);
  lua_register_gui_class(L, params_class);
  lua_create_global_table(L, "joystick", false);
  for (const luaL_Reg &f : joystick_functions)
    lua_register_table_function(L, "joystick", f.name, f.func);
}
