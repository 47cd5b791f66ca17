// The level's ambient lighting and the three kinds of lighting providers.
#include "shLighting.h"

#include "gameScene.h"
#include "worldTraces.h"

#include <ioSys/mvu_genIo.h>
#include <scene/mvu_levelLights.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <algorithm>
#include <math.h>
#include <string.h>

// Answers what ambient light falls on a moving object, as 27 floats: nine RGB coefficients.
// get_sh_lighting_at is the base query, on the loaded light volume or else the default lighting.
// The providers cache its answers per object and differ in when they ask again and how they blend.
// The smoothed provider wraps a point provider and, when read, adds the cloudy blend and the cars'
// lights; a car's probe owns one such provider. The volume, the default, the cloudy state and the
// fixed sampling position are shared by the whole file.
void (*add_car_lights_at)(const Point3 &, const ShLightProvider *, float[27]) = nullptr;
void (*add_player_car_lights_at)(const Point3 &, const ShLightProvider *, float[27]) = nullptr;

namespace
{
constexpr int SH_FLOATS = 27;
constexpr float FAR = 3.4028235e38f;

LevelLightsList *volume = nullptr;
SH3Lighting default_lighting = {};
SH3Lighting cloudy_lighting = {};
float cloudy_factor = 0;
bool fake_light_pos_on = false;
Point3 fake_light_pos(0, 0, 0);

class SceneRayTest final : public LightRayCallback
{
public:
  bool rayHit(const Point3 &from, const Point3 &dir, float max_dist) override { return ray_hit_scene(from, dir, max_dist); }
} ray_test;

// Views the nine colours as 27 consecutive floats, which relies on Color3 being three floats
// without padding.
float *floats(SH3Lighting &sh) { return &sh.sh[0].r; }

// Keeps the light at the eight corners of the cell around the object and blends them by position.
// The corners are queried only when the object enters another cell, so movement within a cell
// costs no query.
class GridProvider final : public ShLightProvider
{
public:
  explicit GridProvider(float cell) : cell(cell) {}
  void update(const Point3 &pos, bool) override
  {
    int c[3];
    float f[3];
    for (int k = 0; k < 3; k++)
    {
      const float q = pos[k] / cell;
      // The cast cuts toward zero, so negative positions go one cell further down. With a cell of
      // 2, position 3 gives cell 1 and fraction 0.5, and -3 gives cell -2 and fraction 0.5.
      // Exactly -2 gives cell -2 and fraction 1, which is still the right corner.
      c[k] = int(q) - (pos[k] < 0 ? 1 : 0);
      f[k] = q - float(c[k]);
    }
    if (c[0] != cellIdx[0] || c[1] != cellIdx[1] || c[2] != cellIdx[2])
    {
      memcpy(cellIdx, c, sizeof(c));
      // Bits 0, 1 and 2 of i choose the near or far corner along x, y and z: i = 5 is the corner
      // (1, 0, 1).
      for (int i = 0; i < 8; i++)
        get_sh_lighting_at(Point3(float(c[0] + (i & 1)) * cell, float(c[1] + (i >> 1 & 1)) * cell, float(c[2] + (i >> 2)) * cell),
          corners[i]);
    }
    // Trilinear weights: the lighting is continuous across cell borders.
    float weights[8], sum = 0;
    for (int i = 0; i < 8; i++)
    {
      const int a = i & 1, b = i >> 1 & 1, d = i >> 2;
      // Along each axis the near corner weighs 1 - f and the far one f; with all fractions 0.25
      // the first corner gets 0.75 cubed, about 0.42.
      weights[i] = (1 - fabsf(f[0] - float(a))) * (1 - fabsf(f[1] - float(b))) * (1 - fabsf(f[2] - float(d)));
      sum += weights[i];
    }
    for (int j = 0; j < SH_FLOATS; j++)
    {
      float v = 0;
      for (int i = 0; i < 8; i++)
        v += corners[i][j] * weights[i];
      current[j] = sum > 0 ? v / sum : 0;
    }
  }
  const float *getSh() override { return current; }
  void destroy() override { delete this; }

private:
  float current[SH_FLOATS] = {};
  float cell;
  // Start values that no ordinary position yields, so the first update fills the corners.
  int cellIdx[3] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  float corners[8][SH_FLOATS] = {};
};

// Samples again only after the object has moved more than the radius from the last sampled
// position, and returns the mean of the last three samples, so one new sample shifts the light by
// a third of its difference from the one it replaces.
class PointProvider final : public ShLightProvider
{
public:
  explicit PointProvider(float radius) : radiusSq(radius * radius) {}
  void update(const Point3 &pos, bool reset) override
  {
    if (lengthSq(pos - last) <= radiusSq)
      return;
    last = pos;
    // A reset fills the whole ring, so older samples drop out at once. The ring starts at zero, so
    // a new provider needs its first update with reset to show the full light.
    if (reset)
    {
      get_sh_lighting_at(pos, current);
      for (float *r : ring)
        memcpy(r, current, sizeof(current));
      return;
    }
    get_sh_lighting_at(pos, ring[ringIndex]);
    ringIndex = (ringIndex + 1) % 3;
    for (int j = 0; j < SH_FLOATS; j++)
      current[j] = (ring[0][j] + ring[1][j] + ring[2][j]) * 0.33333334f;
  }
  const float *getSh() override { return current; }
  void destroy() override { delete this; }

private:
  float current[SH_FLOATS] = {};
  float ring[3][SH_FLOATS] = {};
  float radiusSq;
  Point3 last = Point3(FAR, FAR, FAR);
  int ringIndex = 0;

  static float lengthSq(const Point3 &d)
  {
    // Far sentinel minus a position overflows to infinity, which always exceeds the radius.
    return d.x * d.x + d.y * d.y + d.z * d.z;
  }
};

// One array serves all smoothed providers: what getSh returns holds only until the next getSh of
// any of them.
float smoothed_output[SH_FLOATS];

// The inner provider supplies a target and each update moves the current light toward it by
// factor. The step is per call, not per second: with 0.2, a target jumping from 0 to 1 gives 0.2,
// 0.36, 0.488.
class SmoothedProvider final : public ShLightProvider
{
public:
  SmoothedProvider(float factor, float radius) : inner(create_point_sh_light(radius)), factor(factor) {}
  void update(const Point3 &pos, bool reset) override
  {
    last = pos;
    if (inner)
    {
      inner->update(pos, reset);
      memcpy(target, inner->getSh(), sizeof(target));
    }
    else
      get_sh_lighting_at(pos, target);
    for (int j = 0; j < SH_FLOATS; j++)
      current[j] = reset ? target[j] : current[j] + (target[j] - current[j]) * factor;
  }
  const float *getSh() override
  {
    // The additions go onto a copy; written into current, they would pile up from one reading to
    // the next.
    memcpy(smoothed_output, current, sizeof(current));
    apply_cloudy_lighting(smoothed_output);
    const Point3 d = last - current_camera_pos;
    // 2500 is 50 m squared: objects farther from the camera go without car lights. Passing this
    // provider lets the callbacks leave out the car it belongs to.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 2500.f)
    {
      if (add_car_lights_at)
        add_car_lights_at(last, this, smoothed_output);
      if (add_player_car_lights_at)
        add_player_car_lights_at(last, this, smoothed_output);
    }
    // Only the first colour is limited to 1; the other eight coefficients keep their values, which
    // may be negative.
    for (int k = 0; k < 3; k++)
      smoothed_output[k] = std::min(smoothed_output[k], 1.f);
    return smoothed_output;
  }
  void destroy() override
  {
    // The inner provider is owned here. The interface's destructor is protected, so providers are
    // freed through destroy().
    if (inner)
      inner->destroy();
    delete this;
  }

private:
  ShLightProvider *inner;
  float current[SH_FLOATS] = {}, target[SH_FLOATS] = {};
  float factor;
  Point3 last = Point3(0, 0, 0);
};

// The car asks with its position; it copies the coefficients at once, before any other provider's
// turn at the shared buffer.
class CarLightProbe final : public ICarLightProbe
{
public:
  void setPos(const Point3 &pos, bool immediate) override { provider->update(pos, immediate); }
  const float *getLighting() override { return provider->getSh(); }
  void release() override
  {
    provider->destroy();
    delete this;
  }

  ShLightProvider *const provider = create_smoothed_sh_light(0.2f, 3.f);
};

Color3 read_color3(IGenLoad &stream)
{
  Color3 c;
  stream.read(&c, sizeof(c));
  return c;
}
} // namespace

void get_sh_lighting_at(const Point3 &pos, float out[27])
{
  // With no volume the position plays no part, not even the fixed one of setFakeLightPos.
  if (!volume)
  {
    memcpy(out, &default_lighting, sizeof(default_lighting));
    return;
  }
  SH3Lighting sh;
  volume->getLightingAt(fake_light_pos_on ? fake_light_pos : pos, sh);
  memcpy(out, &sh, sizeof(sh));
}

void setCloudyLighting(const Point3 &pos, float factor)
{
  cloudy_factor = factor;
  // The cloudy light is sampled once, here, and then blended into every object's light wherever it
  // stands. A factor of 0 turns the blend off and needs no sample.
  if (factor != 0)
    get_sh_lighting_at(pos, floats(cloudy_lighting));
}

void apply_cloudy_lighting(float sh[27])
{
  if (cloudy_factor == 0)
    return;
  const float *cloudy = floats(cloudy_lighting);
  for (int j = 0; j < SH_FLOATS; j++)
    sh[j] = sh[j] * (1 - cloudy_factor) + cloudy[j] * cloudy_factor;
}

void setFakeLightPos(bool on, const Point3 &pos)
{
  fake_light_pos_on = on;
  fake_light_pos = pos;
}

void clamp_color_to_one(Point3 &c)
{
  for (int k = 0; k < 3; k++)
    c[k] = std::min(c[k], 1.f);
}

ShLightProvider *create_grid_sh_light(float cell_size) { return new GridProvider(cell_size); }
ShLightProvider *create_point_sh_light(float radius) { return new PointProvider(radius); }
ShLightProvider *create_smoothed_sh_light(float factor, float radius) { return new SmoothedProvider(factor, radius); }

const ShLightProvider *car_light_probe_provider(ICarLightProbe *probe)
{
  CarLightProbe *own = dynamic_cast<CarLightProbe *>(probe);
  return own ? own->provider : nullptr;
}

ICarLightProbe *create_car_light_probe(const Point3 &pos)
{
  ICarLightProbe *probe = new CarLightProbe;
  // Immediate, so the first reading is the full light of the place and not a fade up from zero.
  probe->setPos(pos, true);
  return probe;
}

void load_sh_volume(IGenLoad &stream)
{
  // The old volume goes first, so after a failed load there is none and queries use the default
  // lighting.
  release_sh_volume();
  volume = new LevelLightsList;
  if (volume->addFromStream(stream, -1) == -1)
  {
    release_sh_volume();
    return;
  }
  volume->rayTest = &ray_test;
}

void load_default_sh_lighting(IGenLoad &stream)
{
  Color3 *c = default_lighting.sh;
  // The stream holds coefficients 0, 3, 1 and 2 in that order, then a scale whose r, g and b
  // belong to 3, 1 and 2. The reads cannot be reordered.
  c[0] = read_color3(stream);
  c[3] = read_color3(stream);
  c[1] = read_color3(stream);
  c[2] = read_color3(stream);
  const Color3 scale = read_color3(stream);
  auto scaled = [](Color3 v, float k) { return Color3{v.r * k, v.g * k, v.b * k}; };
  c[3] = scaled(c[3], scale.r);
  c[1] = scaled(c[1], scale.g);
  c[2] = scaled(c[2], scale.b);
  for (int k = 4; k < 9; k++)
    c[k] = Color3{};
}

void release_sh_volume()
{
  delete volume;
  volume = nullptr;
}

bool sh_volume_loaded() { return volume != nullptr; }
