// Camera filters: the smoothing and shake filters scripts put on the game camera. They live in one
// global list, are advanced once per act step by the game scene (the camera-filters part) and applied
// to the final camera matrix (camera to world) and field of view when the camera is produced. Shakes
// are decaying sines that leave the list once their envelope drops below their minimum.
#pragma once
#include <math/mvu_math3d.h>

class CameraFilter
{
public:
  virtual ~CameraFilter() = default;
  virtual void update(float dt) = 0;
  virtual void apply(TMatrix &tm, float &fov) = 0;
};

// The script functions of "scene", in their argument order.
void filterCameraSmooth(bool smooth_pos, bool smooth_dir, bool smooth_fov, float factor, float duration);
void filterCameraShakePos(const Point3 &vector, float amplitude, float damping, float frequency, float min_amplitude);
void filterCameraShakeDir(const Point3 &angles_deg, float damping, float frequency, float min_amplitude);
void filterCameraShakeFov(float amplitude, float damping, float frequency, float min_amplitude);
void clearCameraFilters();

// Every filter's update, then (from the camera code) every filter's apply, in list order.
void update_camera_filters(float dt);
void apply_camera_filters(TMatrix &tm, float &fov);
// Live filters in the list (free slots not counted).
int camera_filter_count();

// The filters' part of the game scene (act: update_camera_filters); joined by the "racers" module.
class GameScenePart;
GameScenePart &camera_filters_scene_part();
