// Name maps turn names into dense integer ids (the index of the name): NameMap compares
// case-sensitively, NameMapCI without regard to case; both read and write the name-map stream.
// GlobalNameMap counts references per name and reuses freed ids, the most recently freed first.
#pragma once
#include <generic/mvu_DObject.h>
#include <generic/mvu_dynArray.h>

#include <cstddef>

class IGenLoad;
class IGenSave;

// The stream form's uint16 lengths: a name of 64 KB or more is a fatal error.
void name_map_check_savable(size_t len);

// Ids by name hash: open addressing over {hash, id} slots, a power of two of them, at most half in
// use. The owner decides what equal means; find returns the first id in probe order that it accepts.
class NameIdIndex
{
public:
  explicit NameIdIndex(IAllocator *a) : slots(a) {}
  template <class Same>
  int find(uint32_t hash, Same same) const
  {
    if (!slots.size())
      return -1;
    unsigned mask = unsigned(slots.size() - 1);
    for (unsigned i = hash & mask;; i = (i + 1) & mask)
    {
      const Slot &s = slots[int(i)];
      if (s.id < 0)
        return -1;
      if (s.hash == hash && same(s.id))
        return s.id;
    }
  }
  void insert(uint32_t hash, int id);
  void remove(uint32_t hash, int id);
  void clear();

private:
  struct Slot
  {
    uint32_t hash;
    int32_t id; // -1: empty
  };
  Tab<Slot> slots;
  int used = 0;
  void rebuild(int slot_count);
};

class BaseNameMap : public DObject
{
public:
  // The array of names uses the allocator; the names themselves are on string_allocator.
  explicit BaseNameMap(IAllocator *a = main_allocator) : BaseNameMap(a, false) {}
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
  BaseNameMap(IAllocator *a, bool no_case) : names(a), index(a), noCase(no_case) {}
  Tab<char *, 100> names;
  NameIdIndex index; // the first id of each distinct name
  const bool noCase;
  uint32_t hashOf(const char *name) const;
  int findName(const char *name, uint32_t hash) const;
  int addName(const char *name);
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
  explicit NameMapCI(IAllocator *a = main_allocator) : BaseNameMap(a, true) {}
  const char *getClassName() override { return "NameMapCI"; }
  int getNameId(const char *name) const;
  int addNameId(const char *name);
};

class GlobalNameMap
{
public:
  // The map name is used in messages and not copied.
  explicit GlobalNameMap(const char *map_name, IAllocator *a = main_allocator) : mapName(map_name), entries(a), freeIds(a), live(a) {}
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
  NameIdIndex live;   // the ids with references
};
