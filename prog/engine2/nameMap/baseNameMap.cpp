#include <nameMap/mvu_nameMap.h>
#include <nameMap/mvu_nameHash.h>
#include <ioSys/mvu_genIo.h>
#include <memory/mvu_mem.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_strCase.h>
#include <cstring>

BaseNameMap::~BaseNameMap() { clear(); }

const char *BaseNameMap::getName(int id) const { return id >= 0 && id < nameCount() ? names[id] : nullptr; }

void BaseNameMap::clear()
{
  for (char *n : names)
    string_allocator->free(n);
  dyn_array_free(&names);
  index.clear();
}

uint32_t BaseNameMap::hashOf(const char *name) const
{
  size_t len = strlen(name);
  return noCase ? name_hash_nocase(name, len) : name_hash(name, len);
}

int BaseNameMap::findName(const char *name, uint32_t hash) const
{
  if (noCase)
    return index.find(hash, [&](int id) { return compare_strings_nocase(names[id], name) == 0; });
  return index.find(hash, [&](int id) { return strcmp(names[id], name) == 0; });
}

int BaseNameMap::addName(const char *name)
{
  uint32_t hash = hashOf(name);
  int id = findName(name, hash);
  if (id >= 0)
    return id;
  id = names.append(clone_string(name, string_allocator));
  index.insert(hash, id);
  return id;
}

void name_map_check_savable(size_t len)
{
  if (len >= 65536)
  {
    set_fatal_location("baseUtil/baseNameMap", 34);
    fatal_error("NameMap string is too long to save");
  }
}

void BaseNameMap::save(IGenSave &cwr) const
{
  cwr.writeInt(nameCount());
  for (const char *n : names)
  {
    size_t len = strlen(n);
    name_map_check_savable(len);
    cwr.writeUInt16(uint16_t(len));
    if (len)
      cwr.write(n, int(len));
  }
}

void BaseNameMap::load(IGenLoad &crd)
{
  clear();
  // Names are appended as they come rather than sized from the count up front: a count beyond the
  // data then ends in the stream's read error instead of a giant allocation.
  int count = crd.readInt();
  for (int i = 0; i < count; i++)
  {
    int len = crd.readUInt16();
    char *n = (char *)string_allocator->alloc(len + 1);
    n[0] = n[len] = '\0'; // stays a valid (empty) name should the read below fail
    names.append(n);
    if (len)
      crd.read(n, len);
    // A stored duplicate keeps its id, but lookups find the first one, as a scan would.
    uint32_t hash = hashOf(n);
    if (findName(n, hash) < 0)
      index.insert(hash, i);
  }
}

int NameMap::getNameId(const char *name) const { return name ? findName(name, hashOf(name)) : -1; }
int NameMap::addNameId(const char *name) { return name ? addName(name) : -1; }
int NameMapCI::getNameId(const char *name) const { return name ? findName(name, hashOf(name)) : -1; }
int NameMapCI::addNameId(const char *name) { return name ? addName(name) : -1; }
