// The world traces: the game's one entry to ray and sphere queries against the current level's static
// geometry. Every call asks for the level's tracer list afresh, so traces during a level change see
// the current one. Distances are in units of the direction's length.
#pragma once
#include <math/mvu_math3d.h>

// dist: in the maximum, out the nearest hit's; outputs unchanged on a miss.
bool trace_ray(const Point3 &start, const Point3 &dir, float &dist, int &mat_id);
bool trace_ray_with_normal(const Point3 &start, const Point3 &dir, float &dist, Point3 &normal, int &mat_id);
bool ray_hit_scene(const Point3 &start, const Point3 &dir, float length);
// Where a sphere of the radius can stand on the way from target to position: stored as the last
// clipped position (pushed out along that line only, at most 30 queries).
void clip_sphere_to_scene(const Point3 &position, const Point3 &target, float radius);
void get_last_clipped_position(Point3 &out);
