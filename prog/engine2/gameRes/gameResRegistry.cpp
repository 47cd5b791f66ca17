// The factory registry, name and class lookups, and getting and releasing game resources.
#include "gameResSystem_local.h"
#include <debug/mvu_fatal.h>

GameResTables &gameres_tables()
{
  // Created on the first call and never deleted, so code that runs during static destruction can
  // still reach the tables.
  static GameResTables *tables = new GameResTables; // lives until the process ends
  return *tables;
}

void clear_game_resource_system()
{
  GameResTables &t = gameres_tables();
  // The table owns its packs, so each is deleted before the pointers are dropped. Factories belong
  // to whoever registered them and are not deleted here.
  for (GameResPack *pack : t.packs)
    delete pack;
  t.packs.clear();
  t.names.clear();
  t.factories.clear();
  t.dataDescs.clear();
  t.resDescs.clear();
  // These indexes hold positions in dataDescs and resDescs, so they have to be emptied together
  // with them. A leftover entry would make a later lookup compare against a record that is gone.
  t.dataDescIndex.clear();
  t.resDescIndex.clear();
  t.loadedPacks.clear();
  t.issued.clear();
  t.nesting = false;
  t.fatalWithoutFactory = true;
}

// Null and a factory that is already registered are ignored. A different object with a class id
// already taken is a fatal error, because lookup by class id could reach just one of the two.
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
      // The number is part of the expected error text, which the tests match, so it must stay 39
      // wherever this line moves.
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

namespace
{
// The shifts bring high bits down, so that the class id in the upper half of a key also affects
// the 32 bits returned.
uint32_t mix(uint64_t v)
{
  v = (v ^ (v >> 31)) * 0x9E3779B97F4A7C15ull;
  return uint32_t(v ^ (v >> 29));
}
// Class 0x10 with name id 5 gives the key 0x0000001000000005. The cast to uint32_t keeps a
// negative name id from sign-extending over the class id.
uint32_t data_desc_hash(uint32_t classId, int dataNameId) { return mix(uint64_t(classId) << 32 | uint32_t(dataNameId)); }
uint32_t res_desc_hash(int resId) { return mix(uint32_t(resId)); }
} // namespace

const GameResDesc *find_game_res_desc(int resId)
{
  if (resId < 0)
    return nullptr;
  GameResTables &t = gameres_tables();
  // Different ids may share a hash, so the callback compares the real id. The result points into
  // resDescs itself and is not a copy.
  int i = t.resDescIndex.find(res_desc_hash(resId), [&](int d) { return t.resDescs[d].nameId == resId; });
  return i < 0 ? nullptr : &t.resDescs[i];
}

int find_res_data_desc(uint32_t classId, int dataNameId)
{
  GameResTables &t = gameres_tables();
  return t.dataDescIndex.find(data_desc_hash(classId, dataNameId),
    [&](int d) { return t.dataDescs[d].classId == classId && t.dataDescs[d].dataNameId == dataNameId; });
}

// Does not look for an existing pair; a caller that must avoid duplicates asks find_res_data_desc
// first.
int append_res_data_desc(const ResDataDesc &desc)
{
  GameResTables &t = gameres_tables();
  int i = t.dataDescs.append(desc);
  t.dataDescIndex.insert(data_desc_hash(desc.classId, desc.dataNameId), i);
  return i;
}

int append_game_res_desc(const GameResDesc &desc)
{
  GameResTables &t = gameres_tables();
  int i = t.resDescs.append(desc);
  t.resDescIndex.insert(res_desc_hash(desc.nameId), i);
  return i;
}

const char *gameres_name_text(int nameId)
{
  const char *name = gameres_tables().names.getName(nameId);
  return name ? name : "";
}

// Asking for an unknown name adds it, so an id of 0 or more does not prove that a resource exists.
// Use find_game_res_desc for that.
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

// Returns 0 for an id without a resource record, which includes ids that merely name data or
// references.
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

// An unregistered class is printed by number, 0x20 as "<classId=0x20>". A null class name becomes
// an empty string, since "%s" must not be given null.
void get_game_resource_class_name(uint32_t classId, DynString &out)
{
  GameResourceFactory *f = find_game_resource_factory(classId);
  if (!f)
    out.printf(0, "<classId=0x%X>", classId);
  else
    out.printf(0, "%s", f->className() ? f->className() : "");
}
