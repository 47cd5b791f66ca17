// AnimatedCamera: a camera that follows a car along the path of the node "camera" of an animation
// clip, played over a duration once or in a loop. The path is placed in the car's frame; the eye
// follows on a spring (jumping over long distances) kept out of the static scene, the orientation
// turns 5 % of the way per step. game.createAnimatedCamera makes one; the script instance owns it.
#pragma once
#include "carCamera.h"
#include <anim/mvu_quat.h>
#include <generic/mvu_dynArray.h>
#include <vehiclePhys/mvu_carInterfaces.h>

class AnimData;
struct AnimKeyTrack;
class DataBlock;

// The tuning of a described camera (a camera description block; an empty block gives the defaults).
struct CameraDescription
{
  int useMode = 3;
  uint16_t kind = 0xFFFF, backKind = 0xFFFF;
  Point3 targetOffset = Point3(0, 1.5f, -1), cameraOffset = Point3(0, 2.5f, -6); // x negated
  bool clip = true;
  float timediv = 10, collRadius = 0.25f, linearSpring = 2;
  Point3 springef = Point3(30000, 10000, 500000), vfric = Point3(0.2f, 0.8f, 0.2f);
  float wheelAngleK = 0.2f, rotK = 0, rotThres = 0, fov = 90;
  bool boundToChar = false;
  Tab<Point4> shakes;

  void load(const DataBlock &blk);
};
// "def"/"all" 3, "off" 0, else 1 for "control", 2 for "tv", 4 for "replay" in the lower-cased text.
int camera_use_mode(const char *text);

// Standard conversions (Hamilton product convention): a rotation's axes to a quaternion and back.
Quat quat_of_axes(const Point3 &x, const Point3 &y, const Point3 &z);
void axes_of_quat(const Quat &q, TMatrix &tm);
Quat quat_mul(const Quat &a, const Quat &b);
// From a toward b by the fraction t, the short way; normalised.
Quat quat_slerp(const Quat &a, const Quat &b, float t);

class AnimatedCamera final : public ICarCamera
{
public:
  // Null without the clip (an "Anim2Data" resource), without a "camera" node or with a duration of 0
  // or less. make takes the clip itself and adds its own reference.
  static AnimatedCamera *create(const char *anim, bool loop, float duration);
  static AnimatedCamera *make(AnimData *clip, bool loop, float duration);
  ~AnimatedCamera();

  void reset() override {}
  void update(IPhysCar *car, float dt) override;
  bool getViewTm(TMatrix &out) override;
  bool getITm(TMatrix &out) override;
  bool getFov(float &) override { return false; }
  void lookBack(bool) override {}

  void setTarget(ICameraTarget *t);
  void step(float dt);
  void resetToTarget();

  // Sampled at the play time (the scale track is not used).
  Point3 samplePosition() const;
  Quat sampleRotation() const; // as stored in the clip

  // The desired eye for an offset in the target's frame.
  static Point3 offset(const Point3 &o, const TMatrix &target);
  Point3 spring(const Point3 &p, const Point3 &target, float dt);

  CameraDescription desc;
  ICameraTarget *target = nullptr;
  TMatrix camTm = TMatrix::IDENT, viewTm = TMatrix::IDENT; // camera to world and its inverse
  Point3 velocity = Point3(0, 0, 0);
  float duration = 1, playTime = 0, fov = 90;
  bool loop = true, boundToWorld = false;
  Quat orientation;

private:
  AnimatedCamera(AnimData *clip, const AnimKeyTrack *pos, const AnimKeyTrack *rot);
  void desired(const TMatrix &t, Point3 &eye, Quat &q) const;
  void setMatrix(const Quat &q, const Point3 &eye);

  AnimData *clip; // one reference held
  const AnimKeyTrack *posTrack, *rotTrack;
  float posLast, rotLast;
};

// game.createAnimatedCamera(anim, loop, duration) → ICarCamera or null.
void register_animated_camera();
