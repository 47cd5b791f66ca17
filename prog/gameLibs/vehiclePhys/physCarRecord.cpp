#include "physCarRecord.h"
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>
#include <vehiclePhys/mvu_physCar.h>
#include <algorithm>
#include <cmath>

namespace
{
// Beyond ten kilometres the sums and differences below lose the small sizes: such values are unsound too.
float finite_or(float v, float def) { return std::isfinite(v) && std::fabs(v) < 1e4f ? v : def; }

Point3 read_point(IGenLoad &s)
{
  Point3 p;
  p.x = finite_or(s.readReal(), 0), p.y = finite_or(s.readReal(), 0), p.z = finite_or(s.readReal(), 0);
  return p;
}

// Suspension travel, wheel radius and mass divide later: values that would make them zero or
// negative become the smallest sound ones.
void read_axle(IGenLoad &s, PhysCarAxleRecord &a)
{
  RayCarWheelParams &w = a.wheel;
  w.attach = read_point(s);
  w.suspMin = finite_or(s.readReal(), 0);
  w.suspMax = finite_or(s.readReal(), 0);
  w.suspRest = finite_or(s.readReal(), 0);
  w.radius = finite_or(s.readReal(), 0);
  w.mass = finite_or(s.readReal(), 0);
  uint8_t tail[4];
  s.read(tail, 4);
  w.driven = tail[0] != 0;
  w.suspMax = std::max(w.suspMax, w.suspMin + 0.01f);
  w.radius = std::max(w.radius, 0.01f);
  w.mass = std::max(w.mass, 0.1f);
}
} // namespace

void read_physcar_data(IGenLoad &s, PhysCarRecord &r)
{
  int version = s.readInt();
  if (version != PHYSCAR_VERSION)
    MVU_FATAL("Invalid PhysCar resource version %d (%d required)", version, PHYSCAR_VERSION);
  for (int i = 0; i < 4; i++)
    r.modelTm.col[i] = read_point(s);
  read_axle(s, r.axle[0]);
  read_axle(s, r.axle[1]);
  r.suspDir = read_point(s);
  if (!(r.suspDir * r.suspDir > 1e-12f))
    r.suspDir = {0, -1, 0};
  r.box.lim[0] = read_point(s);
  r.box.lim[1] = read_point(s);
  r.sphere.c = read_point(s);
  r.sphere.r = finite_or(s.readReal(), -1);
  r.sphere.r2 = finite_or(s.readReal(), -1);
}
