/*
 * Holds no camera state of its own: both the scene part and the matrix function fetch the current
 * camera through the hook anew, so a switch of camera takes effect at the next call.
 */
#include "carSceneCamera.h"
#include "carCamera.h"
#include "carPlayer.h"
#include <gameScene.h>

CarCameraHooks car_camera_hooks = {};

namespace
{
ICarCamera *current_camera() { return car_camera_hooks.currentCamera ? car_camera_hooks.currentCamera() : nullptr; }

class CarCameraPart final : public GameScenePart
{
public:
  void act(float gdt) override
  {
    ICarCamera *cam = current_camera();
    if (!cam)
      return;
    BaseCarPlayer *player = car_camera_hooks.camViewPlayer ? car_camera_hooks.camViewPlayer() : nullptr;
    cam->update(player ? player->getCar() : nullptr, gdt);
  }
};
} // namespace

GameScenePart &car_camera_scene_part()
{
  static CarCameraPart part;
  return part;
}

bool current_car_camera_tm(TMatrix &camera_tm)
{
  ICarCamera *cam = current_camera();
  if (!cam)
    return false;
  // The field of view is asked for first, so camera_fov may change even when getITm then returns
  // false.
  cam->getFov(camera_fov);
  return cam->getITm(camera_tm);
}
