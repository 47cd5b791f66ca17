// The game scene's act and before-draw: the world's fixed steps and the frame's camera and projection.
#include "gameScene.h"

#include "gamePause.h"
#include "sceneFog.h"

#include <3d/mvu_drv3d.h>
#include <animChar/mvu_animCharacter2.h>
#include <fx/mvu_fxInterface.h>
#include <fx/mvu_gameView.h>
#include <fx/mvu_motionBlurFx.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_vegetationWind.h>
#include <gameSound.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <musicRadio.h>
#include <scene/mvu_levelFx.h>
#include <scene/mvu_streamingScene.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_frameCamera.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shaders.h>
#include <videoPlayer/mvu_videoPlayer.h>
#include <algorithm>
#include <math.h>

// Advances the world in act steps and gets each frame ready to draw. act moves the parts and
// engine systems on by scaled game time; beforeDraw then settles camera, projection and the parts'
// per-frame work, and draw runs the opaque and transparent passes. They share the current camera
// globals: takeControlCamera refreshes them both at the start of a world step and before a frame,
// and publish_frame_camera copies them to the other camera globals. The reset pair runs around a
// reset of the 3-D device.
TMatrix &current_camera_tm = game_camera_tm;
TMatrix &current_view_tm = game_view_tm;
Point3 &current_camera_pos = game_camera_pos;
float camera_fov = 90.f;

GameScene &game_scene()
{
  static GameScene scene;
  return scene;
}

IWorkCycleScene *get_game_scene() { return &game_scene(); }
IGameSceneRenderer *get_game_scene_renderer() { return &game_scene(); }
IGameEnvRenderer *get_game_env_renderer() { return &game_scene(); }

void set_camera_look_at(const Point3 &eye, const Point3 &target)
{
  // Builds the axes from two cross products: looking along +z, f is (0,0,1), right becomes (1,0,0)
  // and up (0,1,0). The eye must differ from the target and must not lie straight above or below
  // it, or there is no direction to normalize.
  const Point3 f = (target - eye).normalized(), right = (Point3(0, 1, 0) % f).normalized(), up = f % right;
  current_camera_tm.col[0] = right, current_camera_tm.col[1] = up, current_camera_tm.col[2] = f, current_camera_tm.col[3] = eye;
  current_view_tm = inverse(current_camera_tm);
  current_camera_pos = eye;
}

void GameScene::act()
{
  // The step is in microseconds: 10000 gives dt 0.01, and at game speed 0.5 gdt is 0.005. The
  // motion blur and afterAct get the unscaled dt.
  const float dt = work_cycle_act_step * 0.000001f;
  const float gdt = dt * work_cycle_game_speed;
  each({PART_SCRIPT_SHORTCUTS}, [&](GameScenePart &p) { p.act(gdt); });
  advance_video_players(int(dt * 1000000.f * 0.8f));
  each({PART_GUI_VISUALS}, [&](GameScenePart &p) { p.act(gdt); });
  update_music(gdt);
  if (!is_game_paused())
  {
    // Counted down before the test, so the step that ends the timer also moves the world. With
    // 0.015 left and gdt 0.01, the first step leaves 0.005 and holds the world; the second clamps
    // to 0 and acts it with the full gdt.
    slowMotionTimer = std::max(slowMotionTimer - gdt, 0.f);
    if (slowMotionTimer <= 0 && !hidden)
      actWorld(gdt);
    each({PART_GAME_CAMERA}, [&](GameScenePart &p) { p.act(gdt); });
  }
  TMatrix camera;
  // Asked for after the parts have acted, into a local matrix, so the blur follows the newest
  // camera while the scene's current one stays as it was.
  if (getControlCameraTm && updateMotionBlur && getControlCameraTm(camera))
    updateMotionBlur(camera, inverse(camera), dt);
  if (afterAct)
    afterAct(dt);
}

// The world's systems that look at the camera (the traffic's zones, the streaming scene) see it as the
// last step left it, however many frames were drawn since.
void GameScene::actWorld(float gdt)
{
  takeControlCamera();
  auto act = [gdt](GameScenePart &p) { p.act(gdt); };
  each({PART_CAMERA_FILTERS, PART_SPARK_TRAILS, PART_PHYS_WORLD, PART_GAME_MODE, PART_TIRE_TRACKS, PART_EXPLOSIONS}, act);
  if (streamingScene)
    streamingScene->update(current_camera_pos);
  if (streamingLoader)
    streamingLoader->update();
  each({PART_FX_POOL}, act);
  level_fx_update(gdt);
  each({PART_ANIM_OBJECTS}, act);
  if (!physWorldPaused)
    each({PART_TRAFFIC, PART_PEDESTRIANS, PART_FANS}, act);
}

// Every engine part's name for the frame's camera, written once per frame from the scene's own; the
// shaders' prepared states see new globals.
void publish_frame_camera()
{
  camera_world_tm = frame_camera_itm = current_camera_tm;
  camera_world_pos = frame_camera_pos = current_camera_pos;
  frame_view_tm = current_view_tm;
  shader_globals_changed = true;
}

bool GameScene::takeControlCamera()
{
  TMatrix camera;
  const bool taken = getControlCameraTm && getControlCameraTm(camera);
  if (taken)
  {
    current_camera_tm = camera;
    current_view_tm = inverse(camera);
  }
  // Read from the matrix even when the mode gave no camera, so the position agrees with whatever
  // camera is in force, such as one from set_camera_look_at.
  current_camera_pos = current_camera_tm.col[3];
  return taken;
}

void GameScene::beforeDraw(int real_usec, float game_sec)
{
  const float real_sec = real_usec * 0.000001f;
  const bool controlled = takeControlCamera();
  frameFov = camera_fov;
  // The filter changes the matrix in place, so view and position are derived again. It runs only
  // on a camera just taken: a kept one would carry the last frame's filtering into the next and
  // pile it up.
  if (controlled && filterFrameCamera)
  {
    filterFrameCamera(current_camera_tm, frameFov);
    current_view_tm = inverse(current_camera_tm);
    current_camera_pos = current_camera_tm.col[3];
  }
  publish_frame_camera();

  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  float wk, hk;
  scene_perspective(frameFov, w, h, wk, hk);
  Driver3d::setpersp(wk, hk, zNear, zFar);
  Driver3d::setview(0, 0, w, h, 0.f, 1.f);
  Driver3d::settm43(Driver3d::TM_VIEW, current_view_tm);

  auto before = [&](GameScenePart &p) { p.beforeRender(real_sec, game_sec); };
  each({PART_GARAGE, PART_GUI_VISUALS}, before);
  advance_shader_time(int(llround(real_sec * 1000000.0)));
  update_sound(real_sec);
  // Camera, projection, shader time and sound are done by now, so they keep running while the
  // scene is hidden.
  if (hidden)
    return;

  anim_char_prepare_frame();
  vegetation_wind.update(game_sec);
  each({PART_GRASS, PART_TIRE_TRACKS, PART_PHYS_WORLD}, before);
  const DriverDesc *desc = Driver3d::get_driver_desc();
  if (desc && desc->psVersionMask)
    each({PART_ENV_TEXTURES}, before);
  if (real_usec)
    each({PART_SPARK_TRAILS}, before);
  each({PART_FX_POOL}, before);
  level_fx_render(0);
  each({PART_ANIM_OBJECTS, PART_TRAFFIC, PART_PEDESTRIANS, PART_FANS}, before);
  if (land)
    land->continueLoading();
  if (postFx)
    postFx->update(game_sec);
  if (sceneVisibility)
    sceneVisibility->beforeRender();
  lastRealSec = real_sec;
  lastGameSec = game_sec;
}

void GameScene::draw()
{
  renderOpaque();
  renderTrans();
}

void GameScene::beforeReset()
{
  each({PART_EXPLOSIONS}, [](GameScenePart &p) { p.beforeDeviceReset(); });
  level_fx_reset();
  each({PART_FX_POOL}, [](GameScenePart &p) { p.beforeDeviceReset(); });
}

void GameScene::afterReset()
{
  flush_shader_state_blocks();
  if (postFx)
    postFx->init(nullptr, nullptr, nullptr);
  if (landRenderer && land)
  {
    // The land is prepared around the camera's place on the ground, x and z, as y is up.
    const float pos[2] = {current_camera_pos.x, current_camera_pos.z};
    landRenderer->prepareAll(pos, *land, false);
    landRenderer->prepare(pos, *land, false, false);
    land->finishLoading();
  }
  each({PART_ENV_TEXTURES}, [](GameScenePart &p) { p.afterDeviceReset(); });
}
