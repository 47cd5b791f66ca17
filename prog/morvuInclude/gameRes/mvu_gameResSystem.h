// The game-resource system: named, typed resources served by one factory per class id, indexed from
// the ".grp" packs under "res/" at start-up and loaded a whole pack at a time on first request.
// It does not know what a class's data is; the factories read it. Main thread only.
#pragma once
#include <stdint.h>

class IGenLoad;
class DynString;

// Whatever a class's factory hands out; callers pass it back unchanged.
struct GameResource;

class GameResourceFactory
{
public:
  virtual uint32_t classId() = 0;
  virtual const char *className() = 0;
  // With one reference added (for classes that count); asks load_game_resource_packs when missing.
  virtual GameResource *getResource(int resId) = 0;
  virtual void addRef(GameResource *resource) = 0;
  virtual void release(GameResource *resource) = 0;
  virtual void releaseById(int resId) = 0;
  // True when anything was freed.
  virtual bool freeUnused() = 0;
  // The stream stands at the data's first byte; an id already held is ignored.
  virtual void loadData(int dataId, IGenLoad &crd) = 0;
  // refIds: -1 for an empty reference name; an id already made is ignored.
  virtual void createResource(int resId, int dataId, const int *refIds, int refCount) = 0;
  virtual void reset() = 0;

protected:
  ~GameResourceFactory() = default;
};

// Null and the same pointer again are ignored; another factory of a registered class id is fatal.
void register_game_resource_factory(GameResourceFactory *factory);
// folder ends with '/'; the packs of a folder are indexed before those of its sub-folders.
void scan_game_resource_packs(const char *folder, bool recursive);
// A file that does not open is skipped silently.
void read_game_resource_pack_index(const char *path);

// Adds the name when new; -1 for null or empty names. Names are compared without regard to case.
int get_game_resource_id(const char *name);
// "<null>" for -1, "<id=%d>" for an unknown id.
void get_game_resource_name(int resId, DynString &out);
// 0 for an id without record.
uint32_t get_game_resource_class_id(int resId);
uint32_t get_game_resource_class_id_by_name(const char *name);
// -1 for an id without record.
int get_game_resource_data_id(int resId);
// "<classId=0x%X>" when no factory serves the class.
void get_game_resource_class_name(uint32_t classId, DynString &out);

// Sets the no-factory policy: while true a class without factory met on the way is fatal.
GameResource *get_game_resource(const char *name, bool fatalWithoutFactory = true);
GameResource *get_game_resource_by_id(int resId);
// The handle goes to the factory that issued it (the latest issue still out wins when two factories
// gave out the same value); null and handles the system never gave out go to every factory.
void addref_game_resource(GameResource *resource);
void release_game_resource(GameResource *resource);
void release_game_resource_by_id(int resId);
void release_game_resource_by_name(const char *name);
// Passes over every factory, last registered first, until a pass frees nothing.
void free_unused_game_resources();

// For factories: loads the packs that hold the resource's data and its creation entry.
void load_game_resource_packs(int resId);

// Tags of the pack format, as int32 values whose lowest byte is the first character.
inline constexpr int32_t GRP0_LABEL = 0x30505247;
