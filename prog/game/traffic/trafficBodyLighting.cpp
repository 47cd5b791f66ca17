// A traffic body's lighting: the rails' baked lighting under its car, eased as the car drives, with the
// scene's cloudy blend and the lamps of the cars around it.
#include "traffic.h"

#include <shLighting.h>
#include <shaders/mvu_sh3Lighting.h>
#include <algorithm>
#include <cstring>

namespace
{
constexpr float EASE = 0.05f;
constexpr float LIGHT_SOURCE_RADIUS = 10.f;
} // namespace

void TrafficBody::sampleLightAt(const Point3 &pos)
{
  if (!lightSource)
    lightSource = create_point_sh_light(LIGHT_SOURCE_RADIUS);
  if (lightSource)
    lightSource->update(pos, true);
}

void TrafficBody::setPos(const Point3 &pos, bool)
{
  const float *target = nullptr;
  if (leaderBody)
    target = leaderBody->lighting;
  else if (car && car->frontRail)
    target = car->centreLighting();
  else if (locked)
  {
    if (!lightSource)
      sampleLightAt(pos);
    if (lightSource)
    {
      lightSource->update(pos, false);
      target = lightSource->getSh();
    }
  }
  if (!target)
    return;
  // A trailer shows its leader's lighting as it is; a body that has just taken a car starts where it
  // stands instead of fading in from the pool's.
  const float k = leaderBody || lightingFresh ? 1.f : EASE;
  for (int i = 0; i < 27; i++)
    lighting[i] += (target[i] - lighting[i]) * k;
  lightingFresh = false;
}

const float *TrafficBody::getLighting()
{
  memcpy(litOutput, lighting, sizeof(litOutput));
  apply_cloudy_lighting(litOutput);
  const Point3 pos = physCar ? physCar->getPos() : tm.col[3];
  if (add_player_car_lights_at)
    add_player_car_lights_at(pos, nullptr, litOutput);
  if (TrafficManager *m = traffic_manager())
    m->addCarLightsAt(pos, litOutput, physCar);
  Point3 ambient(litOutput[0], litOutput[1], litOutput[2]);
  clamp_color_to_one(ambient);
  litOutput[0] = ambient.x, litOutput[1] = ambient.y, litOutput[2] = ambient.z;
  return litOutput;
}
