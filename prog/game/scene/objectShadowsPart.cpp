// The object-shadow slot: the frame's casters of the physical world, drawn by the object shadows.
#include "objectShadowsPart.h"

#include "gamePhysObject.h"
#include "gamePhysWorld.h"
#include "gameScene.h"

#include <fx/mvu_objectShadows.h>
#include <vehiclePhys/mvu_carInterfaces.h>

// In each transparent pass this gathers the frame's casters into one list, the local car first and
// then the loose physics objects near the camera, has the object-shadow system draw them, and last
// asks the physics world for the car shadows. Without a physics world the pass does nothing, and
// without an acquired shadow system only the last step runs. The slot object is a single file-wide
// instance, so joining and leaving only register it and take or release the shadow system.
IPhysCar *(*object_shadows_local_car)() = nullptr;

namespace
{
// Squared metres, compared with squared distances so that no root is needed: 50 m becomes 2500.
constexpr float LOCAL_CAR_RANGE_SQ = 50 * 50, OBJECT_RANGE_SQ = 25 * 25;

// The local car as a caster: its render object's sphere, visibility and lighting, drawn whole.
struct CarShadowCaster final : ShadowCaster
{
  void getBoundingSphere(BSphere3 &out) override { out = car->getShadowCaster()->getBoundingSphere(); }
  bool castsShadow() override { return car->isVisible(); }
  void getLighting(SH3Lighting &out) override
  {
    const float *c = car->getShadowCaster()->getLightingCoeffs();
    for (int i = 0; i < 9; i++)
      out.sh[i] = Color3{c[3 * i], c[3 * i + 1], c[3 * i + 2]};
  }
  void renderShadowCaster() override { car->render(); }
  IPhysCar *car = nullptr;
};

float distance_sq(const Point3 &p)
{
  const Point3 d = p - current_camera_pos;
  return d * d;
}

struct ObjectShadowsPart final : GameScenePart
{
  void renderTrans() override
  {
    if (!game_phys_world)
      return;
    localCar.car = object_shadows_local_car ? object_shadows_local_car() : nullptr;
    if (shadows)
    {
      // The car and its shadow caster may each be null, and CarShadowCaster dereferences both
      // unchecked, so they are tested before the car joins the list.
      if (localCar.car && localCar.car->getShadowCaster() && distance_sq(localCar.car->getTm().col[3]) < LOCAL_CAR_RANGE_SQ)
        shadows->addCaster(casters, &localCar);
      for (GamePhysObject *o : game_phys_world->objects)
        if (distance_sq(o->getTm().col[3]) < OBJECT_RANGE_SQ)
          shadows->addCaster(casters, o);
      shadows->renderAll(casters);
    }
    game_phys_world->renderCarShadows(localCar.car);
  }
  ObjectShadows *shadows = nullptr;
  ShadowCasterList casters;
  CarShadowCaster localCar;
} part;
} // namespace

void join_object_shadows()
{
  if (!part.shadows)
    part.shadows = ObjectShadows::acquire();
  game_scene().setPart(PART_OBJECT_SHADOWS, &part);
}

void leave_object_shadows()
{
  // The slot is cleared only while it still holds this part; another part set there since then
  // stays.
  if (game_scene().getPart(PART_OBJECT_SHADOWS) == &part)
    game_scene().setPart(PART_OBJECT_SHADOWS, nullptr);
  if (part.shadows)
    part.shadows->release();
  part.shadows = nullptr;
}
