// The factory registry, name and class lookups, and getting and releasing game resources.
#include "gameResSystem_local.h"
#include <debug/mvu_fatal.h>

GameResTables &gameres_tables()
{
  static GameResTables *tables = new GameResTables; // lives until the process ends
  return *tables;
}

void clear_game_resource_system()
{
  GameResTables &t = gameres_tables();
  for (GameResPack *pack : t.packs)
    delete pack;
  t.packs.clear();
  t.names.clear();
  t.factories.clear();
  t.dataDescs.clear();
  t.resDescs.clear();
  t.loadedPacks.clear();
  t.issued.clear();
  t.nesting = false;
  t.fatalWithoutFactory = true;
}

void register_game_resource_factory(GameResourceFactory *factory)
{
  if (!factory)
    return;
  GameResTables &t = gameres_tables();
  for (GameResourceFactory *f : t.factories)
  {
    if (f == factory)
      return;
    if (f->classId() == factory->classId())
    {
      set_fatal_location(GAMERES_UNIT, 39);
      fatal_error("Conflicting GameResourceFactory id 0x%X for %s (%p) and %s (%p)", factory->classId(), f->className(),
        (void *)f, factory->className(), (void *)factory);
    }
  }
  t.factories.append(factory);
}

GameResourceFactory *find_game_resource_factory(uint32_t classId)
{
  for (GameResourceFactory *f : gameres_tables().factories)
    if (f->classId() == classId)
      return f;
  return nullptr;
}

const GameResDesc *find_game_res_desc(int resId)
{
  if (resId < 0)
    return nullptr;
  for (const GameResDesc &d : gameres_tables().resDescs)
    if (d.nameId == resId)
      return &d;
  return nullptr;
}

int find_res_data_desc(uint32_t classId, int dataNameId)
{
  const Tab<ResDataDesc, 100> &descs = gameres_tables().dataDescs;
  for (int i = 0; i < descs.size(); i++)
    if (descs[i].classId == classId && descs[i].dataNameId == dataNameId)
      return i;
  return -1;
}

const char *gameres_name_text(int nameId)
{
  const char *name = gameres_tables().names.getName(nameId);
  return name ? name : "";
}

int get_game_resource_id(const char *name)
{
  if (!name || !*name)
    return -1;
  return gameres_tables().names.addNameId(name);
}

void get_game_resource_name(int resId, DynString &out)
{
  if (resId == -1)
  {
    out.printf(0, "<null>");
    return;
  }
  if (const char *name = gameres_tables().names.getName(resId))
    out.printf(0, "%s", name);
  else
    out.printf(0, "<id=%d>", resId);
}

uint32_t get_game_resource_class_id(int resId)
{
  const GameResDesc *d = find_game_res_desc(resId);
  return d ? gameres_tables().dataDescs[d->dataDescIndex].classId : 0;
}

uint32_t get_game_resource_class_id_by_name(const char *name)
{
  return get_game_resource_class_id(get_game_resource_id(name));
}

int get_game_resource_data_id(int resId)
{
  const GameResDesc *d = find_game_res_desc(resId);
  return d ? gameres_tables().dataDescs[d->dataDescIndex].dataNameId : -1;
}

void get_game_resource_class_name(uint32_t classId, DynString &out)
{
  GameResourceFactory *f = find_game_resource_factory(classId);
  if (!f)
    out.printf(0, "<classId=0x%X>", classId);
  else
    out.printf(0, "%s", f->className() ? f->className() : "");
}
