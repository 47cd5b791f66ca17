// The object-shadow slot: the frame's casters of the physical world, drawn by the object shadows.
#include "objectShadowsPart.h"

#include "gamePhysObject.h"
#include "gamePhysWorld.h"
#include "gameScene.h"

#include <fx/mvu_objectShadows.h>

namespace
{
struct ObjectShadowsPart final : GameScenePart
{
  void renderTrans() override
  {
    if (!shadows || !game_phys_world)
      return;
    for (GamePhysObject *o : game_phys_world->objects)
      shadows->addCaster(casters, o);
    shadows->renderAll(casters);
  }
  ObjectShadows *shadows = nullptr;
  ShadowCasterList casters;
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
  if (game_scene().getPart(PART_OBJECT_SHADOWS) == &part)
    game_scene().setPart(PART_OBJECT_SHADOWS, nullptr);
  if (part.shadows)
    part.shadows->release();
  part.shadows = nullptr;
}
