/*
 * Keeps a fixed pool of displacers and the clock that the renderer's sway reads. Finding a free
 * slot does not reserve it: the search returns the same index until that slot is set active. The
 * -1 of a full pool is ignored by both setters.
 */
#include <fx/mvu_grass.h>

GrassDisplacer grass_displacers[GRASS_DISPLACERS];
float grassTime = 0;

int grass_displacer_find_free()
{
  for (int i = 0; i < GRASS_DISPLACERS; i++)
    if (!grass_displacers[i].active)
      return i;
  return -1;
}

void grass_displacer_set(int index, const float pos[3], float phaseSpeed, float phasePerMeter, float strength, float push,
  float wave)
{
  if (index < 0 || index >= GRASS_DISPLACERS)
    return;
  GrassDisplacer &d = grass_displacers[index];
  d.pos = Point3(pos[0], pos[1], pos[2]);
  d.phaseSpeed = phaseSpeed;
  d.phasePerMeter = phasePerMeter;
  d.strength = strength;
  d.push = push;
  d.wave = wave;
}

void grass_displacer_set_active(int index, int active)
{
  if (index >= 0 && index < GRASS_DISPLACERS)
    grass_displacers[index].active = active;
}
