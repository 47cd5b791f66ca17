// The GUI's input path in the game.
#include "gameInput.h"
#include "gameModules.h"
#include "gameStartup.h"

#include <carControl.h>
#include <carSceneCamera.h>
#include <gameScene.h>
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_guiCursor.h>
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_guiModules.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiBase/mvu_shortcuts.h>
#include <math.h>

namespace
{
bool shot_requested[2] = {false, false}; // the plain and the huge screen shot

// Above the demo city's centre, looking north and a little down.
TMatrix start_camera()
{
  const float pitch = -0.35f, sp = sinf(pitch), cp = cosf(pitch);
  TMatrix tm = TMatrix::IDENT;
  tm.col[1] = Point3(0, cp, -sp);
  tm.col[2] = Point3(0, sp, cp);
  tm.col[3] = Point3(0, 30, -60);
  return tm;
}

void create_gui_and_fly_mode(const char *font_list)
{
  install_gui_cursor();
  register_gui_widget_renderers();
  create_gui_modules(font_list);
  create_lua_gui_modules();
  FlyModeControl *fly = create_fly_mode();
  fly->setCameraTm(start_camera());
  set_control_mode(fly);
}

void load_key_bindings(const DataBlock &bindings, const char *file)
{
  load_shortcuts(bindings);
  set_hotkey_blk_name(file);
}

// The car controller gives no camera while the game mode has none; no mode at all: the game mode's camera.
bool control_camera(TMatrix &tm)
{
  IControlMode *mode = get_control_mode();
  if (mode == &car_control())
    return car_control().cameraTm(tm);
  if (mode)
    mode->getCameraTm(tm);
  return mode != nullptr || current_car_camera_tm(tm);
}

// The car controller's filters shake and smooth only the camera it gives.
void filter_frame_camera(TMatrix &tm, float &fov)
{
  if (get_control_mode() == &car_control())
    car_control().filterCamera(tm, fov);
}

void current_camera(TMatrix &tm)
{
  if (!control_camera(tm))
    tm = start_camera();
}

void request_screen_shot(int which) { shot_requested[which != 0] = true; }
bool take_screen_shot_request(bool huge)
{
  const bool requested = shot_requested[huge];
  shot_requested[huge] = false;
  return requested;
}
} // namespace

void install_game_input()
{
  game_startup_hooks.createGuiModules = create_gui_and_fly_mode;
  game_startup_hooks.loadKeyBindings = load_key_bindings;
  game_startup_hooks.initGameJoystick = init_game_joystick;
  game_scene().getControlCameraTm = control_camera;
  game_scene().filterFrameCamera = filter_frame_camera;
  set_game_camera_source(current_camera);
  game_gui_actions.requestScreenshot = request_screen_shot;
  game_module_hooks.takeScreenShotRequest = take_screen_shot_request;
}
