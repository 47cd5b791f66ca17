// Private to the effects library: what blood and rain share: drops falling ballistically, their
// fall time, the splashes they leave lying in the surface they hit, and the size and colour
// curves over a drop's or splash's life.
#pragma once
#include "animPlaneCurves.h"

#include <fx/mvu_fxCollision.h>
#include <math/mvu_math3d.h>

class FxBlobReader;
struct FxLoader;

struct FxCurveSize
{
  float scale = 1;
  CubicCurve func;
  void load(FxBlobReader &blob, const FxLoader &loader);
  float at(float t) const { return scale * func.value(t); }
};

struct FxCurveColor
{
  E3DCOLOR color = E3DCOLOR(0xFFFFFFFF);
  CubicCurve red, green, blue, alpha;
  void load(FxBlobReader &blob, const FxLoader &loader);
  // Each channel's curve times its byte, clamped to [0, 1]: red, green, blue, alpha.
  void channels(float t, float out[4]) const;
};

struct FxDrop
{
  Point3 pos0, vel, halfAccel;
  float age = 0, life = -1, splashTime = 0;
  Point3 normal;
  Point3 at(float a) const { return pos0 + vel * a + halfAccel * (a * a); }
  Point3 velocityAt(float a) const { return vel + halfAccel * (2 * a); }
};

// Seconds for a drop of vertical speed v to fall the height d.
float fx_fall_time(float v, float d, float gravity);
// The half axes of a splash lying in the plane of normal n, turned by theta about it, of size s.
void fx_floor_axes(const Point3 &n, float theta, float s, Point3 &axisU, Point3 &axisV);
// The frame of a splash at normalised age t, running through 1 .. frames - 1 (0 for one frame).
int fx_splash_frame(float t, int frames);

// What the quads of drops and splashes are built with in a frame: the view, the effects'
// brightness scale and the steps of an atlas of framesX by framesY frames (with one frame, the
// whole texture).
struct FxDropView
{
  Matrix44 vp;
  Point3 camPos;
  float k = 1, du = 1, dv = 1;
  int frames = 1;
  Point2 stepA, stepB;

  FxDropView(int framesX, int framesY);
};
