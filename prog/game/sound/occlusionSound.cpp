/*
 * Measures how far the nearest thing is to one side of a source and plays an event when that
 * distance keeps changing at speed. Each update probes the level, then the other cars, and puts
 * the result into two short averages: one decides whether to play, the other drives the event's
 * parameters.
 */
#include "occlusionSound.h"
#include <cmath>

namespace
{
const float probe_reach = 10.0f;
}

// Cuts the segment to the part inside all three pairs of planes. From x = 0 along +x for 10 units,
// a box from 4 to 6 gives enter 0.4 and exit 0.6. A start inside the box gives 0.
bool segment_box_entry(const Point3 &box_min, const Point3 &box_max, const Point3 &origin, const Point3 &dir,
  float length, float &entry)
{
  Point3 end = origin + dir * length;
  float enter = 0, exit = 1;
  for (int i = 0; i < 3; i++)
  {
    float h = origin[i], l = end[i], lo = box_min[i], hi = box_max[i];
    float in, out;
    // A segment that does not move along this axis also lands here. It never divides by zero:
    // outside the slab it returns, inside it takes 0 and 1.
    if (h >= l)
    {
      if (l > hi || h < lo)
        return false;
      in = h > hi ? (hi - h) / (l - h) : 0;
      out = l < lo ? (lo - h) / (l - h) : 1;
    }
    else
    {
      if (h > hi || l < lo)
        return false;
      in = h < lo ? (lo - h) / (l - h) : 0;
      out = l > hi ? (hi - h) / (l - h) : 1;
    }
    enter = in > enter ? in : enter;
    exit = out < exit ? out : exit;
    if (exit < enter)
      return false;
  }
  entry = enter;
  return true;
}

OcclusionSound::OcclusionSound(const char *path, const char *event_name, float side)
  : SoundEvent(path, event_name), side(side)
{
}

void OcclusionSound::update(const Point3 &P, const Point3 &D, const Point3 &V)
{
  if (eventIndex < 0)
    return;
  SoundWorld &world = sound_world();
  // A level vector across D, scaled to 0.05, spreads the five rays from -0.1 to 0.1. For a
  // vertical D it is zero and the rays coincide.
  Point3 S(-D.z, 0, D.x);
  float across = S.length();
  S = across > 0 ? S * (0.05f / across) : Point3();
  float d = probe_reach;
  int material = -1;
  for (int i = -2; i <= 2; i++)
    world.traceRay(P + S * float(i), D, d, material);

  IPhysCar *hitCar = nullptr;
  ICarController *local = world.getLocalCarController();
  for (int i = 0; i < world.carCount(); i++)
  {
    IPhysCar *car = world.getCar(i);
    ICarDriver *player = car ? car->getPlayer() : nullptr;
    if (!car || (player && local && player->getController() == local))
      continue;
    BBox3 box = car->getBoundBox();
    Point3 e = box.center() - P;
    // Skips cars whose centre is beyond the nearest hit so far or behind the probe.
    if (e * e > d * d || e * D < 0)
      continue;
    box.lim[1].y += 2.0f;
    float f = 0;
    if (segment_box_entry(box.lim[0], box.lim[1], P, D, d, f) && f * d < d)
    {
      d = f * d;
      hitCar = car;
    }
  }

  distances.add(d);
  // The change is taken against the previous update's distance, so lastDistance is replaced only
  // afterwards.
  changes.add(fabsf(d - lastDistance));
  lastDistance = d;

  Point3 relative = V;
  if (hitCar)
  {
    relative = V - hitCar->getSpeed();
  }
  float r = relative.length();
  // Starting at 0, a steady speed of 10 gives 3, then 5.1, and so on towards 10.
  smoothedSpeed = smoothedSpeed * 0.7f + r * 0.3f;
  if (!(changes.average() > 0.3f && r > 3.0f))
    return;

  if (!instance)
  {
    play();
    if (instance)
    {
      setParam(-1, 0);
      auto find = [&](const char *name) {
        FMOD::EventParameter *p = nullptr;
        return instance->getParameter(name, &p) == FMOD_OK ? p : nullptr;
      };
      panParam = find("pan");
      velParam = find("vel");
      distParam = find("dist");
      if (distParam)
        distParam->setValue(lastDistance);
    }
  }
  if (!instance)
    return;
  setParam(-1, 0.4f);
  if (velParam)
    velParam->setValue(smoothedSpeed * 3.6f);
  float a = distances.average();
  float current = 0;
  // While the event plays, its distance parameter is only ever lowered.
  if (distParam && distParam->getValue(&current) == FMOD_OK && a < current)
    distParam->setValue(a);
  if (panParam)
    panParam->setValue((a * 0.5f / probe_reach + 0.5f) * side);
}
