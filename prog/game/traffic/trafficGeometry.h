// Geometry the traffic and the pedestrians share.
#pragma once
#include <math/mvu_math3d.h>

// The shortest distance between the segments a0-a1 and b0-b1.
float segment_distance(const Point3 &a0, const Point3 &a1, const Point3 &b0, const Point3 &b1);
