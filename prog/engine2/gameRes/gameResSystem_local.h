// The tables of the game-resource system, shared by its registry, index and load steps.
#pragma once
#include <gameRes/mvu_gameResSystem.h>
#include <generic/mvu_dynArray.h>
#include <nameMap/mvu_nameMap.h>
#include <util/mvu_string.h>

inline constexpr const char *GAMERES_UNIT = "gameRes/gameResSystem";

struct GameResPack
{
  DynString fileName;
  int dataCount = 0;
  // Per game resource: resId, refCount, then refCount reference ids; only while its file is loaded.
  Tab<int, 1024> creationList{global_allocator};
  int position = 0;

  explicit GameResPack(const char *path) : fileName(path, global_allocator) {}
};

struct ResDataDesc
{
  uint32_t classId;
  int dataNameId;
  int packIndex; // -1: no indexed pack carries the data
};

struct GameResDesc
{
  int nameId;
  int dataDescIndex;
  int packIndex;
};

// Who gave out a handle, so a handle goes back to its own factory.
struct IssuedHandle
{
  GameResource *handle;
  GameResourceFactory *factory;
  int resId; // the latest id it was issued for
  int outstanding; // issues and add-refs not yet released
};

struct GameResTables
{
  NameMapCI names{global_allocator};
  Tab<GameResourceFactory *, 20> factories{global_allocator};
  Tab<GameResPack *, 100> packs{global_allocator};
  Tab<ResDataDesc, 100> dataDescs{global_allocator};
  Tab<GameResDesc, 100> resDescs{global_allocator};
  // Indexes of the two tables by (classId, dataNameId) and by nameId, so merging packs stays linear.
  NameIdIndex dataDescIndex{global_allocator};
  NameIdIndex resDescIndex{global_allocator};
  Tab<int, 50> loadedPacks{global_allocator};
  Tab<IssuedHandle, 100> issued{global_allocator};
  bool nesting = false;
  bool fatalWithoutFactory = true;
};

GameResTables &gameres_tables();
// Empties every table and restores the start-up policy (tests start afresh); factories are forgotten,
// not reset.
void clear_game_resource_system();

GameResourceFactory *find_game_resource_factory(uint32_t classId);
const GameResDesc *find_game_res_desc(int resId);
int find_res_data_desc(uint32_t classId, int dataNameId);
// Appending to the tables keeps their indexes; both return the new record's index.
int append_res_data_desc(const ResDataDesc &desc);
int append_game_res_desc(const GameResDesc &desc);
// The name of an id, for messages ("" for -1, which the system prints empty).
const char *gameres_name_text(int nameId);
