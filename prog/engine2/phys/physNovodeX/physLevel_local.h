// What the level's static actors (cooked meshes, the land's heightfield) share.
#pragma once
#include <NxPhysics.h>

// A static actor with the one shape: null user data; every shape gets groups mask 3, the SDK material
// and, unless group is -1, that collision group. Null when the SDK refuses the actor.
NxActor *create_level_actor(NxScene &scene, NxShapeDesc &shape, NxMaterialIndex material, int group);
