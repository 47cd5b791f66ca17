// Shortcuts the car controller's tests hold by name, polled through the controller's hook.
#pragma once
#include <carControl.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>
#include <set>
#include <string>

struct HeldShortcuts
{
  static std::set<std::string> &names()
  {
    static std::set<std::string> held;
    return held;
  }
  static bool pressed(int id) { return names().count(event_class_name_map().getName(id)) != 0; }
  static void install()
  {
    names().clear();
    car_control_hooks = CarControlHooks{};
    car_control_hooks.shortcutPressed = pressed;
  }
  static void set(const char *name, bool down) { down ? (void)names().insert(name) : (void)names().erase(name); }
};
