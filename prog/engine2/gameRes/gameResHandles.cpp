// Getting and releasing game resources. Every non-null handle given out is noted with the factory that
// issued it, so add-refs and releases by handle reach that factory alone: a small integer handle of
// one class is not taken by another class's factory that also accepts such values. A handle never
// noted (null, which is texture id 0, or one from elsewhere) is offered to every factory.
#include "gameResSystem_local.h"
#include <debug/mvu_fatal.h>

namespace
{
void note_issue(GameResource *handle, GameResourceFactory *factory, int resId)
{
  Tab<IssuedHandle, 100> &issued = gameres_tables().issued;
  IssuedHandle entry = {handle, factory, resId, 1};
  for (int i = 0; i < issued.size(); i++)
    if (issued[i].handle == handle && issued[i].factory == factory)
    {
      entry.outstanding += issued[i].outstanding;
      issued.erase(i);
      break;
    }
  issued.append(entry); // the latest issue last
}

// The latest issuer that still has the handle out; else the latest issuer at all.
IssuedHandle *find_issue(GameResource *handle)
{
  Tab<IssuedHandle, 100> &issued = gameres_tables().issued;
  IssuedHandle *latest = nullptr;
  for (int i = issued.size() - 1; i >= 0; i--)
    if (issued[i].handle == handle)
    {
      if (issued[i].outstanding > 0)
        return &issued[i];
      if (!latest)
        latest = &issued[i];
    }
  return latest;
}

void forget_released_issues()
{
  Tab<IssuedHandle, 100> &issued = gameres_tables().issued;
  for (int i = issued.size() - 1; i >= 0; i--)
    if (issued[i].outstanding <= 0)
      issued.erase(i);
}
} // namespace

GameResource *get_game_resource(const char *name, bool fatalWithoutFactory)
{
  gameres_tables().fatalWithoutFactory = fatalWithoutFactory;
  return get_game_resource_by_id(get_game_resource_id(name));
}

GameResource *get_game_resource_by_id(int resId)
{
  uint32_t classId = get_game_resource_class_id(resId);
  if (!find_game_res_desc(resId))
    return nullptr;
  GameResourceFactory *factory = find_game_resource_factory(classId);
  if (!factory)
  {
    if (gameres_tables().fatalWithoutFactory)
    {
      set_fatal_location(GAMERES_UNIT, 645);
      fatal_error("No GameResourceFactory for classId 0x%X", classId);
    }
    return nullptr;
  }
  GameResource *handle = factory->getResource(resId);
  if (handle) // null is also "not made" for most classes: it cannot name its issuer
    note_issue(handle, factory, resId);
  return handle;
}

void addref_game_resource(GameResource *resource)
{
  if (IssuedHandle *issue = find_issue(resource))
  {
    issue->outstanding++;
    issue->factory->addRef(resource);
    return;
  }
  for (GameResourceFactory *f : gameres_tables().factories)
    f->addRef(resource);
}

void release_game_resource(GameResource *resource)
{
  if (IssuedHandle *issue = find_issue(resource))
  {
    if (issue->outstanding > 0)
      issue->outstanding--;
    issue->factory->release(resource);
    return;
  }
  for (GameResourceFactory *f : gameres_tables().factories)
    f->release(resource);
}

void release_game_resource_by_id(int resId)
{
  GameResourceFactory *factory = find_game_resource_factory(get_game_resource_class_id(resId));
  if (!factory)
    return;
  Tab<IssuedHandle, 100> &issued = gameres_tables().issued;
  for (int i = issued.size() - 1; i >= 0; i--)
    if (issued[i].factory == factory && issued[i].resId == resId)
    {
      if (issued[i].outstanding > 0)
        issued[i].outstanding--;
      break;
    }
  factory->releaseById(resId);
}

void release_game_resource_by_name(const char *name) { release_game_resource_by_id(get_game_resource_id(name)); }

void free_unused_game_resources()
{
  Tab<GameResourceFactory *, 20> &factories = gameres_tables().factories;
  for (bool freed = true; freed;)
  {
    freed = false;
    for (int i = factories.size() - 1; i >= 0; i--)
      if (factories[i]->freeUnused())
        freed = true;
  }
  forget_released_issues();
}
