/*
 * Spawns timed effects and keeps a list of those alive. The constructor enters each object in that
 * list and, if there is one, in the physical world. The destructor undoes both, whether act ends
 * the object when its time is up or releaseAll clears what remains.
 */
#include "spawnedFx.h"
#include "gameFx_local.h"

#include <fx/mvu_commonFx.h>
#include <shLighting.h>
#include <algorithm>
#include <math.h>
#include <vector>

namespace
{
std::vector<SpawnedFx *> live_spawned;
}

SpawnedFx::SpawnedFx(const char *resourceName, const TMatrix *tm, const Point3 *velocity, float lifetime_,
  const Color3 *colorMult)
  : lifetime(lifetime_)
{
  effect = gamefx::clone_effect(resourceName);
  if (effect)
  {
    int seed = engine_rand();
    effect->setParam(HUID_TM, const_cast<TMatrix *>(tm));
    effect->setParam(HUID_VELOCITY, const_cast<Point3 *>(velocity));
    effect->setParam(HUID_COLOR_MULT, const_cast<Color3 *>(colorMult));
    effect->setParam(HUID_SEED, &seed);
  }
  live_spawned.push_back(this);
  if (game_phys_world)
    game_phys_world->addScriptedObject(this);
}

SpawnedFx::~SpawnedFx()
{
  if (game_phys_world)
    game_phys_world->removeScriptedObject(this);
  live_spawned.erase(std::find(live_spawned.begin(), live_spawned.end(), this));
  delete effect;
}

void SpawnedFx::act(float dt)
{
  if (effect)
    effect->update(dt);
  lifetime -= dt;
  // Written as a negation so that a NaN lifetime ends here too; no member may be touched after the
  // delete.
  if (!(lifetime > 0))
    delete this;
}

void SpawnedFx::render()
{
  if (effect)
    effect->render(1);
}

void SpawnedFx::renderTrans()
{
  if (effect)
    effect->render(2);
}

void SpawnedFx::releaseAll()
{
  // Each destructor erases its own entry, so the list shrinks until the loop ends.
  while (!live_spawned.empty())
    delete live_spawned.back();
}

Color3 ambient_color_of_sh(const float sh[27])
{
  float c[3];
  for (int ch = 0; ch < 3; ch++)
  {
    // Coefficients are interleaved by channel: red reads 0, 3, 6 and 9. With 1 and (0, 0.6, 0.8)
    // it gives about 1.91.
    const float a = sh[3 + ch], b = sh[6 + ch], d = sh[9 + ch];
    c[ch] = sh[ch] * 0.88622755f + sqrtf(a * a + b * b + d * d) * 1.0233277f;
  }
  return Color3{c[0], c[1], c[2]};
}

void spawn_fx(const char *resourceName, const TMatrix &tm, const Point3 &velocity, float lifetime)
{
  if (!game_phys_world) // no level: nothing to live in
    return;
  float sh[27];
  get_sh_lighting_at(tm.col[3], sh);
  const Color3 color = ambient_color_of_sh(sh);
  new SpawnedFx(resourceName, &tm, &velocity, lifetime, &color);
}
