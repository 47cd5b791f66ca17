/*
 * Wraps WheelSkidSound in plain functions; the caller owns the created sound and must hand it back
 * for deletion.
 */
#include "skidSounds.h"
#include <occlusionSound.h>

WheelSkidSound *create_wheel_skid_sound() { return new WheelSkidSound; }
void destroy_wheel_skid_sound(WheelSkidSound *sound) { delete sound; }
void add_wheel_skid_slide(WheelSkidSound *sound, const Point3 &pos, const Point3 &velocity, float slide)
{
  sound->addSlide(pos, velocity, slide);
}
