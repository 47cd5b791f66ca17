/*
 * Keeps one static sound world, fills it with the given names and installs it, or passes null when
 * the list is empty.
 */
#include "soundMaterials.h"
#include <soundWorld.h>

namespace
{
struct MaterialsWorld final : NullSoundWorld
{
  int materialCount() override { return int(names.size()); }
  const char *materialName(int id) override { return names[size_t(id)].c_str(); }
  std::vector<std::string> names;
} world;
} // namespace

void use_sound_materials(std::vector<std::string> names)
{
  world.names = std::move(names);
  set_sound_world(world.names.empty() ? nullptr : &world);
}
