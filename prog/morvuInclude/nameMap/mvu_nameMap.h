// Name maps turn names into dense integer ids (the index of the name): NameMap compares
// case-sensitively, NameMapCI without regard to case; both read and write the name-map stream.
// GlobalNameMap counts references per name and reuses freed ids, the most recently freed first.
#pragma once
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>

class IGenLoad;
class IGenSave;

class BaseNameMap : public DObject
{
public:
  // The array of names uses the allocator; the names themselves are on string_allocator.
  explicit BaseNameMap(IAllocator *a = main_allocator) : names(a), hashes(a) {}
  ~BaseNameMap() override;
  BaseNameMap(const BaseNameMap &) = delete;
  BaseNameMap &operator=(const BaseNameMap &) = delete;

  // Null for an id out of range.
  const char *getName(int id) const;
  int nameCount() const { return names.size(); }
  void clear();
  // int32 count, then per name a uint16 length and its bytes.
  void save(IGenSave &cwr) const;
  // Clears, then takes the names in stored order (duplicates are not checked).
  void load(IGenLoad &crd);

protected:
  Tab<char *, 100> names;
  // Case-sensitive hash of each name, so the exact scan compares bytes only on a likely match.
  Tab<uint32_t, 100> hashes;
  int appendName(const char *name);
  static uint32_t hashName(const char *name);
};

class NameMap : public BaseNameMap
{
public:
  using BaseNameMap::BaseNameMap;
  const char *getClassName() override { return "NameMap"; }
  // -1 for a null name or when absent.
  int getNameId(const char *name) const;
  // Appends a copy when absent; -1 for a null name.
  int addNameId(const char *name);
};

class NameMapCI : public BaseNameMap
{
public:
  using BaseNameMap::BaseNameMap;
  const char *getClassName() override { return "NameMapCI"; }
  int getNameId(const char *name) const;
  int addNameId(const char *name);
};

class GlobalNameMap
{
public:
  // The map name is used in messages and not copied.
  explicit GlobalNameMap(const char *map_name, IAllocator *a = main_allocator) : mapName(map_name), entries(a), freeIds(a) {}
  ~GlobalNameMap();
  GlobalNameMap(const GlobalNameMap &) = delete;
  GlobalNameMap &operator=(const GlobalNameMap &) = delete;

  // Takes a reference, adding the name when absent; -1 for a null or empty name.
  int addNameId(const char *name);
  void addRef(int id);
  // At 0 references the id is freed; releasing a free id is fatal.
  void delRef(int id);
  // "" for an id out of range or a free id.
  const char *getName(int id) const;
  int getRefCount(int id) const;

private:
  struct Entry
  {
    char *name;
    int refs;
  };
  const char *mapName;
  Tab<Entry> entries; // index = id; refs 0 marks a free id whose old name stays until reuse
  Tab<int> freeIds;   // most recently freed last
};
