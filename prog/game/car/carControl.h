// CarControl: the one human driver. As the local car's ICarController it answers steering, gas,
// brake and hand brake; as the control mode the scripts select (setCarControlMode) it polls the
// shortcuts of the group "vehicle" once per act step, runs the steering filter and the key
// combinations, serves the scripts' own keys and gives the frame's camera from the game mode.
#pragma once
#include "keyCombos.h"
#include "keyboardSteering.h"
#include <guiBase/mvu_controlMode.h>
#include <vehiclePhys/mvu_carInterfaces.h>

// What the controller needs of the game around it; a null hook is "nothing there" (no car, no
// console, no dialog, no filters; the shortcut poll is the hotkeys' own).
struct CarControlHooks
{
  bool (*shortcutPressed)(int shortcut_id);
  IPhysCar *(*localCar)();
  const char *(*localCarSteerName)(); // the local car's sub-block of "Steer"; null: "default"
  bool (*consoleVisible)();
  bool (*frozen)(); // the game scene's freeze time runs: only the camera acts
  void (*screenMessage)(const char *text, E3DCOLOR color);
  void (*openShortcutDialog)(const char *gui_file);
  void (*applyCameraFilters)(TMatrix &tm, float &fov);
};
extern CarControlHooks car_control_hooks;

class CarControl final : public ICarController, public IControlMode
{
public:
  enum Action
  {
    LEFT,
    RIGHT,
    GAS,
    BRAKE,
    HAND_BRAKE,
    NEXT_GEAR,
    PREV_GEAR,
    RELOAD_PARAMETERS,
    SETUP_ACCEL,
    ACTION_COUNT
  };
  static constexpr int MAX_SCRIPT_KEYS = 100;

  CarControl();
  ~CarControl() override;

  // ICarController
  void update(IPhysCar *car, float dt) override;
  float getSteeringAngle() override { return disabled ? 0 : steer; }
  float getGasFactor() override { return gas; }
  float getBrakeFactor() override { return disabled ? 0 : brake; }
  bool getHandbrakeState() override { return disabled || handBrake; }
  void disable(bool on) override;

  // IControlMode
  const char *getName() override { return "kestrovan2"; }
  void activate() override;
  void deactivate() override;
  bool onMouse(int, int, int, int, Event &) override { return false; }
  bool onKey(int, bool, Event &) override { return false; }
  bool onShortcut(int shortcut_id) override;
  void update(float mouse_dx, float mouse_dy) override;
  void act() override {}
  void beforeGuiRender() override {}
  void getCameraTm(TMatrix &tm) override { cameraTm(tm); }
  void setCameraTm(const TMatrix &) override {}
  void hook(void *) override {}
  bool showsCursor() override { return false; }
  bool query() override { return false; }

  // The game mode's current camera, its field of view into the scene's; false (tm untouched) without
  // a mode or camera.
  bool cameraTm(TMatrix &tm);
  // The camera filters on a frame's camera and field of view: once per drawn frame, on the values
  // cameraTm gave, so that neither a shake nor a smoothing builds on its own earlier results.
  void filterCamera(TMatrix &tm, float &fov);
  // Once: the ids of the car actions and the scripts' keys (at most MAX_SCRIPT_KEYS), the group
  // "vehicle" on top of the active groups, a grass displacer.
  void registerKeys();
  // One act step of the mode (update's work with the step given).
  void step(float dt);

  float steer = 0, gas = 0, brake = 0;
  bool handBrake = false, disabled = false;
  int grassSlot = -1;
  float speedFactor = 0;
  int ids[ACTION_COUNT + MAX_SCRIPT_KEYS];
  ShortcutGroup *group = nullptr;
  int scriptKeyCount = 0;
  bool scriptKeyHeld[MAX_SCRIPT_KEYS] = {};
  SquirrelObject keyUpFn, keyDownFn, keysShortcutFn;
  bool keysRegistered = false;
  KeyboardSteeringFilter *steering = nullptr;
  KeyCombos *keyCombos = nullptr;

private:
  bool paused() const;
  void callKeyFn(const SquirrelObject &fn, int index);
};

// The one controller of the game.
CarControl &car_control();

// game.getLocalCarController and game.setCarControlMode.
void register_car_control_functions();
