#include <nameMap/mvu_nameMap.h>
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
  dyn_array_free(&hashes);
}

uint32_t BaseNameMap::hashName(const char *name)
{
  uint32_t h = 2166136261u; // FNV-1a
  for (const unsigned char *p = (const unsigned char *)name; *p; p++)
    h = (h ^ *p) * 16777619u;
  return h;
}

int BaseNameMap::appendName(const char *name)
{
  hashes.append(hashName(name));
  return names.append(clone_string(name, string_allocator));
}

void BaseNameMap::save(IGenSave &cwr) const
{
  cwr.writeInt(nameCount());
  for (const char *n : names)
  {
    size_t len = strlen(n);
    if (len >= 65536)
    {
      set_fatal_location("baseUtil/baseNameMap", 34);
      fatal_error("NameMap string is too long to save");
    }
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
    hashes.append(hashName(n));
    names.append(n);
    if (len)
      crd.read(n, len);
    hashes[i] = hashName(n);
  }
}

int NameMap::getNameId(const char *name) const
{
  if (!name)
    return -1;
  uint32_t h = hashName(name);
  for (int i = 0; i < nameCount(); i++)
    if (hashes[i] == h && strcmp(names[i], name) == 0)
      return i;
  return -1;
}

int NameMap::addNameId(const char *name)
{
  if (!name)
    return -1;
  int id = getNameId(name);
  return id >= 0 ? id : appendName(name);
}

int NameMapCI::getNameId(const char *name) const
{
  if (!name)
    return -1;
  for (int i = 0; i < nameCount(); i++)
    if (compare_strings_nocase(names[i], name) == 0)
      return i;
  return -1;
}

int NameMapCI::addNameId(const char *name)
{
  if (!name)
    return -1;
  int id = getNameId(name);
  return id >= 0 ? id : appendName(name);
}
