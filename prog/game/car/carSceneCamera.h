// The game mode's camera in the game scene: in every act step the current camera follows the car of
// the camera-view player, and it gives the frame's camera matrix and field of view.
#pragma once
#include <math/mvu_math3d.h>

class BaseCarPlayer;
class GameScenePart;
class ICarCamera;

// The game mode's getCamera and getCamViewPlayer; a null hook or result: no camera, no car.
struct CarCameraHooks
{
  ICarCamera *(*currentCamera)();
  BaseCarPlayer *(*camViewPlayer)();
};
extern CarCameraHooks car_camera_hooks;

// The part of the game scene's camera slot.
GameScenePart &car_camera_scene_part();
// The current camera's matrix, its field of view into camera_fov (kept when it gives none);
// false without a camera.
bool current_car_camera_tm(TMatrix &camera_tm);
