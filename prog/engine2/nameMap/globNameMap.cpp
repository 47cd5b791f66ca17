/*
 * Hands out ids for reference-counted names. Adding a live name raises its count; dropping the
 * last reference takes it out of the hash index and queues its id for reuse. A freed entry keeps
 * its string until the id is taken again, so readers go by the count and not by the pointer.
 */
#include <nameMap/mvu_nameMap.h>
#include <nameMap/mvu_nameHash.h>
#include <memory/mvu_mem.h>
#include <debug/mvu_fatal.h>
#include <cstring>

static uint32_t hash_of(const char *name) { return name_hash(name, strlen(name)); }

GlobalNameMap::~GlobalNameMap()
{
  for (Entry &e : entries)
    string_allocator->free(e.name);
}

int GlobalNameMap::addNameId(const char *name)
{
  if (!name || !*name)
    return -1;
  uint32_t hash = hash_of(name);
  int id = live.find(hash, [&](int i) { return strcmp(entries[i].name, name) == 0; });
  if (id >= 0)
  {
    entries[id].refs++;
    return id;
  }
  if (freeIds.size() > 0)
  {
    // The list works as a stack: after 3 and then 5 are freed, the next new name gets 5.
    id = freeIds[freeIds.size() - 1];
    freeIds.erase(freeIds.size() - 1);
    Entry &e = entries[id];
    string_allocator->free(e.name);
    e.name = clone_string(name, string_allocator);
    e.refs = 1;
  }
  else
    id = entries.append({clone_string(name, string_allocator), 1});
  live.insert(hash, id);
  return id;
}

void GlobalNameMap::addRef(int id)
{
  if (id >= 0 && id < entries.size() && entries[id].refs > 0)
    entries[id].refs++;
}

void GlobalNameMap::delRef(int id)
{
  if (id < 0 || id >= entries.size())
    return;
  Entry &e = entries[id];
  if (e.refs < 1)
  {
    set_fatal_location("baseUtil/globNameMap", 108);
    fatal_error("attempt to decrement refcount %d of name='%s', id=%d in global name map %s", e.refs, e.name ? e.name : "", id,
      mapName ? mapName : "");
  }
  if (--e.refs == 0)
  {
    // The index is searched from the name's hash, so this needs the string that the freed entry
    // still holds.
    live.remove(hash_of(e.name), id);
    freeIds.append(id);
  }
}

const char *GlobalNameMap::getName(int id) const
{
  if (id < 0 || id >= entries.size() || entries[id].refs < 1 || !entries[id].name)
    return "";
  return entries[id].name;
}

int GlobalNameMap::getRefCount(int id) const { return id >= 0 && id < entries.size() ? entries[id].refs : 0; }
