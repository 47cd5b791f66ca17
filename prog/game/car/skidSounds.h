// The tyre-skid loops of the local car's wheels, reached through this seam: the sound module names
// its own car and driver interfaces after the vehicle model's, so its skid header and the car
// headers cannot meet in one unit.
#pragma once
#include <math/mvu_math3d.h>

class WheelSkidSound;

WheelSkidSound *create_wheel_skid_sound();
void destroy_wheel_skid_sound(WheelSkidSound *sound);
void add_wheel_skid_slide(WheelSkidSound *sound, const Point3 &pos, const Point3 &velocity, float slide);
