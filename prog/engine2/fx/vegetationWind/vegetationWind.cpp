/*
 * Swings four pairs of springs towards random targets and turns their angles into twelve direction
 * vectors for the shaders. load comes first, as it sets the seed, the spring settings and the
 * variable ids. update then advances the springs, and setShaderVars publishes the rotated camera
 * axes. One seed is shared by all the springs, so changing the order of the steps changes the
 * motion.
 */
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_vegetationWind.h>
#include <shaders/mvu_shaders.h>

#include <cmath>
#include <cstdio>

VegetationWind vegetation_wind;

namespace
{
WindSpringParams read_params(const DataBlock *blk, float defaultAmp)
{
  // Stands in for a missing group so that each setting falls back to its default. It must live as
  // long as the reference b.
  DataBlock empty;
  const DataBlock &b = blk ? *blk : empty;
  return {b.getReal("amp", defaultAmp), b.getReal("pk", 10), b.getReal("ik", 0), b.getReal("dk", 0.02f)};
}

// An angle of exactly 0 gives 1 and 0 without evaluating.
float cos0(float a) { return a == 0 ? 1 : std::cos(a); }
float sin0(float a) { return a == 0 ? 0 : std::sin(a); }
} // namespace

void VegetationWind::load(const DataBlock &blk)
{
  seed = uint32_t(blk.getInt("seed", 12345));
  rocking = read_params(blk.getBlockByName("rocking"), 0.05f);
  rustling = read_params(blk.getBlockByName("rustling"), 0.2f);
  for (auto &entry : entries)
    entry[0] = entry[1] = WindSpring();
  for (int n = 0; n < 4; n++)
    for (int axis = 0; axis < 3; axis++)
    {
      char name[32];
      snprintf(name, sizeof(name), "windMatrix%d%c", n + 1, "XYZ"[axis]);
      varIds[n][axis] = get_shader_variable_id(name);
      if (varIds[n][axis] < 0)
        fatal_error("Shader variable '%s' not found.", name);
    }
}

void VegetationWind::step(WindSpring &s, const WindSpringParams &p, float dt)
{
  const float t = s.target, a = s.angle, v = s.vel;
  // Maps 15 bits of the seed to a range from -amp to just below +amp. A seed of 0 becomes 12345,
  // whose upper bits are 0, so the target is -amp.
  seed = seed * 1103515245u + 12345u;
  s.target = float(int((seed >> 16) & 0x7FFF) * 2 - 32768) / 32768.0f * p.amp;
  s.angle = a + v * dt;
  s.vel = v + dt * p.pk * ((s.target - a) - p.dk * v + p.ik * (2 * (t - a) - v * dt));
}

void VegetationWind::update(float dt)
{
  for (auto &entry : entries)
  {
    step(entry[0], rocking, dt);
    step(entry[1], rustling, dt);
  }
}

void VegetationWind::entryAxes(int i, Point3 &m0, Point3 &m1, Point3 &m2) const
{
  const float r = entries[i][0].angle, u = entries[i][1].angle;
  const float cr = cos0(r), sr = sin0(r), cu = cos0(u), su = sin0(u);
  m0 = Point3(cr * cu, -sr, cr * su);
  m1 = Point3(sr * cu, cr, sr * su);
  m2 = Point3(-su, 0, cu);
}

void VegetationWind::setShaderVars(const TMatrix &cameraTm)
{
  for (int i = 0; i < 4; i++)
  {
    Point3 m[3];
    entryAxes(i, m[0], m[1], m[2]);
    for (int axis = 0; axis < 3; axis++)
    {
      // transformDir leaves out the camera's position, and the third axis is published reversed.
      const Point3 w = cameraTm.transformDir(m[axis]) * (axis == 2 ? -1.0f : 1.0f);
      set_shader_global_color4(varIds[i][axis], Color4{w.x, w.y, w.z, 0});
    }
  }
}
