// Sounds of rushing past things: one OcclusionSound each side of the listener plays its event when
// the side distance (to the level and to other cars) keeps changing at speed; and the wheel-skid
// sound of each car, following the loudest sliding contact of the frame.
#pragma once
#include "soundEvent.h"
#include "soundRing.h"
#include "soundWorld.h"

class OcclusionSound : public SoundEvent
{
public:
  OcclusionSound(const char *path, const char *event_name, float side);
  // P: source position, D: side direction, V: source velocity.
  void update(const Point3 &position, const Point3 &side_dir, const Point3 &velocity);

private:
  SoundRing<float, 10> changes;
  SoundRing<float, 5> distances;
  float lastDistance = 10.0f;
  float side;
  float smoothedSpeed = 0;
  FMOD::EventParameter *velParam = nullptr, *distParam = nullptr, *panParam = nullptr;
};

class WheelSkidSound
{
public:
  WheelSkidSound();
  ~WheelSkidSound();
  WheelSkidSound(const WheelSkidSound &) = delete;
  WheelSkidSound &operator=(const WheelSkidSound &) = delete;

  // One sliding wheel contact of the physics step (speed in units a second).
  void addSlide(const Point3 &position, const Point3 &velocity, float slide_speed);
  void update();
  SoundEvent &event() { return *sound; }

private:
  SoundRing<float, 10> slides;
  float frameMax = 0;
  Point3 contactPos, contactVel;
  SoundEvent *sound;
};

void update_wheel_skid_sounds(float dt);

// Slab test of the segment origin .. origin + dir * length against the box; the entry fraction.
bool segment_box_entry(const Point3 &box_min, const Point3 &box_max, const Point3 &origin, const Point3 &dir,
  float length, float &entry);
