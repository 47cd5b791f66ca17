// Ambient lighting of dynamic objects as spherical harmonics: the level's source (the light sets of
// "SH3L", or the fixed lighting of "NL2D"), the point query on it, cached per-object providers, the
// scripts' cloudy blend and fixed sampling position.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_sh3Lighting.h>

class ICarLightProbe;
class IGenLoad;

class ShLightProvider
{
public:
  virtual void update(const Point3 &pos, bool reset) = 0;
  virtual const float *getSh() = 0; // 27 floats
  virtual void destroy() = 0;

protected:
  ~ShLightProvider() = default;
};

void get_sh_lighting_at(const Point3 &pos, float out[27]);
void setCloudyLighting(const Point3 &pos, float factor);
void apply_cloudy_lighting(float sh[27]);
void setFakeLightPos(bool on, const Point3 &pos);
void clamp_color_to_one(Point3 &c);

ShLightProvider *create_grid_sh_light(float cell_size);
ShLightProvider *create_point_sh_light(float radius);
ShLightProvider *create_smoothed_sh_light(float factor, float radius);

// A script car's light probe: a smoothed provider (0.2, 3 m) that follows the car, sampled once at
// the car's position.
ICarLightProbe *create_car_light_probe(const Point3 &pos);

// Level sections "SH3L" and "NL2D".
void load_sh_volume(IGenLoad &stream);
void load_default_sh_lighting(IGenLoad &stream);
void release_sh_volume();
bool sh_volume_loaded();

// The smoothed providers' extra lights: (position, excluded provider, lighting to add to). Null: none.
// The traffic's cars, then the players' cars.
extern void (*add_car_lights_at)(const Point3 &pos, const ShLightProvider *exclude, float sh[27]);
extern void (*add_player_car_lights_at)(const Point3 &pos, const ShLightProvider *exclude, float sh[27]);

// The provider behind a light probe of create_car_light_probe (null for another probe or none).
const ShLightProvider *car_light_probe_provider(ICarLightProbe *probe);
