// Static actors of the level collision.
#include "physLevel_local.h"

namespace
{
const NxU32 LEVEL_GROUPS_MASK = 3;
}

NxActor *create_level_actor(NxScene &scene, NxShapeDesc &shape, NxMaterialIndex material, int group)
{
  // No body descriptor is set, and that is what makes the actor static.
  NxActorDesc desc;
  desc.density = 0;
  desc.flags = 0;
  desc.group = 0;
  desc.shapes.pushBack(&shape);
  NxActor *actor = scene.createActor(desc);
  if (!actor)
    return nullptr;
  actor->userData = nullptr;
  NxGroupsMask mask;
  mask.bits0 = LEVEL_GROUPS_MASK;
  for (NxU32 i = 0; i < actor->getNbShapes(); i++)
  {
    NxShape *s = actor->getShapes()[i];
    s->setGroupsMask(mask);
    // Without this test a group of -1 would be converted to a large unsigned number instead of
    // leaving the shape's own group alone.
    if (group >= 0)
      s->setGroup(NxCollisionGroup(group));
    s->setMaterial(material);
  }
  return actor;
}
