// Debug 3-D drawing through the driver with fixed-function states: cached coloured lines flushed as line
// lists, immediate lines, spheres, capsules and boxes drawn with the colour as texture factor, and timed
// lines kept for a number of frames. Main thread, inside a scene.
#pragma once
#include <math/mvu_math3d.h>

// The debug form of a capsule: end centres, unit axis direction and radius.
struct DebugCapsule
{
  Point3 a, b, dir;
  float r;
};

void begin_draw_cached_debug_lines(bool zEnable, bool zWrite);
void set_cached_debug_lines_tm(const TMatrix &tm);
void draw_cached_debug_line(const Point3 &from, const Point3 &to, E3DCOLOR color);
void end_draw_cached_debug_lines();
void draw_cached_debug_box(const BBox3 &box, E3DCOLOR color);
void draw_cached_debug_circle(const Point3 &center, const Point3 &axis1, const Point3 &axis2, float radius,
  E3DCOLOR color, int segments);
void draw_cached_debug_sphere(const Point3 &center, float radius, E3DCOLOR color, int segments);

void draw_debug_line(const Point3 &from, const Point3 &to, E3DCOLOR color);
void draw_debug_sphere(const Point3 &center, float radius, E3DCOLOR color);
void draw_debug_capsule(const DebugCapsule &capsule, E3DCOLOR color);
void draw_debug_box_tm(const BBox3 &box, const TMatrix &tm, E3DCOLOR color);

void add_debug_line(float x0, float y0, float z0, float x1, float y1, float z1, E3DCOLOR color);
void draw_debug_lines();
// Timed lines still kept.
int debug_lines_count();
