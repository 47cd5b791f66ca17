// One-shot effects that scripts spawn at a place: a clone of an effect resource, lit by the ambient
// light of its spawn point, that ages in the physical world's act and deletes itself when its
// lifetime has run out.
#pragma once
#include <gamePhysWorld.h>
#include <math/mvu_math3d.h>

class BaseEffectObject;

class SpawnedFx final : public GameScriptedObject
{
public:
  // Joins the physical world; a missing resource leaves no effect (it still ages).
  SpawnedFx(const char *resourceName, const TMatrix *tm, const Point3 *velocity, float lifetime, const Color3 *colorMult);
  ~SpawnedFx();
  SpawnedFx(const SpawnedFx &) = delete;
  SpawnedFx &operator=(const SpawnedFx &) = delete;

  void act(float dt) override;
  void beforeRender(float) override {}
  void render() override;
  void renderTrans() override;

  // Deletes the ones a level leaves behind.
  static void releaseAll();

  BaseEffectObject *effect = nullptr;
  float lifetime;
};

// The script's spawnFx: the colour multiplier from the ambient lighting at tm's position; nothing
// without a physical world.
void spawn_fx(const char *resourceName, const TMatrix &tm, const Point3 &velocity, float lifetime);
// Per channel: coefficient 0 x 0.88622755 + |coefficients 1..3| x 1.0233277.
Color3 ambient_color_of_sh(const float sh[27]);
