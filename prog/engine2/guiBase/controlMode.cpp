// The current control mode and the fly mode that "game/modeswitch" toggles.
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_shortcuts.h>
#include <console/mvu_console.h>
#include <guiLua/mvu_eventSys.h>
#include <nameMap/mvu_nameMap.h>

namespace
{
IControlMode *current = nullptr;
IControlMode *previous = nullptr;
FlyModeControl *fly_mode = nullptr;
void (*game_camera)(TMatrix &) = nullptr;
constexpr float act_step_sec = 0.01f; // the work cycle's fixed step, not scaled by the game speed

const char *const fly_names[9] = {"fly/move_left", "fly/move_right", "fly/move_up", "fly/move_down", "fly/move_forw",
  "fly/move_rev", "fly/turbo", "fly/move_w_up", "fly/move_w_down"};
enum
{
  FLY_LEFT,
  FLY_RIGHT,
  FLY_UP,
  FLY_DOWN,
  FLY_FORW,
  FLY_REV,
  FLY_TURBO,
  FLY_W_UP,
  FLY_W_DOWN
};
} // namespace

IControlMode *get_control_mode() { return current; }

void set_control_mode(IControlMode *mode)
{
  if (mode == current)
    return;
  if (current)
    current->deactivate();
  current = mode;
  if (current)
    current->activate();
}

FlyModeControl::FlyModeControl() : camera(create_free_camera())
{
  for (int i = 0; i < 9; i++)
    ids[i] = event_class_name_map().addNameId(fly_names[i]);
  group = register_shortcut_group("flymode", ids, 9);
  activate_shortcut_group(group);
}

FlyModeControl::~FlyModeControl()
{
  unregister_shortcut_group(group);
  delete camera;
  for (int id : ids)
    event_class_name_map().delRef(id);
}

void FlyModeControl::update(float dx, float dy)
{
  if (ConsoleDriver *console_driver = console::get_driver())
    if (console_driver->isVisible())
      return;
  struct Bit
  {
    int shortcut;
    unsigned bit;
  };
  static const Bit bits[] = {{FLY_FORW, FreeFlyCamera::MOVE_FORWARD}, {FLY_REV, FreeFlyCamera::MOVE_BACKWARD},
    {FLY_LEFT, FreeFlyCamera::MOVE_LEFT}, {FLY_RIGHT, FreeFlyCamera::MOVE_RIGHT}, {FLY_UP, FreeFlyCamera::MOVE_UP},
    {FLY_DOWN, FreeFlyCamera::MOVE_DOWN}, {FLY_W_UP, FreeFlyCamera::MOVE_WORLD_UP},
    {FLY_W_DOWN, FreeFlyCamera::MOVE_WORLD_DOWN}};
  camera->turbo = is_shortcut_pressed(ids[FLY_TURBO]);
  camera->moveBits = 0;
  for (const Bit &b : bits)
    if (is_shortcut_pressed(ids[b.shortcut]))
      camera->moveBits |= b.bit;
  camera->act(act_step_sec, dx, dy);
}

FlyModeControl *create_fly_mode()
{
  if (!fly_mode)
    fly_mode = new FlyModeControl;
  return fly_mode;
}

void toggle_fly_mode()
{
  FlyModeControl *fly = create_fly_mode();
  if (current == fly)
  {
    if (previous)
    {
      set_control_mode(previous);
      previous = nullptr;
    }
    return;
  }
  previous = current;
  TMatrix camera = TMatrix::IDENT;
  if (game_camera)
    game_camera(camera);
  fly->setCameraTm(camera);
  set_control_mode(fly);
}

void set_game_camera_source(void (*get_camera_tm)(TMatrix &)) { game_camera = get_camera_tm; }
