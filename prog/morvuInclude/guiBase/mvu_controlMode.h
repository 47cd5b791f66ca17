// Control modes: at most one is current and turns the player's raw input into the game's camera
// and actions (the car controller, the garage, and the free-fly debug camera made here). The
// work-cycle hook hands the current mode the mouse movement, the input the GUI left, and frames.
#pragma once
#include <math/mvu_math3d.h>

class Event;
class ShortcutGroup;

class IControlMode
{
public:
  virtual ~IControlMode() {}
  virtual const char *getName() = 0;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  virtual bool onMouse(int x, int y, int buttons, int last_buttons, Event &event) = 0;
  virtual bool onKey(int scan_code, bool down, Event &event) = 0;
  virtual bool onShortcut(int shortcut_id) = 0;
  virtual void update(float mouse_dx, float mouse_dy) = 0;
  virtual void act() = 0;
  virtual void beforeGuiRender() = 0;
  virtual void getCameraTm(TMatrix &tm) = 0;
  virtual void setCameraTm(const TMatrix &tm) = 0;
  virtual void hook(void *arg) = 0;
  virtual bool showsCursor() = 0;
  virtual bool query() = 0;
};

IControlMode *get_control_mode();
void set_control_mode(IControlMode *mode);

class FreeFlyCamera
{
public:
  enum
  {
    MOVE_FORWARD = 1,
    MOVE_BACKWARD = 2,
    MOVE_LEFT = 4,
    MOVE_RIGHT = 8,
    MOVE_WORLD_UP = 16,
    MOVE_WORLD_DOWN = 32,
    MOVE_UP = 64,
    MOVE_DOWN = 128,
  };
  virtual ~FreeFlyCamera() {}
  virtual void setDefaults();
  virtual void reset();
  virtual void act(float dt, float mouse_dx, float mouse_dy);
  virtual void getTm(TMatrix &out);
  virtual void getInvTm(TMatrix &out);
  virtual void setTm(const TMatrix &m);

  float yawPerPixel, pitchPerPixel, speed, turboSpeed, moveKeep, stopKeep;
  float yawKeepSlow, pitchKeepSlow, yawKeepFast, pitchKeepFast;
  unsigned moveBits = 0;
  bool turbo = false;
  TMatrix tm = TMatrix::IDENT, invTm = TMatrix::IDENT;
  Point3 velocity{0, 0, 0};
  float yaw = 0, pitch = 0, yawSpeed = 0, pitchSpeed = 0;
  bool invValid = false;
};

FreeFlyCamera *create_free_camera();

class FlyModeControl final : public IControlMode
{
public:
  FlyModeControl();
  ~FlyModeControl() override;
  const char *getName() override { return "flymode"; }
  void activate() override {}
  void deactivate() override {}
  bool onMouse(int, int, int, int, Event &) override { return true; }
  bool onKey(int, bool, Event &) override { return false; }
  bool onShortcut(int) override { return false; }
  void update(float mouse_dx, float mouse_dy) override;
  void act() override {}
  void beforeGuiRender() override {}
  void getCameraTm(TMatrix &out) override { camera->getTm(out); }
  void setCameraTm(const TMatrix &m) override { camera->setTm(m); }
  void hook(void *) override {}
  bool showsCursor() override { return false; }
  bool query() override { return true; }

  ShortcutGroup *group;
  int ids[9];
  FreeFlyCamera *camera;
};

FlyModeControl *create_fly_mode();
void toggle_fly_mode();
// Where the fly camera starts when switched on: the game's current camera (identity until set).
void set_game_camera_source(void (*get_camera_tm)(TMatrix &tm));
